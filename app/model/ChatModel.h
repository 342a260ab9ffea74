// The chat with the user's notes: the open vault's stored conversations, the one answer that may
// be running, and the readiness behind it (which tools the user allows, which one answers new
// conversations, what each tool's last probe said, the assistant chosen per feature).
// Lives on the main thread; probes and runs are child processes whose output comes back here.
#pragma once

#include "assistant/AssistantModels.h"
#include "assistant/AssistantRequest.h"
#include "assistant/AssistantRunner.h"
#include "assistant/ChatStore.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QSet>
#include <QThreadPool>
#include <functional>

namespace zelk {

class ChatModel : public QObject
{
    Q_OBJECT

public:
    // The permissions and choices as stored in the default support directory and the user
    // defaults; nothing is probed yet.
    explicit ChatModel(QObject *parent = nullptr);

    const QSet<AssistantProvider> &allowed() const { return m_allowed; }
    AssistantProvider provider() const { return m_provider; }
    // Every assignment stores "chatProvider", also of the value it already has.
    void setProvider(AssistantProvider provider);
    const QHash<AssistantProvider, AssistantStatus> &statuses() const { return m_statuses; }
    const QHash<AssistantTask, AssistantChoice> &choices() const { return m_choices; }
    void setChoice(AssistantTask task, const AssistantChoice &choice);

    // The folder of the stored conversations ("chats" in the support directory) and the
    // assistant's working folder inside it.
    QString directory() const;
    QString workspace() const;

    // Probes claude, then codex, storing each answer as it arrives; then prefers a usable
    // tool. `done` (optional) runs after that, on the main thread.
    void refreshStatus(std::function<void()> done = {});
    AssistantStatus status(AssistantProvider provider) const;
    AssistantChoice choice(AssistantTask task) const;
    struct Resolved
    {
        AssistantProvider provider;
        QString model;
    };
    Resolved resolved(AssistantTask task) const;
    // Allows or forbids a tool and stores only its key in the AI permissions file (a failure
    // to store is not reported); statuses are not probed again.
    void setAllowed(AssistantProvider provider, bool allowed);

    // The open vault's conversations: newest first as loaded, a new one at the front, a
    // changed one in its place.
    const QList<ChatConversation> &conversations() const { return m_conversations; }
    // Only the conversations stored for exactly this vault path; a selection not among them
    // is cleared.
    void load(const QString &vaultPath);
    const std::optional<QUuid> &selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QUuid> &id);
    // The selected conversation, if it is in the list.
    const ChatConversation *selected() const;
    const std::optional<QUuid> &runningID() const { return m_runningID; }
    bool isRunning() const { return m_runningID.has_value(); }
    // The tool that would answer now: the selected conversation's own, else `provider`.
    AssistantProvider currentProvider() const;

    // Asks in the selected conversation, or in a new one with `provider`. Nothing happens while
    // any answer runs or when that conversation's tool is not ready. The question and an empty
    // answer are stored before the tool starts; the rest when the run ends.
    void send(const QString &question, const QString &vaultPath, const QString &serverPath);
    // Asks the selected conversation's last question again. Only when the question can be
    // asked at once is anything removed.
    void retry(const QString &vaultPath, const QString &serverPath);
    // Removes a conversation from disk and the list, ending its run first when it is running.
    void remove(const QUuid &id);
    // Ends the running answer; an empty one reads "Stopped before answering.".
    void stop();
    bool wasStopped() const { return m_wasStopped; }
    // The child of the running answer, while there is one.
    qint64 runningProcessId() const;
    const ChatStore &store() const { return m_store; }

    // Where the permissions file is written, one write at a time with the application's other
    // writes of it; nothing writes on the calling thread.
    QThreadPool *writes = nullptr;

Q_SIGNALS:
    void allowedChanged();
    void providerChanged();
    void statusesChanged();
    void choicesChanged();
    void conversationsChanged();
    void selectedIDChanged();
    void runningIDChanged();
    // A streamed event changed the conversation's last message or session (in memory only).
    void conversationStreamed(const QUuid &id);

private:
    void probe(qsizetype index, std::function<void()> done);
    void preferUsableProvider();
    void put(const ChatConversation &conversation);
    void persist(const QUuid &id);
    void apply(const AssistantEvent &event, const QUuid &id);
    void finish(const QUuid &id);
    qsizetype indexOf(const QUuid &id) const;

    QHash<AssistantProvider, AssistantStatus> m_statuses;
    QSet<AssistantProvider> m_allowed;
    AssistantProvider m_provider;
    QHash<AssistantTask, AssistantChoice> m_choices;
    ChatStore m_store;
    QList<ChatConversation> m_conversations;
    std::optional<QUuid> m_selectedID;
    std::optional<QUuid> m_runningID;
    QPointer<AssistantRun> m_run;
    bool m_wasStopped = false;
};

} // namespace zelk
