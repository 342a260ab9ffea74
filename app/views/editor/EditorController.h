// The completion and editing model of one editing screen, shared by its rich text view, the
// completion popup and the format bar: the completion open at the caret, the highlighted row,
// the candidate lists the screen supplies, and every edit a chosen row, a slash command or a
// format button makes. Each edit is one undoable step of the text view's document, made
// through a QTextCursor as typing is. Signals fire only when a value really changes. Main
// thread only.
#pragma once

#include "views/editor/SlashCommand.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTextEdit>
#include <functional>
#include <optional>

namespace zelk {

class EditorController : public QObject
{
    Q_OBJECT

public:
    enum class Kind { note, tag, command, diagram };

    struct Completion
    {
        Kind kind = Kind::note;
        // The token, from the trigger up to the caret, in UTF-16 units.
        qsizetype start = 0;
        qsizetype length = 0;
        // What was typed after the trigger.
        QString query;
        // Just below the trigger character, from the text area's top-left corner.
        QPoint anchor;
        friend bool operator==(const Completion &, const Completion &) = default;
    };

    struct Item
    {
        QString name;
        // The row creates the named note or tag.
        bool isNew = false;
        std::optional<SlashCommand> command;
        QString id() const { return isNew ? u'+' + name : name; }
        friend bool operator==(const Item &, const Item &) = default;
    };

    explicit EditorController(QObject *parent = nullptr);

    const std::optional<Completion> &completion() const { return m_completion; }
    void setCompletion(const std::optional<Completion> &completion);
    int selected() const { return m_selected; }
    void setSelected(int selected);
    // The trigger whose completion Escape closed; none opens there again until another has.
    std::optional<qsizetype> dismissedAt;

    const QStringList &noteTitles() const { return m_noteTitles; }
    void setNoteTitles(const QStringList &titles);
    const QStringList &diagramTitles() const { return m_diagramTitles; }
    void setDiagramTitles(const QStringList &titles);
    const QStringList &tags() const { return m_tags; }
    void setTags(const QStringList &tags);
    // Called with the name of a note the user chose to create.
    std::function<void(const QString &)> onCreateNote = [](const QString &) {};

    // The text view the edits act on; without one every edit does nothing.
    QTextEdit *textView() const { return m_textView; }
    void setTextView(QTextEdit *view) { m_textView = view; }

    // The rows of the open completion.
    std::vector<Item> items() const;
    // Moves the highlight by `step` rows, wrapping around.
    void move(int step);
    // Carries out the row's effect and closes the completion.
    void commit(const Item &item);
    // `marker` on both sides of the selection; with none the caret stands between the two.
    void wrap(const QString &marker);
    // Replaces the block prefix of the caret's line (heading, task, bullet, number, quote).
    void setLinePrefix(const QString &prefix);
    // `text` in place of the selection, as typing it.
    void insert(const QString &text);

    // The one way the program edits a view's text: [start, start + length) replaced by `text`
    // as one step of the undo history; the caret follows to its end when `moveCaret`.
    static void replace(QTextEdit &view, qsizetype start, qsizetype length, const QString &text, bool moveCaret = true);

Q_SIGNALS:
    void completionChanged();
    void selectedChanged();
    void listsChanged();

private:
    void run(SlashCommand command);
    void insertBlock(const QString &block, int caret);
    void insertEmbed(const QString &name, qsizetype start, qsizetype length);
    void focusView();

    std::optional<Completion> m_completion;
    int m_selected = 0;
    QStringList m_noteTitles;
    QStringList m_diagramTitles;
    QStringList m_tags;
    QPointer<QTextEdit> m_textView;
};

} // namespace zelk
