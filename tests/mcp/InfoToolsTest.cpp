// The context, utility and sync tools in-process: approved proposals of the changing ones carried
// out by MCPServer::apply, the check that refuses a proposal whose note changed since, and the
// log entries that the AI screen's undo reads.
#include "ServerCalls.h"

#include "support/TextFile.h"
#include "vault/VaultError.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

const QString fixture = QStringLiteral("infovault");

// The helpers open the log and the proposal store anew on each call, so a test sees what the
// server has left in the support directory and not a copy held here.
struct World : test::VaultRun
{
    World(const test::TempFolder &temp, ApprovalLevel level) : VaultRun(temp, QStringLiteral("world"), fixture, level) {}

    test::CallReply call(const QString &name, const QJsonObject &arguments = {}) const
    {
        return test::callTool(server, name, arguments);
    }
    QString file(const QString &relative) const { return vault + QLatin1Char('/') + relative; }
    // Newest entry first. A hundred is far above the one or two entries a test here makes, so
    // nothing is cut off.
    std::vector<AIAction> log() const { return AIActionLog(support).recent(100); }
    std::vector<Proposal> queue() const { return ProposalStore(support).all(); }

    // The base class is built before this member, so `support` is already set when the server
    // takes it.
    MCPServer server{support};
};

class ApprovedInfoChange : public ::testing::TestWithParam<test::ChangingCall>
{
};

// Shared by the test that approves the update and the one that has it refused. The text carries
// neither front matter nor a closing line break, which is why the expected note below ends right
// after "users.".
const QJsonObject launchUpdate{{QStringLiteral("project"), QStringLiteral("Launch")},
                               {QStringLiteral("text"), QStringLiteral("Ship to twenty users.")}};

} // namespace

TEST_P(ApprovedInfoChange, RunsAsADirectCall)
{
    test::expectApprovalRunsAsADirectCall(fixture, QString::fromUtf8(GetParam().tool), GetParam().argumentObject());
}

// Two cases run the same tool, one on a project that has its context note and one on a project
// without it. gtest needs a distinct label for each case, so the label comes from `name` and not
// from `tool`.
INSTANTIATE_TEST_SUITE_P(
    EachTool, ApprovedInfoChange,
    ::testing::Values(
        test::ChangingCall{"update_project_context", "update_project_context", R"({"project": "Launch", "text": "New goal."})"},
        test::ChangingCall{"new_project_context", "update_project_context", R"({"project": "Quiet", "text": "Started."})"},
        test::ChangingCall{"add_source", "add_source", R"({"title": "Talk", "text": "Notes of the talk."})"},
        test::ChangingCall{"rename_tag", "rename_tag", R"({"tag": "idea", "to": "ideas"})"}),
    [](const ::testing::TestParamInfo<test::ChangingCall> &info) { return std::string(info.param.name); });

TEST(ApprovedContextUpdate, RecordsTheContextNoteAndReplacesItWithAnUndoableEdit)
{
    const test::TempFolder temp;
    const World world(temp, ApprovalLevel::important);
    const QString context = world.file(QStringLiteral("Projects/Launch/Context.md"));
    // Read ahead of the call, so the later comparisons show both that asking left the file alone
    // and that the proposal and the log entry kept this text.
    const QString before = TextFile::read(context);

    ASSERT_FALSE(world.call(QStringLiteral("update_project_context"), launchUpdate).isError);
    // A copy of the queue, which stays usable after the approval has emptied the store.
    const std::vector<Proposal> queued = world.queue();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued.front().notePath, QStringLiteral("Projects/Launch/Context.md"));
    EXPECT_EQ(queued.front().before, before);
    // Shown as written, under the application's front matter.
    const QString after = QStringLiteral("---\nzelk: true\n---\nShip to twenty users.");
    EXPECT_EQ(queued.front().after, after);
    // At this approval level the update waits: the call succeeds, yet the file still holds its old
    // text.
    EXPECT_EQ(TextFile::read(context), before);

    // Carries out the waiting proposal, as an approval would. Afterwards the proposal is gone from
    // the queue, the file holds the text that was shown, and exactly one edit is logged.
    world.server.apply(queued.front());
    EXPECT_TRUE(world.queue().empty());
    EXPECT_EQ(TextFile::read(context), after);
    const std::vector<AIAction> log = world.log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.front().kind, AIAction::Kind::edit);
    EXPECT_EQ(log.front().before, before);
    EXPECT_EQ(log.front().after, after);
    // An edit can only be taken back with the text it replaced, so `before` is checked along with
    // this.
    EXPECT_TRUE(log.front().canUndo());
}

