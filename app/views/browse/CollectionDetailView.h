// The screen of the route "collection": one folder of the vault with where it sits, its status
// (a project's dot and word), "Open in Obsidian", its menu, "New note", a project's context
// card, its notes newest first and the first open tasks of those notes as next steps. Derived
// from each snapshot; a folder gone since shows "This folder is gone". Main thread only.
#pragma once

#include "vault/Note.h"

#include <QWidget>
#include <optional>

namespace zelk {

class AppModel;
class Paged;
class ScrollPage;
class SelectMenu;

class CollectionDetailView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int nextStepCount = 8;

    CollectionDetailView(AppModel *model, const QString &folderID, QWidget *parent = nullptr);
    static void registerRoute();

    const QString &folderID() const { return m_folderID; }
    ScrollPage *page() const { return m_page; }
    // The notes list, null while the folder is gone.
    Paged *notesList() const { return m_notes; }
    SelectMenu *editMenu() const { return m_edit; }

    // The folder's notes and its subfolders', newest first (equal dates in folder order),
    // without project context notes.
    static QList<Note> notesOf(const FolderNode &folder);
    // The open tasks of those notes in order, each with its note; at most `limit`.
    static QList<std::pair<QString, Note>> nextSteps(const QList<Note> &notes, qsizetype limit);
    // Whether the folder is a project directly inside the projects folder.
    static bool isProject(const FolderNode &folder);

private:
    void build();
    QWidget *header(const FolderNode &folder, const QList<Note> &notes);
    QWidget *statusLine(const QList<Note> &notes);
    QWidget *nextStepsPanel(const QList<Note> &notes);

    AppModel *m_model;
    QString m_folderID;
    QWidget *m_content = nullptr;
    ScrollPage *m_page = nullptr;
    Paged *m_notes = nullptr;
    SelectMenu *m_edit = nullptr;
};

} // namespace zelk
