// What the styler asks to be drawn behind a note's text: rounded badges behind note links and
// tags, the pictures that stand in for hidden source, and list dots, quote bars, rules and task
// boxes. Painted in the text view's paint event before the text, with the geometry of the laid
// out lines (QTextLine::cursorToX), visiting only what lies in the exposed rectangle. Colours
// are resolved as they are painted. Main thread only.
#pragma once

#include "views/editor/StyleResult.h"

#include <QPainter>
#include <QRectF>
#include <optional>

class QTextDocument;
class QTextEdit;

namespace zelk::EditorDrawing {

// The room pictures get in a text view: its text width, or 560 while that is 100 or less.
qreal textWidth(const QTextEdit &edit);

// Paints into a painter in document coordinates, for the part of the document in `exposed`.
void paint(QPainter &painter, const QTextDocument &document, const StyleResult &result, const QRectF &exposed);
// Paints behind the text of `edit` for a paint event's rectangle (viewport coordinates): call
// from its paintEvent before QTextEdit's own.
void paintBehind(QTextEdit &edit, const StyleResult &result, const QRect &exposed);

// Where the picture attached at `index` is drawn, in document coordinates: at the text's left
// edge, 8 above the bottom of the room its source's last line makes, scaled down to the text
// width, never up.
std::optional<QRectF> imageRect(const QTextDocument &document, const StyleResult &result, qsizetype index);

// One mark at the top-left corner of its character, `width` the text width (for rules).
void drawMark(QPainter &painter, StyleMark::Kind kind, QPointF at, qreal width);

} // namespace zelk::EditorDrawing
