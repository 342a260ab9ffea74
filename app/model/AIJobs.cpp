// Assistant jobs: work handed to the user's Claude Code or Codex about one note or folder, run
// one at a time in the order asked. The assistant changes the vault through zelk-mcp; at the
// usual approval levels its changes come back as proposals, which is how a job is judged.
#include "model/AppModel.h"

#include "ai/AIAccess.h"
#include "design/Catalog.h"
#include "model/Background.h"
#include "services/Sources.h"
#include "support/TextFile.h"
#include "vault/MarkdownFile.h"

#include <QCoreApplication>
#include <QDir>

namespace zelk {

namespace {

QSet<QUuid> idsOf(const std::vector<Proposal> &proposals)
{
    QSet<QUuid> ids;
    for (const Proposal &proposal : proposals)
        ids.insert(proposal.id);
    return ids;
}

// The queue as it stands; an unreadable one counts as empty.
std::vector<Proposal> queuedProposals(const QString &directory)
{
    try {
        return ProposalStore(directory).all();
    } catch (const std::exception &) {
        return {};
    }
}

QString notReady() { return Catalog::tr("Connect Claude or Codex in AI & MCP first, then try again."); }

} // namespace

QString AppModel::defaultServerPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zelk-mcp"));
}

void AppModel::runAIJob(const QString &key, const QString &prompt, bool emptyIsFine)
{
    if (const auto job = m_aiJobs.constFind(key);
        job != m_aiJobs.constEnd() && (job->kind == AIJob::queued || job->kind == AIJob::running))
        return;
    QHash<QString, AIJob> jobs = m_aiJobs;
    jobs.insert(key, AIJob{AIJob::queued, 0, {}});
    setAIJobs(jobs);
    aiQueue.append({key, prompt, emptyIsFine});
    if (isRunningAIQueue)
        return;
    isRunningAIQueue = true;
    QMetaObject::invokeMethod(this, &AppModel::runNextAIJob, Qt::QueuedConnection);
}

void AppModel::runNextAIJob()
{
    if (aiQueue.isEmpty()) {
        isRunningAIQueue = false;
        return;
    }
    const AIQueueEntry job = aiQueue.takeFirst();
    runAIJob(job, [this] { runNextAIJob(); });
}

namespace {

void setJob(AppModel &model, const QString &key, const std::optional<AppModel::AIJob> &job)
{
    QHash<QString, AppModel::AIJob> jobs = model.aiJobs();
    if (job)
        jobs.insert(key, *job);
    else
        jobs.remove(key);
    model.setAIJobs(jobs);
}

} // namespace

void AppModel::runAIJob(const AIQueueEntry &job, std::function<void()> done)
{
    setJob(*this, job.path, AIJob{AIJob::running, 0, {}});
    m_chat->refreshStatus([this, job, done = std::move(done)] {
        const AssistantProvider provider = m_chat->provider();
        if (m_chat->status(provider) != AssistantStatus::ready) {
            setJob(*this, job.path, AIJob::failedWith(notReady()));
            done();
            return;
        }
        const QString workspace = m_chat->workspace();
        QDir().mkpath(workspace);
        const AssistantRequest request(provider, job.prompt, std::nullopt, mcpServerPath, workspace, std::nullopt,
                                       AssistantMode::chat, QString());
        Background::run(this, nullptr, [] { return idsOf(queuedProposals(AIAccess::defaultDirectory())); },
            [this, job, request, done](const QSet<QUuid> &before) {
                auto *run = new AssistantRun(request, this);
                auto answer = std::make_shared<QString>();
                auto failure = std::make_shared<std::optional<QString>>();
                connect(run, &AssistantRun::eventReceived, this, [answer, failure](const AssistantEvent &event) {
                    if (event.kind == AssistantEvent::Kind::text)
                        *answer += event.value;
                    else if (event.kind == AssistantEvent::Kind::failure)
                        *failure = event.value;
                });
                connect(run, &AssistantRun::finished, this, [this, run, job, before, answer, failure, done] {
                    run->deleteLater();
                    finishAIJob(job, before, *answer, *failure, done);
                });
                run->start();
            });
    });
}

void AppModel::finishAIJob(const AIQueueEntry &job, const QSet<QUuid> &before, const QString &answer,
                           const std::optional<QString> &failure, std::function<void()> done)
{
    struct Read
    {
        std::vector<Proposal> proposals;
        AIAccess access;
    };
    Background::run(this, nullptr,
        [] {
            const QString directory = AIAccess::defaultDirectory();
            return Read{queuedProposals(directory), AIAccess::load(directory)};
        },
        [this, job, before, answer, failure, done](const Read &read) {
            // Newer than any poll of the queue still reading: those are dropped when they end.
            ++m_latestQueueRead;
            setProposals(QList<Proposal>(read.proposals.begin(), read.proposals.end()));
            reload(true);
            const auto fresh = std::count_if(read.proposals.begin(), read.proposals.end(),
                                             [&](const Proposal &proposal) { return !before.contains(proposal.id); });
            if (failure) {
                setJob(*this, job.path, AIJob::failedWith(*failure));
            } else if (fresh > 0) {
                setJob(*this, job.path, AIJob::proposedWith(int(fresh)));
            } else if (job.emptyIsFine) {
                setJob(*this, job.path, std::nullopt);
                markNothingToKeep(job.path);
            } else if (read.access.approval == ApprovalLevel::trusted) {
                setJob(*this, job.path, std::nullopt);
            } else {
                setJob(*this, job.path,
                       AIJob::failedWith(answer.isEmpty() ? Catalog::tr("No answer came back.") : answer));
            }
            done();
        });
}

void AppModel::markNothingToKeep(const QString &noteID)
{
    if (!m_vault || !note(noteID))
        return;
    // The file as it is now, not as the snapshot before the run saw it: the assistant (at the
    // trusted level) or the user may have changed it meanwhile. The save refuses when it
    // changed again between this read and the write.
    Background::run(this, m_writes,
        [vault = *m_vault, noteID] {
            return Background::failureOf([&] {
                const QString text = TextFile::read(vault.resolve(noteID));
                const MarkdownFile file = MarkdownFile::parse(text);
                vault.save(noteID, file.body, QStringList{Sources::nothingToKeepTag} + file.frontmatterTags(), text);
            });
        },
        [this](const std::optional<QString> &failure) {
            if (failure) {
                setErrorMessage(failure);
                return;
            }
            reload(true);
        });
}

void AppModel::askAI(const QString &prompt)
{
    setSearchText(QString());
    setRoute(Route::chat);
    if (!m_vault)
        return;
    const QString vaultPath = m_vault->root();
    m_chat->refreshStatus([this, prompt, vaultPath] {
        // The vault may have changed while the tools were probed: ask in the one open now.
        if (!m_vault || m_vault->root() != vaultPath)
            return;
        m_chat->load(vaultPath);
        m_chat->setSelectedID(std::nullopt);
        if (m_chat->isRunning() || m_chat->status(m_chat->currentProvider()) != AssistantStatus::ready) {
            setErrorMessage(notReady());
            return;
        }
        m_chat->send(prompt, vaultPath, mcpServerPath);
    });
}

void AppModel::run(const VaultItem &skill)
{
    askAI(Catalog::tr("Use my skill “%1”: read it with read_skill and follow it.").arg(skill.title));
}

} // namespace zelk
