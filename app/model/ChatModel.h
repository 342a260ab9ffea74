// The chat's readiness: which assistant tools the user allows, which one answers new
// conversations, what each tool's last probe said, and the assistant chosen per feature.
// Lives on the main thread; probes run as child processes whose answers come back here.
#pragma once

#include "assistant/AssistantModels.h"
#include "assistant/AssistantRequest.h"
#include "assistant/AssistantRunner.h"

#include <QHash>
#include <QObject>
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

    // Where the permissions file is written, one write at a time with the application's other
    // writes of it; nothing writes on the calling thread.
    QThreadPool *writes = nullptr;

Q_SIGNALS:
    void allowedChanged();
    void providerChanged();
    void statusesChanged();
    void choicesChanged();

private:
    void probe(qsizetype index, std::function<void()> done);
    void preferUsableProvider();

    QHash<AssistantProvider, AssistantStatus> m_statuses;
    QSet<AssistantProvider> m_allowed;
    AssistantProvider m_provider;
    QHash<AssistantTask, AssistantChoice> m_choices;
};

} // namespace zelk
