// A pipe table's Markdown drawn as a finished card: a rounded frame, a shaded header row, cell
// text in columns and hair lines between rows and columns. The picture is a size and a paint
// function, so it takes the current appearance's colours at every draw; pictures are kept by
// integer width and source text, at most 201 of them. Main thread only.
#pragma once

#include "views/editor/DrawnImage.h"

#include <QString>
#include <optional>
#include <vector>

namespace zelk {

class TableRenderer
{
public:
    // The card of `source`, at most `maxWidth` wide where its columns can give way; nothing
    // when the text is no table (then nothing is kept).
    static std::optional<DrawnImage> image(const QString &source, qreal maxWidth);

    // Column widths from their natural widths: the widest narrowed step by step towards the
    // next widest, none below 64, until the total fits `maxWidth` or nothing can give.
    static std::vector<qreal> narrowed(std::vector<qreal> widths, qreal maxWidth);

    static qsizetype cachedCount();
    static void clearCache();
};

} // namespace zelk
