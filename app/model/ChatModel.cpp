#include "model/ChatModel.h"

#include "ai/AIAccess.h"

#include <QDir>
#include <QJsonValue>
#include <QSettings>

namespace zelk {

namespace {

const QString providerKey = QStringLiteral("chatProvider");

} // namespace

ChatModel::ChatModel(QObject *parent) : QObject(parent)
{
    const QSettings settings(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
    for (AssistantTask task : AssistantTask::allCases())
        m_choices.insert(task, AssistantChoice::load(task, settings));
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
    settings.setValue(providerKey, provider.rawValue());
    if (provider == m_provider)
        return;
    m_provider = provider;
    Q_EMIT providerChanged();
}

void ChatModel::setChoice(AssistantTask task, const AssistantChoice &choice)
{
    if (m_choices.value(task) == choice && m_choices.contains(task))
        return;
    m_choices.insert(task, choice);
    Q_EMIT choicesChanged();
}

QString ChatModel::directory() const { return QDir(AIAccess::defaultDirectory()).filePath(QStringLiteral("chats")); }

QString ChatModel::workspace() const { return QDir(directory()).filePath(QStringLiteral("workspace")); }

void ChatModel::refreshStatus(std::function<void()> done) { probe(0, std::move(done)); }

void ChatModel::probe(qsizetype index, std::function<void()> done)
{
    const auto providers = AssistantProvider::allCases();
    if (index >= qsizetype(providers.size())) {
        preferUsableProvider();
        if (done)
            done();
        return;
    }
    const AssistantProvider provider = providers[index];
    AssistantRunner::status(provider, this, [this, provider, index, done = std::move(done)](AssistantStatus status) mutable {
        if (!m_statuses.contains(provider) || m_statuses.value(provider) != status) {
            m_statuses.insert(provider, status);
            Q_EMIT statusesChanged();
        }
        probe(index + 1, std::move(done));
    });
}

AssistantStatus ChatModel::status(AssistantProvider provider) const
{
    if (!m_allowed.contains(provider))
        return AssistantStatus::turnedOff;
    return m_statuses.value(provider, AssistantStatus::unknown);
}

AssistantChoice ChatModel::choice(AssistantTask task) const { return m_choices.value(task, AssistantChoice{}); }

ChatModel::Resolved ChatModel::resolved(AssistantTask task) const
{
    const AssistantChoice chosen = choice(task);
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
    preferUsableProvider();
}

void ChatModel::preferUsableProvider()
{
    if (status(m_provider) == AssistantStatus::ready)
        return;
    for (AssistantProvider candidate : AssistantProvider::allCases()) {
        if (m_allowed.contains(candidate) && m_statuses.value(candidate, AssistantStatus::unknown) == AssistantStatus::ready) {
            setProvider(candidate);
            return;
        }
    }
}

} // namespace zelk
