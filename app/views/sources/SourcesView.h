// The sources screen: what waits in the Sources place to become knowledge, the imported AI
// conversations waiting for the same and the sources already used, with the buttons and the
// drop target that bring files in and the assistant jobs queued per note or for a batch.
// Everything is derived from the model's snapshot, jobs and proposals. Main thread only.
#pragma once

#include "vault/Note.h"
#include "vault/VaultSnapshot.h"

#include <QList>
#include <QUrl>
#include <QWidget>

namespace zelk {

class AppModel;
class Paged;
class ScrollPage;

// The target files are dropped on: dashed, the accent colours while a drag hovers over it.
class SourceDropZone : public QWidget
{
    Q_OBJECT

public:
    SourceDropZone(AppModel *model, QWidget *parent = nullptr);
    bool isTargeted() const { return m_targeted; }
    QColor fillColor() const;
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setTargeted(bool targeted);
    void follow();

    AppModel *m_model;
    bool m_targeted = false;
    QWidget *m_reading;
    QWidget *m_idle;
};

class SourcesView : public QWidget
{
    Q_OBJECT

public:
    explicit SourcesView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    struct Lists
    {
        // Sources nothing links to yet, newest change first.
        QList<Note> waiting;
        // Conversations to process, newest first.
        QList<Note> chats;
        // The rest of the Sources folder (conversations aside), newest change first.
        QList<Note> done;
    };
    static Lists lists(const VaultSnapshot &snapshot);
    // Rows listed at most for conversations and for used sources; waiting rows come 50 a page.
    static constexpr int shownRows = 30;
    static constexpr int pageSize = 50;
    static constexpr int batchSize = 10;

    SourceDropZone *dropZone() const { return m_drop; }
    Paged *waitingList() const { return m_waiting; }

    void redraw();

private:
    QWidget *header();
    QWidget *section(const QString &label, QWidget *button);
    QWidget *row(const Note &note, int kind);
    QWidget *status(const Note &note, bool conversation, QWidget *parent);

    AppModel *m_model;
    ScrollPage *m_page;
    SourceDropZone *m_drop = nullptr;
    Paged *m_waiting = nullptr;
    QList<Note> m_waitingNotes;
};

} // namespace zelk
