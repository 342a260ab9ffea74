/*
 * Builds a read-only RichEditor on a given text, owned by the parent, and wires its link signals
 * to the caller's callbacks.
 */
#include "views/browse/NotePreview.h"

#include "design/ScrollPage.h"
#include "views/editor/RichEditor.h"

#include <QScrollBar>

namespace zelk {

RichEditor *makePreviewText(const QString &text, EditorController *controller, const PreviewLinks &links, QWidget *parent)
{
    auto *view = new RichEditor(controller, false, parent);
    ScrollPage::styleIndicator(view->verticalScrollBar());
    view->setText(text);
    // Calling an empty std::function throws, so a callback left unset is not connected at all.
    if (links.openNote)
        QObject::connect(view, &RichEditor::openNote, view, links.openNote);
    if (links.openTag)
        QObject::connect(view, &RichEditor::openTag, view, links.openTag);
    if (links.openDiagram)
        QObject::connect(view, &RichEditor::openDiagram, view, links.openDiagram);
    return view;
}

} // namespace zelk
