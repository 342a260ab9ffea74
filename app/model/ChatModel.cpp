/*
 * Holds the chat conversations, the choice of assistant provider and the one answer that may be
 * running. send adds the question and an empty assistant message, then starts an AssistantRun;
 * apply writes its events into that conversation, and finish tidies up and saves it. m_runningID
 * names the conversation being answered and m_run the run itself; finish clears both. Which
 * provider may be used follows from two things kept apart: what the user allows (m_allowed) and
 * what the last probe found (m_statuses), joined in status().
 */
#include "model/ChatModel.h"

#include "ai/AIAccess.h"
#include "design/Catalog.h"

#include <QDir>
#include <QJsonValue>
#include <QSettings>

namespace zelk {

namespace {

const QString providerKey = QStringLiteral("chatProvider");

} // namespace

ChatModel::ChatModel(QObject *parent) : QObject(parent), m_store(AIAccess::defaultDirectory())
{
    const QSettings settings(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
    for (AssistantTask task : AssistantTask::allCases())
        m_choices.insert(task, AssistantChoice::load(task, settings));
    // Any stored value other than "codex", a missing one included, means claude.
    m_provider = settings.value(providerKey).toString() == QLatin1String("codex") ? AssistantProvider::codex
                                                                                  : AssistantProvider::claude;
    const AIAccess access = AIAccess::load(AIAccess::defaultDirectory());
    if (access.allowsClaude)
        m_allowed.insert(AssistantProvider::claude);
    if (access.allowsCodex)
        m_allowed.insert(AssistantProvider::codex);
}

void ChatModel::setProvider(AssistantProvider provider)
{
    QSettings settings(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
    // Written before the comparison, so choosing the provider already in use still stores it.
    settings.setValue(providerKey, provider.rawValue());
    if (provider == m_provider)
        return;
    m_provider = provider;
    Q_EMIT providerChanged();
}

void ChatModel::setChoice(AssistantTask task, const AssistantChoice &choice)
{
    // The contains test matters for a task without an entry: value() returns a default choice
    // there, and setting just that default would otherwise be dropped.
    if (m_choices.value(task) == choice && m_choices.contains(task))
        return;
    m_choices.insert(task, choice);
    Q_EMIT choicesChanged();
}

QString ChatModel::directory() const { return m_store.directory; }

QString ChatModel::workspace() const { return m_store.workspace(); }

void ChatModel::refreshStatus(std::function<void()> done) { probe(0, std::move(done)); }

void ChatModel::probe(qsizetype index, std::function<void()> done)
{
    // The providers are asked one after another: each answer starts the next probe with index + 1.
    // The step past the last one picks a usable provider before calling `done`, so the caller sees
    // the final choice.
    const auto providers = AssistantProvider::allCases();
    if (index >= qsizetype(providers.size())) {
        preferUsableProvider();
        if (done)
            done();
        return;
    }
    const AssistantProvider provider = providers[index];
    AssistantRunner::status(provider, this, [this, provider, index, done = std::move(done)](AssistantStatus status) mutable {
        // A first answer is recorded even when it equals the default, because resolved tells "not
        // asked yet" by the missing entry.
        if (!m_statuses.contains(provider) || m_statuses.value(provider) != status) {
            m_statuses.insert(provider, status);
            Q_EMIT statusesChanged();
        }
        probe(index + 1, std::move(done));
    });
}

AssistantStatus ChatModel::status(AssistantProvider provider) const
{
    // Permission outranks the probe, so a test for ready also means that the provider is allowed.
    if (!m_allowed.contains(provider))
        return AssistantStatus::turnedOff;
    return m_statuses.value(provider, AssistantStatus::unknown);
}

AssistantChoice ChatModel::choice(AssistantTask task) const { return m_choices.value(task, AssistantChoice{}); }

ChatModel::Resolved ChatModel::resolved(AssistantTask task) const
{
    const AssistantChoice chosen = choice(task);
    // A chosen provider is kept when it is ready, or when it is allowed and has not been probed
    // yet. Otherwise the current provider steps in with an empty model, since a model name belongs
    // to its own provider: codex chosen but not ready, with claude current, gives claude and no
    // model.
    if (chosen.provider) {
        if (status(*chosen.provider) == AssistantStatus::ready)
            return {*chosen.provider, chosen.model};
        if (!m_statuses.contains(*chosen.provider) && m_allowed.contains(*chosen.provider))
            return {*chosen.provider, chosen.model};
        return {m_provider, QString()};
    }
    return {m_provider, chosen.model};
}

void ChatModel::setAllowed(AssistantProvider provider, bool allowed)
{
    // Only a real change is announced, but the value is written below in either case.
    if (allowed ? !m_allowed.contains(provider) : m_allowed.contains(provider)) {
        if (allowed)
            m_allowed.insert(provider);
        else
            m_allowed.remove(provider);
        Q_EMIT allowedChanged();
    }
    // Only this key: the rest of the file (the open vault, the capabilities) is not ours to write.
    const QLatin1StringView key = provider == AssistantProvider::codex ? QLatin1StringView("allowsCodex")
                                                                       : QLatin1StringView("allowsClaude");
    // Captures a view of a string literal and a bool, nothing of the model, so it may run on
    // another thread or after the model is gone.
    const auto write = [key, allowed] {
        try {
            AIAccess::patch(AIAccess::defaultDirectory(), key, QJsonValue(allowed));
        } catch (const std::exception &) {
            // Not stored: the choice still holds for this run of the application.
        }
    };
    if (writes)
        writes->start(write);
    else
        write();
    // Turning off the current provider makes its status turnedOff, which lets another ready one
    // take over. This does not wait for the write.
    preferUsableProvider();
}

void ChatModel::preferUsableProvider()
{
    // A ready provider is never replaced. Otherwise the first allowed and ready one in allCases
    // order wins, and setProvider stores it as the new choice; with none ready, the provider
    // stays.
    if (status(m_provider) == AssistantStatus::ready)
        return;
    for (AssistantProvider candidate : AssistantProvider::allCases()) {
        if (m_allowed.contains(candidate) && m_statuses.value(candidate, AssistantStatus::unknown) == AssistantStatus::ready) {
            setProvider(candidate);
            return;
        }
    }
}

void ChatModel::load(const QString &vaultPath)
{
    QList<ChatConversation> loaded = m_store.conversations(vaultPath);
    // The running answer lives in memory until it ends: keep it rather than its stored start.
    if (m_runningID) {
        // Looked up in the old list, which must stay in place until the copy is made; the move
        // below replaces it.
        const qsizetype running = indexOf(*m_runningID);
        for (ChatConversation &conversation : loaded)
            if (running >= 0 && conversation.id == *m_runningID)
                conversation = m_conversations[running];
    }
    m_conversations = std::move(loaded);
    Q_EMIT conversationsChanged();
    // A selected id that the new list does not contain is cleared, so no selection points at
    // nothing.
    if (!selected())
        setSelectedID(std::nullopt);
}

void ChatModel::setSelectedID(const std::optional<QUuid> &id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    Q_EMIT selectedIDChanged();
}

const ChatConversation *ChatModel::selected() const
{
    if (!m_selectedID)
        return nullptr;
    const qsizetype index = indexOf(*m_selectedID);
    // Points into m_conversations, so it holds only until the list next changes. Callers that go
    // on to change the list, such as send and retry, copy the conversation first.
    return index < 0 ? nullptr : &m_conversations[index];
}

AssistantProvider ChatModel::currentProvider() const
{
    const ChatConversation *conversation = selected();
    // An open conversation keeps the provider it was started with, even after the user switched to
    // another.
    return conversation ? conversation->provider : m_provider;
}

qsizetype ChatModel::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_conversations.size(); ++i)
        if (m_conversations[i].id == id)
            return i;
    return -1;
}

void ChatModel::put(const ChatConversation &conversation)
{
    // A known conversation keeps its place in the list; a new one goes to the front.
    const qsizetype index = indexOf(conversation.id);
    if (index >= 0)
        m_conversations[index] = conversation;
    else
        m_conversations.prepend(conversation);
    Q_EMIT conversationsChanged();
}

void ChatModel::persist(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    // A conversation that has left the list is not saved, so a removed one does not come back to
    // the store.
    if (index < 0)
        return;
    try {
        m_store.save(m_conversations[index]);
    } catch (const std::exception &) {
        // The chat keeps working from memory; storage problems are not the user's to solve here.
    }
}

void ChatModel::send(const QString &question, const QString &vaultPath, const QString &serverPath)
{
    // Ignored without a signal while an answer runs or when the conversation's own provider is not
    // ready.
    if (isRunning() || status(currentProvider()) != AssistantStatus::ready)
        return;
    const ChatConversation *chosen = selected();
    ChatConversation conversation = chosen ? *chosen : ChatConversation(question, m_provider, vaultPath);
    conversation.messages.append(ChatMessage(ChatMessage::Role::user, question));
    // The empty message is the place the answer grows in: apply appends text and tools to the last
    // message.
    conversation.messages.append(ChatMessage(ChatMessage::Role::assistant, QString()));
    conversation.updated = QDateTime::currentDateTimeUtc();
    const QUuid id = conversation.id;
    put(conversation);
    setSelectedID(id);
    m_runningID = id;
    m_wasStopped = false;
    // Saved before the run starts, so the question is stored even if no answer ever comes.
    persist(id);
    Q_EMIT runningIDChanged();

    // The session id that an earlier run reported goes along with the question; a `session` event
    // replaces it.
    const AssistantRequest request(conversation.provider, question, conversation.sessionID, serverPath,
                                   m_store.workspace(), std::nullopt, AssistantMode::chat, QString());
    auto *run = new AssistantRun(request, this);
    m_run = run;
    connect(run, &AssistantRun::eventReceived, this, [this, id](const AssistantEvent &event) { apply(event, id); });
    connect(run, &AssistantRun::finished, this, [this, id, run] {
        // Deleted later and not at once, because the run is still emitting this very signal. The
        // comparison keeps a run that is no longer the current one from ending its successor.
        run->deleteLater();
        if (m_run == run)
            finish(id);
    });
    run->start();
}

void ChatModel::apply(const AssistantEvent &event, const QUuid &id)
{
    const qsizetype index = indexOf(id);
    // The conversation can be removed while its run still delivers events; those are dropped.
    if (index < 0 || m_conversations[index].messages.isEmpty())
        return;
    // In place: a long answer arrives in thousands of pieces.
    ChatConversation &conversation = m_conversations[index];
    switch (event.kind) {
    case AssistantEvent::Kind::session: conversation.sessionID = event.value; break;
    case AssistantEvent::Kind::text: conversation.messages.last().text += event.value; break;
    case AssistantEvent::Kind::tool: conversation.messages.last().tools.append(event.tool); break;
    case AssistantEvent::Kind::failure:
        // The provider no longer knows the session, so the stored id is forgotten and the next
        // question goes out without it.
        if (event.value.contains(QLatin1String("No conversation found")))
            conversation.sessionID.reset();
        // A message of its own, so text that had already arrived stays as it was. A placeholder
        // left empty before it is removed in finish.
        conversation.messages.append(ChatMessage(ChatMessage::Role::assistant, event.value, true));
        break;
    }
    Q_EMIT conversationStreamed(id);
}

void ChatModel::finish(const QUuid &id)
{
    // Cleared before put emits its signal, while runningIDChanged waits until the conversation is
    // complete and saved.
    m_runningID.reset();
    m_run = nullptr;
    const qsizetype index = indexOf(id);
    if (index >= 0) {
        ChatConversation conversation = m_conversations[index];
        ChatMessage *last = conversation.messages.isEmpty() ? nullptr : &conversation.messages.last();
        // The last message is still empty when nothing arrived, and it becomes the explanation
        // instead of vanishing. After a failure event the last message usually has text, and the
        // empty placeholder before it goes in the removal below.
        if (last && last->role == ChatMessage::Role::assistant && last->text.isEmpty()) {
            last->text = m_wasStopped ? Catalog::tr("Stopped before answering.") : Catalog::tr("No answer came back.");
            last->isFailure = true;
        }
        conversation.messages.removeIf([](const ChatMessage &message) {
            return message.role == ChatMessage::Role::assistant && message.text.isEmpty();
        });
        conversation.updated = QDateTime::currentDateTimeUtc();
        put(conversation);
        persist(id);
    }
    Q_EMIT runningIDChanged();
}

void ChatModel::retry(const QString &vaultPath, const QString &serverPath)
{
    const ChatConversation *chosen = selected();
    // Only an exchange that can be asked again at once is dropped.
    if (!chosen || isRunning() || vaultPath.isEmpty() || status(chosen->provider) != AssistantStatus::ready)
        return;
    qsizetype question = -1;
    // Finds the last question. With question, answer, question, failure the index is 2: messages 0
    // and 1 stay, and send appends the question and a new placeholder.
    for (qsizetype i = chosen->messages.size() - 1; i >= 0 && question < 0; --i)
        if (chosen->messages[i].role == ChatMessage::Role::user)
            question = i;
    if (question < 0)
        return;
    // Copied together with the question's text, because `chosen` points into the list that put and
    // send rewrite.
    ChatConversation conversation = *chosen;
    const QString text = conversation.messages[question].text;
    conversation.messages.erase(conversation.messages.begin() + question, conversation.messages.end());
    put(conversation);
    send(text, vaultPath, serverPath);
}

void ChatModel::remove(const QUuid &id)
{
    const bool running = m_runningID == id;
    if (running)
        m_wasStopped = true;
    try {
        m_store.remove(id);
    } catch (const std::exception &) {
        // Never written, or not removable: the list still forgets it.
    }
    m_conversations.removeIf([&](const ChatConversation &conversation) { return conversation.id == id; });
    Q_EMIT conversationsChanged();
    // After the removal, so a slot that reacts to the cleared selection no longer finds the
    // conversation in the list.
    if (m_selectedID == id)
        setSelectedID(std::nullopt);
    // Gone from the list first, so the ending run writes nothing back.
    if (running && m_run)
        m_run->stop();
}

void ChatModel::stop()
{
    // Set before the run is stopped, because finish chooses its text by this flag. m_runningID and
    // m_run stay set until the run reports its end.
    m_wasStopped = true;
    if (m_run)
        m_run->stop();
}

// 0 stands for no running answer.
qint64 ChatModel::runningProcessId() const { return m_run ? m_run->processId() : 0; }

} // namespace zelk
