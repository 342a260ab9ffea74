// Assistant jobs against a scripted claude on the login shell's search path that replays
// recorded stream lines and queues its proposals through the real zelk-mcp; the chat's
// readiness they read, and the nothing-to-keep mark written over the file as it is then.
#include "ActionsSupport.h"
#include "ai/AIAccess.h"
#include "services/Proposal.h"


using namespace zelk;
using zelk::test::str;
using zelk::test::TempFolder;
using zelk::test::fixturePath;
using zelk::test::openVault;
using zelk::test::waitFor;

namespace {

} // namespace

namespace zelk {
// Declared in the namespace of AIJob so that googletest finds it by argument lookup when a
// comparison of jobs fails.
inline void PrintTo(const AppModel::AIJob &job, std::ostream *out)
{
    // Indexed by the kind's value, so the names must stand in the order of the enum; a new kind
    // needs its name here too.
    static const char *const kinds[] = {"proposed", "failed", "queued", "running"};
    *out << kinds[job.kind] << '(' << job.proposals << ", \"" << job.reason.toStdString() << "\")";
}
} // namespace zelk

namespace {

// One JSON-RPC request on a line of its own, as the server reads them. The title goes in
// unescaped, so it must hold no quotes or backslashes.
QByteArray createNote(int id, const char *title)
{
    return QByteArray(R"({"jsonrpc":"2.0","id":)") + QByteArray::number(id)
           + R"(,"method":"tools/call","params":{"name":"create_note","arguments":{"title":")" + title
           + R"(","body":"From the assistant."}}})" + "\n";
}

// The MCP handshake comes first, since a server expects initialize before any tool call. It uses
// id 0 and the notification has none, so the notes count from 1. An empty list gives the handshake
// alone.
QByteArray calls(std::initializer_list<const char *> titles)
{
    QByteArray lines = R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"claude","version":"1"}}})"
                       "\n" R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n";
    int id = 1;
    for (const char *title : titles)
        lines += createNote(id++, title);
    return lines;
}

