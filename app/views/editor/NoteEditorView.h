// The screen of one note (the route "note", one screen per note id): the format bar, the title
// field, the rich text view and the status row with the details column beside them, or the gone
// message when the snapshot has no such note. It saves 0.6 s after the last change, only over the text it last read or wrote,
// looks at the file every 2 s (reading it only when its stamp changed), takes an outside change
// while nothing is unsaved and shows the conflict bar when one meets unsaved work. Return in the
// title of a note without heading renames its file. Reads and writes run one at a time on one
// pool thread of the screens' own; the waits are measured on an injectable clock. Leaving
// (another route, closing, quitting) saves what is unsaved, keeps both versions on a pending
// conflict, and keeps the editor's text as a new note when the file cannot take it. Main thread
// only.
#pragma once

#include "views/diagram/DiagramEditorView.h"
#include "views/editor/TextTally.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelk {

class AppModel;
class Clock;
class EditorController;
class FormatBar;
class NoteDetailsPanel;
class Label;
class RichEditor;
class SecondaryButton;
class StatusDot;
struct Body;
struct Note;

// The title: plain text wrapping onto more lines as it grows, yet one line: Return commits
// instead of breaking it, and a pasted or dropped text's line breaks become spaces.
class TitleField : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TitleField(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // `text` with each line break (LF, CR, a CR LF pair, the line and paragraph separators)
    // made one space: a title written as a heading must not run onto the body.
    static QString oneLine(const QString &text);

Q_SIGNALS:
    void committed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
};

class NoteEditorView : public QStackedWidget
{
    Q_OBJECT

public:
    static constexpr qint64 saveDelayMs = 600;
    static constexpr qint64 checkEveryMs = 2000;
    static constexpr int pollMs = 50;
    // A body longer than this shows its first lines at once, the rest going in after them
    // while it takes typing; it is saved once it is all in, or as it is when the screen goes.
    static constexpr qsizetype filledLength = qsizetype(1) << 23;

    NoteEditorView(AppModel *model, const QString &noteID, QWidget *parent = nullptr);
    ~NoteEditorView() override;
    static void registerRoute();

    // What measures the waits; the system's clock unless a test sets one (none: back to it).
    static const Clock &clock();
    static void setClock(const Clock *clock);
    // Blocks until every read and write asked of these screens has ended (quitting, tests).
    static void waitForWrites();

    const QString &noteID() const { return m_noteID; }
    bool isLoaded() const { return m_loaded; }
    bool isSaved() const { return m_isSaved; }
    bool isGone() const { return m_gone; }
    bool hasHeading() const { return m_hasHeading; }
    const std::optional<QString> &conflict() const { return m_conflict; }
    const QString &fileText() const { return m_fileText; }
    QString title() const;
    QString text() const;
    const QStringList &tags() const { return m_tags; }
    // A read or a write of the file is under way.
    bool isBusy() const { return m_busy; }

    RichEditor *editor() const { return m_editor; }
    // The shown text's words and headings, kept as it is edited.
    const TextTally *tally() const { return m_tally; }
    TitleField *titleField() const { return m_titleField; }
    EditorController *controller() const { return m_controller; }
    QWidget *conflictBar() const { return m_conflictBar; }
    SecondaryButton *useOtherButton() const { return m_useOther; }
    SecondaryButton *keepBothButton() const { return m_keepBoth; }

    NoteDetailsPanel *details() const { return m_details; }

    // The tags as edited (the details' chips and field): an edit like any other, saved by the
    // autosave.
    void setTags(const QStringList &tags);
    // Moves the note into `folder` after a clean save and shows it there; its own folder is no
    // move. A failure shows in the error notice.
    void move(const QString &folder);
    // The caret to the first occurrence of `line` in the text, scrolled into view and focused;
    // nothing when the text has no such line.
    void jumpTo(const QString &line);

    // Starts what is due by the clock; a timer calls it every 50 ms.
    void poll();

    // The body to write after `shown`, which the editor showed for the file's `original`, became
    // `current`: every character outside the edited stretch as the file had it (a CR LF pair the
    // editor shows as one line feed among them).
    static QString keptBytes(const QString &original, const QString &shown, const QString &current);

