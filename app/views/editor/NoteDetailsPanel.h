// The column beside the note editor: where the note lives (a menu moves it), its export, when
// it was edited, the tasks whose linked note it is, its tags, the outline of its "##" and "###"
// headings, the notes linking to it, and "Open in Obsidian". It keeps no state of its own: every
// block is rebuilt from the model and the editor when they change; moves, tag edits and jumps
// go through the editor, exports through the model. Main thread only.
#pragma once

#include "vault/TaskLine.h"

#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QTimer>

class QListView;
class QStringListModel;
class QVBoxLayout;

namespace zelk {

class AppModel;
class NoteEditorView;
class SelectMenu;
class TagEditor;

class NoteDetailsPanel : public QScrollArea
{
    Q_OBJECT

public:
    static constexpr int width = 260;

    NoteDetailsPanel(AppModel *model, NoteEditorView *editor, QWidget *parent = nullptr);

    // The lines of `text` that begin with "## " or "### ", in order.
    static QStringList headings(const QString &text);
    // What an outline row shows of a heading line, and how far in it starts.
    static QString headingName(const QString &heading);
    static int headingIndent(const QString &heading);
    // The outline's rows (one per heading, painted only where seen); none without a block.
    QListView *outlineList() const { return m_outlineList; }
    // The location menu's title: the folder's last piece (translated), "Vault root" at the root.
    static QString locationTitle(const QString &folderPath);

    SelectMenu *locationMenu() const { return m_location; }
    SelectMenu *exportMenu() const { return m_export; }
    TagEditor *tagEditor() const { return m_tags; }
    // The blocks that come and go; hidden when they have nothing to show.
    QWidget *tasksBlock() const { return m_tasksBlock; }
    QWidget *outlineBlock() const { return m_outlineBlock; }
    QWidget *linksBlock() const { return m_linksBlock; }
    // The headings the outline lists now.
    const QStringList &outline() const { return m_headings; }

private:
    void showDetails();
    void showTasks();
    void showOutline();
    void showLinks();

    QPointer<AppModel> m_model;
    NoteEditorView *m_editor;
    SelectMenu *m_location = nullptr;
    SelectMenu *m_export = nullptr;
    class Label *m_edited = nullptr;
    QWidget *m_tasksBlock = nullptr;
    QVBoxLayout *m_tasks = nullptr;
    QList<TaskItem> m_linkedTasks;
    bool m_tasksShown = false;
    TagEditor *m_tags = nullptr;
    QWidget *m_outlineBlock = nullptr;
    QListView *m_outlineList = nullptr;
    QStringListModel *m_outlineRows = nullptr;
    QStringList m_headings;
    bool m_outlineShown = false;
    // The headings are found on a pool thread; only the newest look is shown.
    QWidget *m_linksBlock = nullptr;
    QVBoxLayout *m_links = nullptr;
    // While typing goes on, the outline is looked at again at most once per wait.
    QTimer m_outlineWait;
    bool m_outlinePending = false;
};

} // namespace zelk
