// The chat screen: the open vault's stored conversations on the left; on the right the selected
// conversation, or a welcome with suggested questions, above the question box. All state but
// the typed text lives in the chat model; runs are its child processes, never waited on here.
// Main thread only.
#pragma once

#include "assistant/ChatStore.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace zelk {

class AppModel;
class AssistantBadge;
class Button;
class ChatMessageView;
class ChatModel;
class HistoryRow;
class Label;
class ProviderPicker;

// The question box's text: grows from one to eight lines; Return submits, Shift+Return breaks.
class ComposerEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit ComposerEdit(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    int lineCount() const;

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class ChatView : public QWidget
{
    Q_OBJECT

public:
    explicit ChatView(AppModel *model, QWidget *parent = nullptr);

    // Makes the chat the screen of its route.
    static void registerScreen();

    QString draft() const;
    void setDraft(const QString &text);
    // The trimmed draft is not empty and the current tool is ready.
    bool canSend() const;
    // Why the current tool cannot answer, if it cannot.
    std::optional<QString> problem() const;
    QStringList suggestions() const;
    void submit(const QString &text);
    void retry();
    // A "zelk-note:" link opens its note (by id, then by title) or tells it is missing; web
    // and mail addresses go to the system; anything else is not opened.
    void openLink(const QString &address);
    // Where web and mail addresses go; the desktop's opener unless a test holds it.
    std::function<void(const QUrl &)> openExternal;

    // The parts, for the tests and the pictures.
    ComposerEdit *composer() const { return m_edit; }
    Button *sendButton() const { return m_send; }
    bool showsStop() const;
    Button *newChatButton() const { return m_newChat; }
    QList<HistoryRow *> historyRows() const { return m_rows; }
    Label *historyEmpty() const { return m_historyEmpty; }
    QList<ChatMessageView *> messageViews() const { return m_messages; }
    QList<Button *> suggestionButtons() const { return m_suggestionButtons; }
    bool showsWelcome() const;
    Label *problemLine() const { return m_problem; }
    ProviderPicker *picker() const { return m_picker; }
    Label *privacyLine() const { return m_privacy; }
    Button *changeButton() const { return m_change; }
    QScrollArea *thread() const { return m_threadScroll; }
    // The conversation's tool shown beside the box instead of the picker.
    Label *toolName() const { return m_toolName; }
    AssistantBadge *toolBadge() const { return m_toolBadge; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString vaultPath() const;
    void appear();
    void followConversations();
    void followSelection();
    void followReadiness();
    void followRunning();
    void buildHistory();
    void buildWelcome();
    void syncThread(bool rebuild);
    void flushStream();
    void scrollToEnd();
    void buildToolRow();
    void confirmDelete(const ChatConversation &conversation);

    AppModel *m_model;
    ChatModel *m_chat;
    int m_appearance = 0;
    std::optional<QString> m_appearedFor;

    QWidget *m_historyList = nullptr;
    QVBoxLayout *m_historyLayout = nullptr;
    QScrollArea *m_historyScroll = nullptr;
    Label *m_historyEmpty = nullptr;
    Button *m_newChat = nullptr;
    QList<HistoryRow *> m_rows;

    QStackedLayout *m_main = nullptr;
    QWidget *m_welcome = nullptr;
    QVBoxLayout *m_suggestionLayout = nullptr;
    QList<Button *> m_suggestionButtons;
    QScrollArea *m_threadScroll = nullptr;
    QWidget *m_threadColumn = nullptr;
    QVBoxLayout *m_threadLayout = nullptr;
    std::optional<QUuid> m_threadID;
    QList<ChatMessageView *> m_messages;
    QTimer m_frame;
    bool m_streamDirty = false;
    bool m_followEnd = true;

    Label *m_problem = nullptr;
    QWidget *m_box = nullptr;
    ComposerEdit *m_edit = nullptr;
    QWidget *m_toolRow = nullptr;
    ProviderPicker *m_picker = nullptr;
    Label *m_toolName = nullptr;
    AssistantBadge *m_toolBadge = nullptr;
    Button *m_send = nullptr;
    QWidget *m_privacyRow = nullptr;
    Label *m_privacy = nullptr;
    Button *m_change = nullptr;
};

} // namespace zelk
