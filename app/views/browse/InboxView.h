// The screen of the route "inbox": the notes waiting to be sorted, newest first, each with its
// tags, its first line, its age, a "Choose" menu of destination folders and "Skip" (hidden
// while the screen lives); "Inbox zero" when nothing waits. Links and mail dropped on the
// screen go to the import set with `setDropImport`; without one the screen takes no drops.
// Main thread only.
#pragma once

#include "vault/Note.h"

#include <QSet>
#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>

class QMimeData;

namespace zelk {

class AppModel;
class NoteListModel;
class Paged;
class ScrollPage;
class SecondaryButton;

class InboxView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pageSize = 50;

    explicit InboxView(AppModel *model, QWidget *parent = nullptr);
    ~InboxView() override;
    static void registerRoute();

    // What takes a dropped link or mail: the link (a dropped mail as the file URL of its
    // temporary copy), and what to call once the import is done with it (the copy is removed
    // then). Process-wide; nothing means no drops are taken.
    using DropImport = std::function<void(const QUrl &url, std::function<void()> done)>;
    static void setDropImport(DropImport import);

    // Whether a drag carrying this data would be taken: links, Firefox's links, mail.
    static bool accepts(const QMimeData &data);
    // Hands what the data carries to the import: each link, else the Firefox link, else the
    // mail, copied first (off the main thread) to a new "<UUID>.eml" in the temporary folder,
    // made exclusively and readable by the user only. False when nothing could be taken.
    bool receive(const QMimeData &data);
    // The copy of a dropped mail: its path, or nothing when it could not be written.
    static std::optional<QString> copyMail(const QByteArray &message);

    bool isTargeted() const { return m_targeted; }
    const QSet<QString> &skipped() const { return m_skipped; }
    void skip(const QString &id);
    void showSkipped();

    // The list, null while nothing waits.
    Paged *list() const { return m_list; }
    ScrollPage *page() const { return m_page; }
    SecondaryButton *showSkippedButton() const { return m_showSkipped; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    QWidget *row(const Note &note);
    // The height of the row of the visible note at `index`, without making its widget.
    int rowHeight(int index);
    void setTargeted(bool targeted);

    AppModel *m_model;
    QSet<QString> m_skipped;
    QList<Note> m_visible;
    QList<qint8> m_kinds;
    // The heights of rows by their parts (a preview, tags), once measured.
    static constexpr int kindHeights = 4;
    std::array<int, kindHeights> m_kindHeights{-1, -1, -1, -1};
    bool m_targeted = false;
    QWidget *m_content = nullptr;
    ScrollPage *m_page = nullptr;
    Paged *m_list = nullptr;
    NoteListModel *m_rows = nullptr;
    SecondaryButton *m_showSkipped = nullptr;
    QWidget *m_outline;
};

} // namespace zelk
