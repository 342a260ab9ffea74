// The screen of the route "archive": the subfolders of the archive folder, each with its note
// count and "Restore" (back into the projects folder), then the notes filed loose into the
// archive; "Nothing archived yet" when there is neither. Derived from each snapshot.
// Main thread only.
#pragma once

#include <QWidget>

namespace zelk {

class AppModel;
class NoteList;
class ScrollPage;

class ArchiveView : public QWidget
{
    Q_OBJECT

public:
    explicit ArchiveView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    ScrollPage *page() const { return m_page; }
    // The loose notes, null when there are none.
    NoteList *looseNotes() const { return m_loose; }

private:
    void build();

    AppModel *m_model;
    ScrollPage *m_page;
    NoteList *m_loose = nullptr;
};

} // namespace zelk