    // The number of maximal runs of non-white-space characters.
    static qsizetype wordCount(QStringView text);
    // The titles of the vault's diagrams, for the embed completion; lists folders, so it runs
    // on a pool thread.
    static QStringList diagramTitles(const Vault &vault);

    // What one write on the pool thread did; shared with results arriving after the screen.
    struct Disk;
    // A file's text made ready for the screen on a pool thread.
    struct Opened;

Q_SIGNALS:
    // What the screen shows changed: the text, the tags, the saved state.
    void shownChanged();
    // The text was replaced by the file's (opened, or changed outside).
    void textApplied();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    // The file's text is shown: typing, saving and looking at the file start.
    void finishLoading();
    void apply(Opened &&opened);
    // The word count again after the text changed, from the blocks the change touched.
    void countWords();
    void markDirty();
    // Whether the editor's text is, up to canonical equivalence, the text it showed when the
    // file was last read or written: only the stretch the edits since then touched is compared.
    bool showsShownText() const;
    static constexpr qsizetype ownedCopyLength = 1 << 20;
    void ownShownText();
    // `then` runs on the main thread once the save ended (also when none was needed).
    void save(std::function<void()> then = {});
    void keepBoth();
    void useOtherVersion();
    void commitTitle();
    // After a clean save, `change` (on the pool thread) gives the note a new id; the screen then
    // hands over to the note there. `done` runs first with the old and the new id.
    void relocate(std::function<QString(const Vault &vault, const QString &id)> change,
                  std::function<void(const QString &oldID, const QString &newID)> done);
    void checkDisk();
    // The file is free: runs what waited for it, in order.
    void release();
    void syncCompletions();
    // The vault's diagrams for the embed completion, read off the main thread.
    void listDiagrams();
    void showState();
    void followSnapshot();
    void leave();
    std::optional<Note> note() const;
    Body bodyNow() const;

    QPointer<AppModel> m_model;
    QString m_noteID;
    EditorController *m_controller;
    FormatBar *m_formatBar = nullptr;
    TitleField *m_titleField = nullptr;
    RichEditor *m_editor = nullptr;
    TextTally *m_tally = nullptr;
    QWidget *m_conflictBar = nullptr;
    SecondaryButton *m_useOther = nullptr;
    SecondaryButton *m_keepBoth = nullptr;
    StatusDot *m_statusDot = nullptr;
    Label *m_status = nullptr;
    Label *m_words = nullptr;
    Label *m_unstyledNotice = nullptr;
    NoteDetailsPanel *m_details = nullptr;

    bool m_hasHeading = false;
    QStringList m_tags;
    // The body after the heading as the file holds it, and as the editor showed it then.
    QString m_savedText;
    QString m_shownText;
    // Where the editor's text may differ from one it had: outside, both are the same, code
    // unit for unit. Since the shown text, and since the save under way began.
    struct Changed
    {
        // None: the same text.
        qsizetype from = -1;
        // The length of the same end.
        qsizetype tail = 0;
        void add(qsizetype position, qsizetype added, qsizetype size);
    };
    Changed m_sinceShown;
    Changed m_sinceSaving;
    QString m_savedTitle;
    QStringList m_savedTags;
    bool m_loaded = false;
    // A file's text was put in the editor.
    bool m_shown = false;
    qsizetype m_wordCount = 0;
    bool m_countedWords = false;
    bool m_isSaved = true;
    QString m_fileText;
    std::optional<QString> m_conflict;
    bool m_gone = false;
    bool m_busy = false;
    bool m_left = false;
    bool m_applying = false;
    qsizetype m_noteCount = -1;
    // An embed completion is open.
    bool m_listsDiagrams = false;
    std::optional<DiagramEditorView::Stamp> m_stamp;
    std::optional<QDateTime> m_saveDue;
    std::optional<QDateTime> m_checkDue;
    std::shared_ptr<Disk> m_disk;
    // What waits for the file to be free (a save asked meanwhile, the rename after a save).
    std::vector<std::function<void()>> m_whenFree;
    QTimer m_poll;
};

} // namespace zelk
