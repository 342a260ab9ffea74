// The all-notes screen's read-only view of a note's text: the editor's rich text view, not
// editable, with its links, tags and diagram embeds handed on. Made by one function, so the
// screen depends on nothing else of it. Main thread only.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace zelk {

class EditorController;
class RichEditor;

struct PreviewLinks
{
    // A note link's title.
    std::function<void(const QString &title)> openNote;
    // A tag, without "#".
    std::function<void(const QString &tag)> openTag;
    // A diagram embed's name.
    std::function<void(const QString &name)> openDiagram;
};

// A fresh read-only view of `text` (never written back), with the screen's controller.
RichEditor *makePreviewText(const QString &text, EditorController *controller, const PreviewLinks &links, QWidget *parent);

} // namespace zelk
