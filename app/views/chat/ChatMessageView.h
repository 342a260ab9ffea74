// One message of a chat: the user's question as a bubble on the right, or the assistant's
// answer beside the mascot with its status while it streams, the steps it took, the answer's
// blocks, the notes it drew on and its actions (copy, save as a note, or try again).
// Main thread only; it reads the application model and changes only the route, the modal,
// the toast and the error notice.
#pragma once

#include "assistant/ChatStore.h"
#include "design/ChatBlocks.h"
#include "design/Theme.h"
#include "vault/Note.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;
class QVariantAnimation;

namespace zelk {

class AppModel;
class Button;
class HoverTracker;
class Mascot;
class Label;
class QuietButton;

class ChatMessageView : public QWidget
{
    Q_OBJECT

public:
    ChatMessageView(AppModel *model, const ChatMessage &message, bool isStreaming, const QString &noteTitle,
                    QWidget *parent = nullptr);

    const ChatMessage &message() const { return m_message; }
    bool isStreaming() const { return m_streaming; }
    // A streamed piece: only what changed is laid out again.
    void setMessage(const ChatMessage &message, bool isStreaming);

    // The step's line: "Searched “…”", "Read “…”", ... or "Looked through the vault".
    static QString label(const ChatToolUse &step);
    // The last step's line, else "Thinking…".
    static QString status(const ChatMessage &message);
    // The notes cited by the answer, else the notes it read; each once, unknown ones left out.
    static QList<Note> sources(const AppModel &model, const ChatMessage &message);

    // Puts the raw answer on the clipboard; "Copied" until `copyReset` calls back.
    void copy();
    // Asks for a title, then creates the note in `folder` (the inbox when none).
    void saveAsNote(const std::optional<QString> &folder);
    bool didCopy() const { return m_didCopy; }
    bool showsSteps() const { return m_showsSteps; }
    void setShowsSteps(bool shows);
    bool isHovering() const { return m_hovering; }

    // The 1.5-second wait after a copy; tests hand the callback on themselves.
    std::function<void(std::function<void()>)> copyReset;

    // What the answer shows now (for the tests and the screen).
    QString statusText() const;
    ChatBlocksView *blocks() const { return m_blocks; }
    QList<Button *> sourceChips() const { return m_chips; }
    QList<QuietButton *> actions() const { return m_actions; }
    Button *stepsButton() const { return m_stepsButton; }
    QStringList stepLines() const;
    qreal actionsOpacity() const;
    Mascot *avatar() const { return m_avatar; }

Q_SIGNALS:
    void retryRequested();
    void linkActivated(const QString &address);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void buildQuestion();
    void buildAnswer();
    void fillContent();
    void setHovering(bool hovering);
    void showActions(qreal opacity, bool animated);

    AppModel *m_model;
    ChatMessage m_message;
    bool m_streaming;
    QString m_noteTitle;
    bool m_hovering = false;
    bool m_showsSteps = false;
    bool m_didCopy = false;

    QVBoxLayout *m_content = nullptr;
    Mascot *m_avatar = nullptr;
    QWidget *m_avatarFrame = nullptr;
    Label *m_status = nullptr;
    Button *m_stepsButton = nullptr;
    QList<Label *> m_stepLabels;
    ChatBlocksView *m_blocks = nullptr;
    QList<Button *> m_chips;
    QWidget *m_actionRow = nullptr;
    QList<QuietButton *> m_actions;
    QuietButton *m_copyButton = nullptr;
    QVariantAnimation *m_fade = nullptr;
};

} // namespace zelk