TEST(ApprovedContextUpdate, IsRefusedOnceTheContextNoteChanged)
{
    const test::TempFolder temp;
    const World world(temp, ApprovalLevel::important);
    ASSERT_FALSE(world.call(QStringLiteral("update_project_context"), launchUpdate).isError);
    const QString context = world.file(QStringLiteral("Projects/Launch/Context.md"));
    // The file now differs from the `before` text that the waiting proposal holds, and the
    // approval has to notice that.
    TextFile::write(context, QStringLiteral("---\nzelk: true\n---\nEdited by hand.\n"));

    // The temporary vector lives until the whole expression ends, so the reference from `front()`
    // is still valid inside `apply`.
    EXPECT_THROW(world.server.apply(world.queue().front()), VaultError);
    EXPECT_EQ(TextFile::read(context), QStringLiteral("---\nzelk: true\n---\nEdited by hand.\n"));
    // A refused approval changes nothing: the proposal goes on waiting, the hand edit stays and no
    // action is logged.
    EXPECT_EQ(world.queue().size(), 1u);
    EXPECT_TRUE(world.log().empty());
}

// Asked for, it is refused at once; a note of the user's made there while a proposal waits is
// never replaced by the approval either.
TEST(ApprovedContextUpdate, NeverReplacesTheUsersOwnNoteNamedContext)
{
    const test::TempFolder temp;
    const World world(temp, ApprovalLevel::important);
    const QJsonObject own{{QStringLiteral("project"), QStringLiteral("Own")}, {QStringLiteral("text"), QStringLiteral("New.")}};
    const QString note = world.file(QStringLiteral("Projects/Own/Context.md"));
    const QString before = TextFile::read(note);
    const test::CallReply refused = world.call(QStringLiteral("update_project_context"), own);
    EXPECT_TRUE(refused.isError);
    EXPECT_EQ(refused.text, QStringLiteral("This project already has its own note named Context. Rename that note, then try again."));
    EXPECT_TRUE(world.queue().empty());

    const QJsonObject quiet{{QStringLiteral("project"), QStringLiteral("Quiet")}, {QStringLiteral("text"), QStringLiteral("New.")}};
    ASSERT_FALSE(world.call(QStringLiteral("update_project_context"), quiet).isError);
    const QString made = world.file(QStringLiteral("Projects/Quiet/Context.md"));
    // Puts the text of the user's note from Own at the very path the waiting proposal for Quiet is
    // to write.
    TextFile::write(made, before);
    // gtest catches by const reference, so an exception of a type derived from `Error` passes too.
    EXPECT_THROW(world.server.apply(world.queue().front()), Error);
    EXPECT_EQ(TextFile::read(note), before);
    EXPECT_EQ(TextFile::read(made), before);
    EXPECT_EQ(world.queue().size(), 1u);
    EXPECT_TRUE(world.log().empty());
}

TEST(DailyNote, OnlyTheCallThatCreatesTheNoteLogsAnUndoableCreation)
{
    const test::TempFolder temp;
    // Trusted lets both calls run at once, with no proposal in between.
    const World world(temp, ApprovalLevel::trusted);
    const test::CallReply first = world.call(QStringLiteral("open_daily_note"));
    const test::CallReply second = world.call(QStringLiteral("open_daily_note"));
    ASSERT_FALSE(first.isError) << first.text.toStdString();
    EXPECT_EQ(first.text, second.text);

    const std::vector<AIAction> log = world.log(); // newest first
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].kind, AIAction::Kind::createNote);
    EXPECT_TRUE(log[1].canUndo());
    // Entry 0 is the second call, which only opened the note. It is logged, but must not offer an
    // undo, since that would take away a note this call did not make.
    EXPECT_FALSE(log[0].canUndo());
    EXPECT_EQ(log[0].noteID, log[1].noteID);
}

TEST(DailyNote, AnApprovedProposalCreatesTheNote)
{
    const test::TempFolder temp;
    const World world(temp, ApprovalLevel::always);
    ASSERT_FALSE(world.call(QStringLiteral("open_daily_note")).isError);
    ASSERT_EQ(world.queue().size(), 1u);
    EXPECT_TRUE(world.log().empty());
    world.server.apply(world.queue().front());
    const std::vector<AIAction> log = world.log();
    ASSERT_EQ(log.size(), 1u);
    ASSERT_TRUE(log.front().noteID.has_value());
    // The logged note ID doubles as the note's path relative to the vault, so it leads straight to
    // the file.
    EXPECT_TRUE(QFileInfo::exists(world.file(*log.front().noteID)));
}