// A vault, its permissions in the support directory and the scripted claude.
class AIJobs : public ::testing::Test
{
protected:
    // The job folder, named by ZELK_JOB, is the channel to the scripted claude: tests put stream,
    // calls, edit and status into it and read runs, server and cwd back.
    void SetUp() override
    {
        qputenv("ZELK_JOB", job.path().toUtf8());
        const QString bin = QDir::homePath() + QStringLiteral("/.local/bin");
        QDir().mkpath(bin);
        // QFile::copy does not overwrite, so a script left by an earlier test has to go first.
        QFile::remove(bin + QStringLiteral("/claude"));
        ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("claude-job.sh")), bin + QStringLiteral("/claude")));
        QFile::setPermissions(bin + QStringLiteral("/claude"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        vault.writeText(QStringLiteral("Sources/Chat with Sam.md"), QStringLiteral("---\ntags: [conversation]\n---\nHello #inline\n"));
        setApproval(ApprovalLevel::always);
        model.mcpServerPath = QStringLiteral(ZELK_MCP_PROGRAM);
        openVault(model, vault.path());
    }

    // Writes a fresh set of permissions over the stored one, so anything else set there returns to
    // its default. A test may call it again to change the level after SetUp.
    void setApproval(ApprovalLevel level)
    {
        AIAccess access;
        access.vaultPath = vault.path();
        access.canCreateNotes = true;
        access.approval = level;
        access.save(AIAccess::defaultDirectory());
    }

    // Call this once per test: QFile::copy leaves an existing stream file as it is.
    void stream(const char *fixture) { QFile::copy(fixturePath(str(fixture)), job.file(QStringLiteral("stream"))); }

    // True once the whole queue is idle and the key has a final entry or none. A key that was
    // never queued also counts as settled, so call runAIJob first; it enters the key as queued at
    // once.
    bool settled(const QString &key)
    {
        // Probes and runs are real processes: a busy machine may take a while.
        return waitFor([&] {
            const auto job = model.aiJobs().constFind(key);
            return !model.isRunningAIQueue
                   && (job == model.aiJobs().constEnd() || (job->kind != AppModel::AIJob::queued && job->kind != AppModel::AIJob::running));
        }, 60000);
    }

    // Returns a copy, so the result stays valid when the model changes its jobs. Nothing means the
    // key has no entry, which is also how a run with nothing to report ends.
    std::optional<AppModel::AIJob> jobOf(const QString &key) const
    {
        const auto job = model.aiJobs().constFind(key);
        return job == model.aiJobs().constEnd() ? std::nullopt : std::optional(*job);
    }

    // One line for each prompt the script was run with, in order. Empty parts are dropped, so an
    // empty record gives an empty list and not one blank run.
    QStringList runs() const
    {
        return QString::fromUtf8(job.read(QStringLiteral("runs"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    TempFolder vault;
    TempFolder job;
    // Declared last and therefore destroyed first, while the vault and job folders it works on
    // still exist.
    AppModel model;
};

// One run of the assistant: the approval level, the titles it proposes, the stream it replays and
// the entry the key should end with.
struct OutcomeCase
{
    const char *name;
    friend void PrintTo(const OutcomeCase &c, std::ostream *os) { *os << c.name; }
    ApprovalLevel level;
    std::vector<const char *> proposals;
    const char *stream;
    // Nothing: the key ends with no entry.
    std::optional<AppModel::AIJob> expected;
};

class AIJobsOutcome : public AIJobs, public ::testing::WithParamInterface<OutcomeCase> {};

// Each row plays one run from start to finish, then checks the entry left for the key, the prompt,
// the server and working folder used, and the model's list of proposals.
TEST_P(AIJobsOutcome, EndsAsTheRunLeftIt)
{
    // One older proposal already waits.
    zelk::test::callServer(QStringLiteral("create_note"), {{QStringLiteral("title"), QStringLiteral("Older")}});
    // This one must not be counted as the job's: with "One" and "Two" added the store holds three,
    // yet the row expects proposedWith(2).
    ASSERT_EQ(ProposalStore(AIAccess::defaultDirectory()).all().size(), 1u);

    // Changed only after the older proposal is queued. Under trusted the server would have written
    // that note directly, and nothing would be waiting.
    setApproval(GetParam().level);
    std::initializer_list<const char *> none{};
    if (!GetParam().proposals.empty()) {
        // The titles are known only at run time and cannot form an initializer list, so the
        // handshake is made alone and the notes are added after it, again from id 1.
        QByteArray lines = calls(none);
        int id = 1;
        for (const char *title : GetParam().proposals)
            lines += createNote(id++, title);
        job.write(QStringLiteral("calls"), lines);
    }
    stream(GetParam().stream);

    model.runAIJob(QStringLiteral("Projects/A"), QStringLiteral("Rewrite the context."), false);
    ASSERT_TRUE(settled(QStringLiteral("Projects/A")));
    EXPECT_EQ(jobOf(QStringLiteral("Projects/A")), GetParam().expected);
    // Exactly one run. The script's record has a space after the prompt, which the expected text
    // must carry too.
    EXPECT_EQ(runs(), QStringList{QStringLiteral("Rewrite the context. ")});
    // Through the server beside the application, in the chats' working folder.
    EXPECT_EQ(QString::fromUtf8(job.read(QStringLiteral("server"))), QStringLiteral(ZELK_MCP_PROGRAM));
    EXPECT_EQ(QString::fromUtf8(job.read(QStringLiteral("cwd"))).trimmed(),
              QDir(AIAccess::defaultDirectory()).filePath(QStringLiteral("chats/workspace")));
    if (GetParam().level == ApprovalLevel::trusted) {
        EXPECT_TRUE(QFileInfo::exists(vault.file(QStringLiteral("Inbox/Direct.md"))));
    }
    // The queue is read back for the proposals screen.
    EXPECT_EQ(size_t(model.proposals().size()), ProposalStore(AIAccess::defaultDirectory()).all().size());
}

// A run that proposes nothing counts as failed even if it answered, and the whole answer becomes
// the reason, both paragraphs of it.
const AppModel::AIJob answerText = AppModel::AIJob::failedWith(
    QStringLiteral("Let me look that up in your notes — one moment.\n\nThe launch moved to 3 March [[Launch plan]]."));

// The order of precedence: a failure in the stream beats a proposal already queued, new proposals
// beat the answer text, and the answer beats the general "No answer came back."
INSTANTIATE_TEST_SUITE_P(Cases, AIJobsOutcome, ::testing::Values(
    OutcomeCase{"twoNewProposals", ApprovalLevel::always, {"One", "Two"}, "answer.jsonl", AppModel::AIJob::proposedWith(2)},
    OutcomeCase{"failureWinsOverProposals", ApprovalLevel::always, {"One"}, "failure.jsonl",
                AppModel::AIJob::failedWith(QStringLiteral("Claude AI usage limit reached."))},
    OutcomeCase{"nothingProposedGivesTheAnswer", ApprovalLevel::always, {}, "answer.jsonl", answerText},
    OutcomeCase{"nothingAtAllGivesNoAnswer", ApprovalLevel::important, {}, "silent.jsonl",
                AppModel::AIJob::failedWith(QStringLiteral("No answer came back."))},
    // At trusted the server writes the note itself: nothing to report.
    OutcomeCase{"trustedChangesDirectly", ApprovalLevel::trusted, {"Direct"}, "silent.jsonl", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Covers the job's last argument, true here: a run that ends without proposals or answer marks the
// note instead of reporting a failure.
TEST_F(AIJobs, NothingToKeepMarksTheFileAsItIsNow)
{
    // The silent stream matters: with an answer in it the job would have something to report.
    stream("silent.jsonl");
    // The assistant (or the user) changes the note while the job runs.
    job.writeText(QStringLiteral("edit"), QStringLiteral("printf 'Added meanwhile\\n' >> '%1'\n")
                                             .arg(vault.file(QStringLiteral("Sources/Chat with Sam.md"))));
    const QString key = QStringLiteral("Sources/Chat with Sam.md");
    model.runAIJob(key, QStringLiteral("Read the conversation."), true);
    ASSERT_TRUE(settled(key));
    EXPECT_EQ(jobOf(key), std::nullopt);
    // The model's view of the note may follow the job's end with a delay, so the tag is waited for
    // before the file is read.
    ASSERT_TRUE(waitFor([&] { return model.note(key) && model.note(key)->tags.startsWith(QStringLiteral("nothing-to-keep")); }));
    // The mark goes in front of the existing tag, while the inline tag and the line added during
    // the run stay. Writing from text read before the run would lose "Added meanwhile".
    EXPECT_EQ(vault.read(key), QByteArray("---\ntags: [nothing-to-keep, conversation]\n---\nHello #inline\nAdded meanwhile\n"));
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(AIJobs, NotReadyFailsWithoutRunning)
{
    // Makes the script's status probe fail, so claude is installed but does not count as
    // connected.
    job.write(QStringLiteral("status"), "1");
    model.runAIJob(QStringLiteral("Projects/A"), QStringLiteral("Rewrite."), false);
    ASSERT_TRUE(settled(QStringLiteral("Projects/A")));
    EXPECT_EQ(jobOf(QStringLiteral("Projects/A")),
              AppModel::AIJob::failedWith(QStringLiteral("Connect Claude or Codex in AI & MCP first, then try again.")));
    // The reason alone would not show that the prompt was held back; the empty record does.
    EXPECT_TRUE(runs().isEmpty());
}

TEST_F(AIJobs, KeysRunOneAfterAnotherInOrderAndARepeatAddsNothing)
{
    stream("answer.jsonl");
    // The kinds each key passes through. The signal reports a change to any job, so a key is often
    // seen again unchanged; repeats in a row are dropped, and queued, queued, running, failed
    // becomes queued, running, failed.
    QHash<QString, QList<AppModel::AIJob::Kind>> passes;
    QObject::connect(&model, &AppModel::aiJobsChanged, [&] {
        for (auto job = model.aiJobs().cbegin(); job != model.aiJobs().cend(); ++job) {
            QList<AppModel::AIJob::Kind> &seen = passes[job.key()];
            if (seen.isEmpty() || seen.last() != job->kind)
                seen << job->kind;
        }
    });
    const QStringList keys{QStringLiteral("Projects/A"), QStringLiteral("Projects/B"), QStringLiteral("Projects/C")};
    for (const QString &key : keys)
        model.runAIJob(key, QStringLiteral("Job for ") + key, false);
    // Already queued: nothing more.
    model.runAIJob(keys[1], QStringLiteral("Job for Projects/B again"), false);
    // No event loop has run since the first call, so nothing has left the queue yet: four calls
    // and three entries show that the repeat was refused.
    EXPECT_EQ(model.aiQueue.size(), 3);

    // Waiting for the last key is enough, because settled() also requires the whole queue to be
    // idle.
    ASSERT_TRUE(settled(keys[2]));
    EXPECT_EQ(runs(), QStringList({QStringLiteral("Job for Projects/A "), QStringLiteral("Job for Projects/B "),
                                   QStringLiteral("Job for Projects/C ")}));
    for (const QString &key : keys) {
        // Failed is the expected end here, as the stream holds an answer but no proposals were
        // queued. A key that skipped running, or went back to queued, would show in the list.
        EXPECT_EQ(passes.value(key), QList<AppModel::AIJob::Kind>({AppModel::AIJob::queued, AppModel::AIJob::running,
                                                                   AppModel::AIJob::failed}))
            << key.toStdString();
    }
    // A finished job does not block a new one.
    model.runAIJob(keys[0], QStringLiteral("Once more"), false);
    // Checked before any event loop runs: the new request replaces the old failed entry at once.
    EXPECT_EQ(jobOf(keys[0])->kind, AppModel::AIJob::queued);
    ASSERT_TRUE(settled(keys[0]));
    // Three runs from the first round and one from this; the refused repeat never reached the
    // script.
    EXPECT_EQ(runs().size(), 4);
}

TEST_F(AIJobs, TheChatsReadinessFollowsProbesAndPermissions)
{
    ChatModel &chat = *model.chat();
    // Before the first probe nothing is known, which is not the same as not ready.
    EXPECT_EQ(chat.status(AssistantProvider::claude), AssistantStatus::unknown);
    bool probed = false;
    chat.refreshStatus([&] { probed = true; });
    ASSERT_TRUE(waitFor([&] { return probed; }));
    EXPECT_EQ(chat.status(AssistantProvider::claude), AssistantStatus::ready);
    EXPECT_EQ(chat.provider(), AssistantProvider(AssistantProvider::claude));

    // Forbidding writes only its own key: the open vault stays in the file.
    chat.setAllowed(AssistantProvider::claude, false);
    // Takes effect at once and without another probe, although the last one found claude ready.
    EXPECT_EQ(chat.status(AssistantProvider::claude), AssistantStatus::turnedOff);
    // The status changes immediately, but the file may be written later, so the stored value is
    // waited for.
    ASSERT_TRUE(waitFor([&] { return !AIAccess::load(AIAccess::defaultDirectory()).allowsClaude; }));
    const AIAccess stored = AIAccess::load(AIAccess::defaultDirectory());
    // Both values come from setApproval in SetUp. Saving a default set of permissions with one key
    // changed would wipe them.
    EXPECT_EQ(stored.vaultPath, vault.path());
    EXPECT_TRUE(stored.canCreateNotes);

    model.runAIJob(QStringLiteral("Projects/A"), QStringLiteral("Rewrite."), false);
    ASSERT_TRUE(settled(QStringLiteral("Projects/A")));
    EXPECT_EQ(jobOf(QStringLiteral("Projects/A"))->kind, AppModel::AIJob::failed);
    // The permission holds for queued jobs as well as for the chat: the job fails before the
    // script is given a prompt.
    EXPECT_TRUE(runs().isEmpty());
}

// One choice for the mail task. No chosen tool means that the task follows the chat's own;
// provider and model are what the choice should come to.
struct ResolveCase
{
    const char *name;
    friend void PrintTo(const ResolveCase &c, std::ostream *os) { *os << c.name; }
    std::optional<AssistantProvider> chosen;
    bool codexAllowed;
    bool probed;
    AssistantProvider provider;
    const char *model;
};

class AIJobsChatChoice : public ::testing::TestWithParam<ResolveCase> {};

// The stored permissions are written before the ChatModel is made, and a probe runs only in rows
// that ask for one, so each row fixes what is known when the choice is resolved.
TEST_P(AIJobsChatChoice, PicksTheChosenToolOnlyWhenItCanRun)
{
    AIAccess access;
    access.allowsCodex = GetParam().codexAllowed;
    access.save(AIAccess::defaultDirectory());
    TempFolder bin;
    // codex is nowhere on the search path: its probe says not installed.
    qputenv("ZELK_JOB", bin.path().toUtf8());
    ChatModel chat;
    chat.setChoice(AssistantTask::mail, {GetParam().chosen, QStringLiteral("big-model")});
    if (GetParam().probed) {
        bool done = false;
        chat.refreshStatus([&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
    const ChatModel::Resolved resolved = chat.resolved(AssistantTask::mail);
    EXPECT_EQ(resolved.provider, GetParam().provider);
    // The model name belongs to the chosen tool. When codex gives way to claude the name is
    // dropped, but a task that follows the chat keeps it.
    EXPECT_EQ(resolved.model, str(GetParam().model));
    // Choosing for mail must leave the other tasks at their default.
    EXPECT_EQ(chat.choice(AssistantTask::meetings), AssistantChoice{});
}

// Two rows differ only in the probe: codex is kept while its state is unknown, and gives way to
// claude once the probe has found it missing. A forbidden codex gives way without any probe.
INSTANTIATE_TEST_SUITE_P(Cases, AIJobsChatChoice, ::testing::Values(
    ResolveCase{"followsTheChat", std::nullopt, true, false, AssistantProvider::claude, "big-model"},
    ResolveCase{"notProbedButAllowed", AssistantProvider::codex, true, false, AssistantProvider::codex, "big-model"},
    ResolveCase{"forbidden", AssistantProvider::codex, false, false, AssistantProvider::claude, ""},
    ResolveCase{"probedNotInstalled", AssistantProvider::codex, true, true, AssistantProvider::claude, ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
