// The proposal queue kept in step with proposals.json, and the user's approvals and rejections.
// The main thread only takes the file's stamp; reading, decoding and carrying out run elsewhere.
#include "model/AppModel.h"

#include "ai/AIAccess.h"
#include "mcp/MCPServer.h"
#include "model/Background.h"

#include <QFile>
#include <QTimer>

#include <sys/stat.h>

namespace zelk {

namespace {

// A stamp this young may still change within the file system's time granularity.
constexpr qint64 settledSeconds = 2;

QString queueDirectory() { return AIAccess::defaultDirectory(); }

} // namespace

// Tells three cases apart: a file that is there, a file that is missing (a default QueueStamp,
// itself a valid state to compare), and a failed look, which gives nullopt.
std::optional<AppModel::QueueStamp> AppModel::stampOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::optional<QueueStamp>(QueueStamp{}) : std::nullopt;
    // Device and inode are included so that a file replaced by another of the same size and time
    // still gives a different stamp.
    return QueueStamp{true, quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                      qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec)};
}

void AppModel::watchProposals()
{
    // A second call changes nothing, so there is one timer per model.
    if (m_proposalTimer)
        return;
    m_proposalTimer = new QTimer(this);
    m_proposalTimer->setInterval(2000);
    connect(m_proposalTimer, &QTimer::timeout, this, &AppModel::pollProposals);
    m_proposalTimer->start();
    // Polls at once, so the queue doesn't wait for the first two-second tick.
    pollProposals();
}

void AppModel::pollProposals()
{
    const auto stamp = stampOf(ProposalStore(queueDirectory()).url());
    // Skips the read when the stamp equals the last one read and is old enough. A file written at
    // second 100 and polled at 101 has age 1 and is read again; at 103 the age is 3 and the read
    // is skipped. A missing file needs no age, and a failed look is never settled, so it is
    // retried on each pass.
    const bool settled = stamp && m_readStamp == stamp
                         && (!stamp->exists || QDateTime::currentSecsSinceEpoch() - stamp->seconds >= settledSeconds);
    if (!settled)
        readProposals(stamp);
}

void AppModel::readProposals(const std::optional<QueueStamp> &stamp, std::function<void()> done)
{
    // The stamp is taken before the read: a change during it shows as a new stamp next pass.
    m_readStamp = stamp;
    // Numbers the reads so a slow one cannot overwrite a newer one. If read 4 ends after read 5
    // has started, 4 no longer equals m_latestQueueRead and its list is dropped, though its done
    // callback still runs.
    const int token = ++m_latestQueueRead;
    Background::run(
        this, nullptr,
        [] {
            const std::vector<Proposal> all = ProposalStore(queueDirectory()).all();
            return QList<Proposal>(all.begin(), all.end());
        },
        [this, token, done = std::move(done)](const QList<Proposal> &proposals) {
            if (token == m_latestQueueRead)
                setProposals(proposals);
            if (done)
                done();
        });
}

void AppModel::approve(const Proposal &proposal, std::function<void()> done)
{
    Background::run(
        this, m_writes,
        [proposal] { return Background::failureOf([&] { MCPServer(queueDirectory()).apply(proposal); }); },
        [this, done = std::move(done)](const std::optional<QString> &failure) mutable {
            if (failure)
                setErrorMessage(*failure);
            // Rereads the queue after a failure too, with a stamp taken after the change. The
            // callback is passed on, so done runs once the reread has finished, without waiting
            // for the vault reload.
            readProposals(stampOf(ProposalStore(queueDirectory()).url()), std::move(done));
            reload(true);
        });
}

void AppModel::approveAll(std::function<void()> done)
{
    // Works on a copy of the queue as it stood at the call; proposals arriving later are not
    // approved with it.
    Background::run(
        this, m_writes,
        [proposals = m_proposals] {
            // Applies in order and stops at the first failure: if the second of three fails, the
            // first stays applied and the third is not tried.
            for (const Proposal &proposal : proposals)
                if (auto failure = Background::failureOf([&] { MCPServer(queueDirectory()).apply(proposal); }))
                    return failure;
            return std::optional<QString>();
        },
        [this, done = std::move(done)](const std::optional<QString> &failure) mutable {
            if (failure)
                setErrorMessage(*failure);
            readProposals(stampOf(ProposalStore(queueDirectory()).url()), std::move(done));
            reload(true);
        });
}

void AppModel::reject(const Proposal &proposal, std::function<void()> done)
{
    Background::run(
        this, m_writes,
        [id = proposal.id] { return Background::failureOf([&] { ProposalStore(queueDirectory()).remove(id); }); },
        [this, done = std::move(done)](const std::optional<QString> &failure) mutable {
            if (failure)
                setErrorMessage(*failure);
            // Rejecting removes an entry from the queue, so the queue is reread without the vault
            // reload that approving asks for.
            readProposals(stampOf(ProposalStore(queueDirectory()).url()), std::move(done));
        });
}

} // namespace zelk
