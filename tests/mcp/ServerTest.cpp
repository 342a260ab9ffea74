// The server object in-process: argument rules, proposals and carrying out approved ones,
// over a copy of the fixture vault and a temporary support directory.
#include "ServerCalls.h"
#include "TestSupport.h"

#include "ai/AIAccess.h"
#include "ai/AIActionLog.h"
#include "mailstore/MailStore.h"
#include "mcp/MCPServer.h"
#include "mcp/ToolArguments.h"
#include "mcp/ToolError.h"
#include "mcp/ToolRegistry.h"
#include "services/Proposal.h"
#include "support/TextFile.h"
#include "vault/Vault.h"
#include "vault/VaultError.h"
#include "vault/VaultSnapshot.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace zelk;

namespace {

// Holds what test::callTool returned, for the tests of this file; text is the tool's result or,
// with isError set, its message.
struct Reply
{
    bool isError = false;
    QString text;
};

// The built-in tools, with a stand-in handler ("ran <name>") for every changing tool, so that
// the approval road can be driven end to end whichever handlers are built.
const ToolRegistry &standIns()
{
    // Built once, on the first call, and shared by the tests as const; a test that needs other
    // handlers changes a registry of its own, as UnbuiltTools does.
    static const ToolRegistry registry = [] {
        ToolRegistry tools = ToolRegistry::builtIn();
        for (const ToolEntry &entry : ToolRegistry::builtIn().entries()) {
            if (!entry.definition->readOnly)
                tools.entry(entry.name()).handler = [name = entry.name()](const ToolCall &) {
                    return QStringLiteral("ran ") + name;
                };
        }
        return tools;
    }();
    return registry;
}

// Gives each test its own vault copy and support directory. The helpers keep no state between
// calls: server(), queue() and logSize() each open the support directory anew, so they see what
// any other server or store has written there.
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // temp.file only names a path; copyFolder is what makes the vault there, and saving the
        // permissions makes the support directory.
        vault = temp.file(QStringLiteral("vault"));
        test::copyFolder(test::fixturePath(QStringLiteral("vault")), vault);
        support = temp.file(QStringLiteral("support"));
        // Level "always" is the starting point because propose() needs its call to wait; tests
        // that want calls to run at once set another level first.
        setAccess(ApprovalLevel::always);
    }

    // Writes the members vault and support as they are now, so a test that points either at
    // another folder must call this again before its next tool call. With everything false only
    // reading and searching stay on.
    void setAccess(ApprovalLevel level, bool everything = true)
    {
        test::saveAccess(support, vault, level, everything);
    }

    Reply call(const QString &name, const QJsonObject &arguments) { return call(server(), name, arguments); }

    // For tests that need a particular server: one kept across calls, or one with a registry of
    // its own.
    static Reply call(const MCPServer &server, const QString &name, const QJsonObject &arguments)
    {
        const test::CallReply reply = test::callTool(server, name, arguments);
        return Reply{reply.isError, reply.text};
    }

    // A server whose changing tools run stand-ins; MCPServer(support) has the built-in tools.
    MCPServer server() const { return MCPServer(support, standIns()); }
    std::vector<Proposal> queue() const { return ProposalStore(support).all(); }
    // Counts at most 1000 entries, the number asked for, which is far above what a test here
    // writes.
    qsizetype logSize() const { return AIActionLog(support).recent(1000).size(); }
    // A note id is its path inside the vault, such as "Inbox/Idea.md"; the text comes straight
    // from the file, past the server.
    QString note(const QString &id) const { return TextFile::read(vault + QLatin1Char('/') + id); }
    void writeNote(const QString &id, const QString &text) const { TextFile::write(vault + QLatin1Char('/') + id, text); }

    // Proposes `name` through a client call and returns the queued proposal.
    Proposal propose(const QString &name, const QJsonObject &arguments)
    {
        // Taken before the call so that the queue must grow by exactly one, whatever earlier
        // proposals still wait.
        const qsizetype before = queue().size();
        const Reply reply = call(name, arguments);
        EXPECT_FALSE(reply.isError) << reply.text.toStdString();
        EXPECT_TRUE(reply.text.contains(QStringLiteral("waiting_for_approval"))) << reply.text.toStdString();
        const std::vector<Proposal> proposals = queue();
        EXPECT_EQ(proposals.size(), size_t(before + 1));
        // The queue keeps the order in which calls were made, so the last entry is the one this
        // call added.
        return proposals.back();
    }

    template<typename E>
    QString failure(const Proposal &proposal, const ToolRegistry &tools = standIns())
    {
        try {
            // A new server for each attempt, so what is checked is the vault, queue and
            // permissions on disk at this moment.
            MCPServer(support, tools).apply(proposal);
        } catch (const E &error) {
            // The E clause has to come before the one for Error: E derives from it, and the first
            // matching clause is taken.
            return error.description();
        } catch (const Error &error) {
            ADD_FAILURE() << "another error: " << error.description().toStdString();
            return {};
        }
        // Reached only when apply threw nothing.
        ADD_FAILURE() << "apply succeeded";
        return {};
    }

    test::TempFolder temp;
    QString vault;
    QString support;
};

// What approval answers when the recorded note or folder no longer matches the vault; the tests
// expect it as a VaultError, while a proposal that left the queue gives a ProposalError.
const QString changedSince = QStringLiteral("This changed after the AI's action, so it can't be undone.");
const QString notYet = QStringLiteral("This tool isn't available yet.");

} // namespace

// Limits and offsets never raise an error, whatever a client sends, while a required text does.
// The three tables of inputs pin that difference.
TEST(ToolArgumentsTest, LimitOffsetAndTextFollowTheirRules)
{
    const auto object = [](const char *json) { return QJsonDocument::fromJson(json).object(); };
    // A whole number is held between 1 and 200: -5 gives 1 and 1000 gives 200. A string, a
    // fraction or null counts as absent and gives the default 50, so "10" is not read as 10. The
    // last row is 2^53 + 1, which a double cannot hold exactly; it still ends at 200.
    const std::vector<std::pair<const char *, qint64>> limits{
        {"{}", 50}, {"{\"limit\":0}", 1}, {"{\"limit\":-5}", 1}, {"{\"limit\":1000}", 200},
        {"{\"limit\":\"10\"}", 50}, {"{\"limit\":12.5}", 50}, {"{\"limit\":null}", 50}, {"{\"limit\":7}", 7},
        {"{\"limit\":9007199254740993}", 200}};
    for (const auto &[json, expected] : limits)
        EXPECT_EQ(ToolArguments::limit(object(json)), expected) << json;
    // An offset has a floor of 0 but no ceiling, so 100000 stays as it is, past the end of a list
    // or not. As with limits, a string or a fraction falls back to the default, here 0.
    const std::vector<std::pair<const char *, qint64>> offsets{
        {"{}", 0}, {"{\"offset\":-3}", 0}, {"{\"offset\":7}", 7}, {"{\"offset\":\"7\"}", 0},
        {"{\"offset\":1.5}", 0}, {"{\"offset\":100000}", 100000}};
    for (const auto &[json, expected] : offsets)
        EXPECT_EQ(ToolArguments::offset(object(json)), expected) << json;

    const QString message = QStringLiteral("The name is required.");
    // Missing, empty, a number and null are refused alike, with the message the caller passed in.
    for (const char *json : {"{}", "{\"name\":\"\"}", "{\"name\":3}", "{\"name\":null}"}) {
        try {
            ToolArguments::text(object(json), QStringLiteral("name"), message);
            // Reached only if text() accepted the value.
            ADD_FAILURE() << json;
        } catch (const ToolError &error) {
            EXPECT_EQ(error.description(), message);
        }
    }
    // The value is not trimmed before the check: a single space counts as a text and comes back
    // unchanged.
    EXPECT_EQ(ToolArguments::text(object("{\"name\":\" \"}"), QStringLiteral("name"), message), QStringLiteral(" "));
}

TEST(ToolArgumentsTest, ResultsArePrettySortedWithSlashesAsTheyAre)
{
    // The keys go in as path, count, list and come out sorted. The slash in "a/b" stays bare here,
    // unlike in the recorded arguments of a proposal, where it is escaped.
    EXPECT_EQ(ToolArguments::json(QJsonObject{{QStringLiteral("path"), QStringLiteral("a/b")},
                                              {QStringLiteral("count"), 3},
                                              {QStringLiteral("list"), QJsonArray{1.5}}}),
              QStringLiteral("{\n  \"count\" : 3,\n  \"list\" : [\n    1.5\n  ],\n  \"path\" : \"a/b\"\n}"));
}

TEST_F(ServerTest, AnApprovedCallRunsAsApprovedAndLeavesTheQueue)
{
    // read_note never waits when a client calls it; an approved record of it still goes
    // through the whole road: the check, the pipeline, the handler's log entry, the queue.
    Proposal proposal;
    proposal.tool = QStringLiteral("read_note");
    // Written as a queued record holds it, with the slash escaped; parsing gives back
    // Inbox/Idea.md.
    proposal.arguments = QStringLiteral("{\"note\":\"Inbox\\/Idea.md\"}");
    proposal.notePath = QStringLiteral("Inbox/Idea.md");
    // Must be the file's present text, or the check before the run would refuse the proposal.
    proposal.before = note(QStringLiteral("Inbox/Idea.md"));
    // Added to the store by hand because apply carries out only what is in the queue.
    ProposalStore(support).add(proposal);
    // A second proposal shows that apply takes out the one it ran and leaves the others.
    const Proposal other = propose(QStringLiteral("create_note"), {{QStringLiteral("title"), QStringLiteral("New")}});

    server().apply(proposal);

    const std::vector<Proposal> left = queue();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().id, other.id);
    const std::vector<AIAction> log = AIActionLog(support).recent(10);
    // The single entry is the read: a change that still waits writes nothing to the log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log.front().kind, AIAction::Kind::read);
    EXPECT_EQ(log.front().title, QStringLiteral("Idea"));
}

// Takes one recorded append through three mismatches with the vault, then restores the recorded
// text. A refusal must leave the proposal in the queue, or the last apply could not succeed.
TEST_F(ServerTest, ApprovalRefusesWhenTheNoteChangedVanishedOrAppeared)
{
    const QString id = QStringLiteral("Inbox/Idea.md");
    const QString text = note(id);
    const Proposal append = propose(QStringLiteral("append_to_note"),
                                    {{QStringLiteral("note"), id}, {QStringLiteral("text"), QStringLiteral("More")}});
    // Asserted rather than expected: every refusal below depends on the note and its text being
    // recorded.
    ASSERT_EQ(append.notePath, id);
    ASSERT_EQ(append.before, text);
    EXPECT_EQ(append.after, text + QStringLiteral("\nMore\n"));

    writeNote(id, text + QStringLiteral("A line the user added.\n"));
    // Any difference from the recorded text refuses, even a line that would not collide with the
    // append.
    EXPECT_EQ(failure<VaultError>(append), changedSince);

    // A recorded text whose file is gone is refused with the same message as one that differs.
    QFile::remove(vault + QLatin1Char('/') + id);
    EXPECT_EQ(failure<VaultError>(append), changedSince);

    // Recorded without a text, because the note did not exist: now it does.
    Proposal appeared = append;
    // The copy keeps the id of the queued append, so it still counts as waiting and is judged by
    // its note. For a note, a path without a text means that no file was there.
    appeared.before.reset();
    writeNote(id, text);
    EXPECT_EQ(failure<VaultError>(appeared), changedSince);

    // Nothing ran: the proposal waits, the log is empty.
    EXPECT_EQ(queue().size(), 1u);
    // Refused approvals leave no trace in the action log.
    EXPECT_EQ(logSize(), 0);

    // Back to the recorded text: the check passes and the call runs.
    server().apply(append);
    EXPECT_TRUE(queue().empty());
}

// Given as a ProposalError, both for a proposal already carried out and for one rejected.
const QString notWaiting = QStringLiteral("This change isn't waiting anymore: it was already approved or rejected.");

TEST_F(ServerTest, AProposalIsCarriedOutOnlyWhileItIsQueued)
{
    const Proposal create = propose(QStringLiteral("create_note"),
                                    {{QStringLiteral("title"), QStringLiteral("Twice")}, {QStringLiteral("body"), QStringLiteral("Once")}});
    // Uses the built-in tools, so that the note is really written and a second run would show as a
    // file.
    MCPServer(support).apply(create);
    // Approved again (a double click, the other screen): refused, and nothing runs a second time.
    EXPECT_EQ(failure<ProposalError>(create, ToolRegistry::builtIn()), notWaiting);
    EXPECT_TRUE(QFile::exists(vault + QStringLiteral("/Inbox/Twice.md")));
    // A second run would find the title taken and write "Twice 2.md", so looking for Twice.md
    // alone would not reveal it.
    EXPECT_FALSE(QFile::exists(vault + QStringLiteral("/Inbox/Twice 2.md")));
    EXPECT_EQ(logSize(), 1);

    // Rejected before the approval came: nothing runs either.
    const Proposal rejected = propose(QStringLiteral("create_note"), {{QStringLiteral("title"), QStringLiteral("Rejected")}});
    // Rejecting is nothing more than taking the proposal out of the queue by its id; the copy held
    // here is complete but can no longer be applied.
    ProposalStore(support).remove(rejected.id);
    EXPECT_EQ(failure<ProposalError>(rejected, ToolRegistry::builtIn()), notWaiting);
    EXPECT_FALSE(QFile::exists(vault + QStringLiteral("/Inbox/Rejected.md")));
    // Still the one entry of the first approval.
    EXPECT_EQ(logSize(), 1);
    EXPECT_TRUE(queue().empty());
}

// Two approvals of one proposal at the same moment, each with a server of its own: the queue's
// lock lets one carry it out, and the other finds it gone.
TEST_F(ServerTest, TwoApprovalsAtOnceCarryItOutOnce)
{
    const Proposal create = propose(QStringLiteral("create_note"), {{QStringLiteral("title"), QStringLiteral("Race")}});
    // Both threads add to these counters, so they are atomic; they are compared after both joins.
    std::atomic<int> carried{0};
    std::atomic<int> refused{0};
    // Captures by reference, which holds because both threads are joined before the locals go.
    // Only ProposalError is caught: any other exception would leave the thread function and end
    // the whole test program.
    const auto approve = [&] {
        try {
            MCPServer(support).apply(create);
            ++carried;
        } catch (const ProposalError &error) {
            EXPECT_EQ(error.description(), notWaiting);
            ++refused;
        }
    };
    std::thread first(approve);
    std::thread second(approve);
    first.join();
    second.join();
    EXPECT_EQ(carried, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(QFile::exists(vault + QStringLiteral("/Inbox/Race.md")));
    // Both threads could each have written a note without an error, the later one under a numbered
    // name, so the files are checked as well as the counters.
    EXPECT_FALSE(QFile::exists(vault + QStringLiteral("/Inbox/Race 2.md")));
    EXPECT_EQ(logSize(), 1);
}

// A folder change records the folder: once it is no longer there by that name (renamed, gone,
// a file in its place), approval refuses as for a changed note, and the proposal waits.
TEST_F(ServerTest, FolderProposalsRefuseOnceTheFolderChanged)
{
    const QString website = QStringLiteral("Projects/Website");
    // All three are queued while the folder still has its name, and wait side by side; proposing
    // one does not affect the others.
    const std::vector<Proposal> proposals{
        propose(QStringLiteral("rename_folder"), {{QStringLiteral("folder"), website}, {QStringLiteral("name"), QStringLiteral("Site")}}),
        propose(QStringLiteral("move_folder"), {{QStringLiteral("folder"), website}, {QStringLiteral("parent"), QStringLiteral("Archive")}}),
        propose(QStringLiteral("trash_folder"), {{QStringLiteral("folder"), website}}),
    };
    for (const Proposal &proposal : proposals) {
        EXPECT_EQ(proposal.notePath, website) << proposal.tool.toStdString();
        // A folder has no text to record. For these tools a path without a text means that the
        // folder must still be there, the opposite of what it means for a note.
        EXPECT_FALSE(proposal.before.has_value());
    }
    // Stands for a rename by the user: the content is intact, but the recorded path names nothing
    // now.
    ASSERT_TRUE(QDir(vault).rename(website, QStringLiteral("Projects/Web")));
    for (const Proposal &proposal : proposals)
        EXPECT_EQ(failure<VaultError>(proposal, ToolRegistry::builtIn()), changedSince) << proposal.tool.toStdString();
    // Something exists at the path again, but it is a file. A check for mere existence would let
    // the proposals through here.
    writeNote(website, QStringLiteral("a file where the folder was\n"));
    for (const Proposal &proposal : proposals)
        EXPECT_EQ(failure<VaultError>(proposal, ToolRegistry::builtIn()), changedSince) << proposal.tool.toStdString();
    // Six refused approvals later all three still wait.
    EXPECT_EQ(queue().size(), 3u);
    EXPECT_EQ(logSize(), 0);

    // The folder back by its name: the rename runs.
    ASSERT_TRUE(QFile::remove(vault + QLatin1Char('/') + website));
    // Works only once the file that took the name is removed.
    ASSERT_TRUE(QDir(vault).rename(QStringLiteral("Projects/Web"), website));
    // The front proposal is the rename, now run by the real handler, hence the folder
    // Projects/Site below.
    MCPServer(support).apply(proposals.front());
    EXPECT_TRUE(QFileInfo(vault + QStringLiteral("/Projects/Site")).isDir());
    // The move and the trash of the same folder stay queued, although the rename has just taken
    // away the path they recorded.
    EXPECT_EQ(queue().size(), 2u);
}

TEST_F(ServerTest, CanonicallyEquivalentTextPassesTheCheck)
{
    const QString id = QStringLiteral("Inbox/Café.md");
    Proposal proposal;
    proposal.tool = QStringLiteral("read_note");
    proposal.arguments = QStringLiteral("{\"note\":\"Inbox\\/Caf\\u00e9.md\"}");
    proposal.notePath = id;
    // The file holds "é" as one code point; the recorded text spells it e + U+0301.
    proposal.before = note(id).normalized(QString::NormalizationForm_D);
    // Guards the test itself: if the two spellings compared equal as strings, the apply below
    // would prove nothing.
    ASSERT_NE(*proposal.before, note(id));
    ProposalStore(support).add(proposal);
    // Goes through because the check compares texts by canonical equivalence and not code point by
    // code point.
    server().apply(proposal);
    EXPECT_TRUE(queue().empty());
}

// A task id is the note's path and a line number counted from 0, so it is good only for the text
// it was read from. Recording the whole note lets approval notice that lines have moved.
TEST_F(ServerTest, ATaskChangeRecordsItsNoteSoMovedLinesAreRefused)
{
    const QString id = QStringLiteral("Projects/Website/Plan.md");
    const QString text = note(id);
    const Proposal remove = propose(QStringLiteral("remove_task"), {{QStringLiteral("task"), id + QStringLiteral("#7")}});
    EXPECT_EQ(remove.notePath, id);
    EXPECT_EQ(remove.before, text);
    EXPECT_EQ(remove.title, id + QStringLiteral("#7"));
    // Shown as the note without that one line.
    QStringList lines = text.split(QLatin1Char('\n'));
    // Index 7 is the eighth line, the one "#7" names; removing it gives the text the proposal has
    // to show.
    lines.removeAt(7);
    EXPECT_EQ(remove.after, lines.join(QLatin1Char('\n')));

    // A line above the task moves it to #8: "#7" would now name another line.
    writeNote(id, text.section(QLatin1Char('\n'), 0, 3) + QStringLiteral("\nA new line above.\n") +
                      text.section(QLatin1Char('\n'), 4));
    EXPECT_EQ(failure<VaultError>(remove), changedSince);
    // The refused removal is still the one proposal in the queue.
    EXPECT_EQ(queue().size(), 1u);

    // An id that names no task is refused as it is asked for: nothing waits.
    const Reply unknown = call(QStringLiteral("update_task"), {{QStringLiteral("task"), id + QStringLiteral("#99")}});
    // The task is looked up when the call is made, before anything is queued, so the client can
    // correct the id at once.
    EXPECT_TRUE(unknown.isError);
    EXPECT_EQ(unknown.text, QStringLiteral("No task has that id. Use list_tasks to get a fresh one."));
    EXPECT_EQ(queue().size(), 1u);
}

// Four reasons an approval can fail other than a changed note: a capability turned off, no open
// vault, arguments that cannot be parsed, and arguments of the wrong shape. None of them may take
// the proposal out of the queue or write to the log.
TEST_F(ServerTest, AFailedApprovalKeepsTheProposalAndSaysWhy)
{
    const Proposal proposal = propose(QStringLiteral("update_note"),
                                      {{QStringLiteral("note"), QStringLiteral("Idea")},
                                       {QStringLiteral("find"), QStringLiteral("beans")},
                                       {QStringLiteral("replace"), QStringLiteral("peas")}});
    // A recorded text shows that the find matched when the change was proposed, so the refusals
    // below come from the permissions.
    ASSERT_TRUE(proposal.after.has_value());

    // The capability was switched off after proposing.
    setAccess(ApprovalLevel::always, false);
    // Approval reads the permissions anew, so a capability must be on at both moments: when the
    // change is proposed and when it is carried out.
    EXPECT_EQ(failure<ProposalError>(proposal), QStringLiteral("Editing notes is turned off in Zelk."));

    // The vault was closed: no check, and the call says no vault is open.
    AIAccess closed;
    // A default AIAccess names no vault, which replaces the record the fixture saved.
    closed.save(support);
    EXPECT_EQ(failure<ProposalError>(proposal), QStringLiteral("No vault is open in Zelk."));
    EXPECT_EQ(queue().size(), 1u);

    // Arguments that are not JSON, and JSON that is not an object.
    setAccess(ApprovalLevel::always);
    // Has no note path, so there is no text to compare and the run gets as far as reading the
    // arguments.
    Proposal broken;
    broken.tool = QStringLiteral("read_note");
    broken.arguments = QStringLiteral("{\"note\":");
    ProposalStore(support).add(broken);
    // Any error of the program's own base type will do; the message of the JSON failure is not
    // pinned.
    EXPECT_THROW(server().apply(broken), Error);
    Proposal list = broken;
    // Without a new id the copy would share the id of the broken one, and the queue could not tell
    // them apart.
    list.id = QUuid::createUuid();
    list.arguments = QStringLiteral("[\"Inbox/Idea.md\"]");
    ProposalStore(support).add(list);
    // A JSON array is valid but has no named arguments, so the tool answers as if the note had not
    // been given.
    EXPECT_EQ(failure<ProposalError>(list), QStringLiteral("A note path or title is required."));
    // The note update and the two records added by hand.
    EXPECT_EQ(queue().size(), 3u);
    EXPECT_EQ(logSize(), 0);
}

TEST_F(ServerTest, ProposalsForProjectsAndFolders)
{
    // The project is named in lower case and still finds Projects/Website.
    const Proposal context = propose(QStringLiteral("update_project_context"),
                                     {{QStringLiteral("project"), QStringLiteral("website")},
                                      {QStringLiteral("text"), QStringLiteral("New context")}});
    EXPECT_EQ(context.notePath, QStringLiteral("Projects/Website/Context.md"));
    EXPECT_EQ(context.before, note(QStringLiteral("Projects/Website/Context.md")));
    // The front matter is part of the text shown: the client's words replace what stands below it,
    // not the zelk mark.
    EXPECT_EQ(context.after, QStringLiteral("---\nzelk: true\n---\nNew context"));
    // The title repeats what the client wrote, not the name of the folder it matched.
    EXPECT_EQ(context.title, QStringLiteral("website"));

    // A project without a Context note records none; it shows the note the update makes.
    const Proposal none = propose(QStringLiteral("update_project_context"),
                                  {{QStringLiteral("project"), QStringLiteral("Empty")}, {QStringLiteral("text"), QStringLiteral("Begun")}});
    // No path is recorded because no file exists yet, so approval has no text to compare.
    EXPECT_FALSE(none.notePath.has_value());
    EXPECT_EQ(none.after, QStringLiteral("---\nzelk: true\n---\nBegun"));
    // Without a text the update is refused, and so is its proposal.
    const Reply refused = call(QStringLiteral("update_project_context"), {{QStringLiteral("project"), QStringLiteral("Empty")}, {QStringLiteral("text"), 3}});
    EXPECT_TRUE(refused.isError);
    EXPECT_EQ(refused.text, QStringLiteral("The context text is required."));
    // Only the two accepted updates wait; the refused one added nothing.
    EXPECT_EQ(queue().size(), 2u);

    const Proposal create = propose(QStringLiteral("create_folder"),
                                    {{QStringLiteral("name"), QStringLiteral("New")}, {QStringLiteral("parent"), QStringLiteral("")},
                                     {QStringLiteral("to"), 5}});
    // A "to" that is a number does not become the destination, though rename_tag takes its
    // destination from the same key.
    EXPECT_EQ(create.destination, QString());
    EXPECT_EQ(create.title, QStringLiteral("New"));
    // The arguments are recorded as they were sent, sorted by key and including the "to" that had
    // no effect.
    EXPECT_EQ(create.arguments, QStringLiteral("{\"name\":\"New\",\"parent\":\"\",\"to\":5}"));
}

TEST_F(ServerTest, TheSupportDirectoryIsCreatedPrivate)
{
    // The server reads the vault from a file in the folder, so whoever names the vault made it.
    support = temp.file(QStringLiteral("fresh/Zelk"));
    // The folder above it is missing too, so the save that follows has to create both levels.
    ASSERT_FALSE(QDir(support).exists());
    setAccess(ApprovalLevel::always);
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(support).constData(), &info), 0);
    // st_mode also carries the file type; the mask leaves the nine permission bits, here access
    // for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The log and the queue land in it and leave it private.
    EXPECT_FALSE(call(QStringLiteral("search_notes"), {{QStringLiteral("query"), QStringLiteral("garden")}}).isError);
    propose(QStringLiteral("create_note"), {{QStringLiteral("title"), QStringLiteral("New")}});
    ASSERT_EQ(::stat(QFile::encodeName(support).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The queue holds the texts of notes, so the file itself is closed to others as well, not just
    // the folder around it.
    ASSERT_EQ(::stat(QFile::encodeName(support + QStringLiteral("/proposals.json")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ServerTest, RewritingThePermissionsKeepsTheFileMode)
{
    const QByteArray path = QFile::encodeName(support + QStringLiteral("/ai-access.json"));
    // Sets a known mode, so that the comparison below does not depend on the umask of whoever runs
    // the tests.
    ASSERT_EQ(::chmod(path.constData(), 0600), 0);
    setAccess(ApprovalLevel::trusted);
    struct stat info{};
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    // A save that put a new file in place with default permissions would show here, as 0644 under
    // a common umask.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Shows that the save took place; an untouched file would have kept its mode as well.
    EXPECT_EQ(AIAccess::load(support).approval, ApprovalLevel::trusted);
}

TEST_F(ServerTest, OneServerAnswersAsAFreshOneWhicheverVaultThePermissionsName)
{
    // The program keeps one server for its whole run; every answer must be the one a new
    // server (with an empty parse cache) would give at that moment.
    const MCPServer kept(support);
    // The second vault has the same paths with one text changed and one note missing, so an answer
    // kept from the first would differ.
    const QString other = temp.file(QStringLiteral("other"));
    test::copyFolder(test::fixturePath(QStringLiteral("vault")), other);
    TextFile::write(other + QStringLiteral("/Inbox/Idea.md"), QStringLiteral("Only in the other vault.\n"));
    QFile::remove(other + QStringLiteral("/Inbox/Café.md"));

    // Asks the kept server and a new one the same five questions on the same state of the disk,
    // naming the step in each failure. It returns what the kept server reads from Idea.md, so that
    // the caller can also check that the text is the expected one: two equal answers could both be
    // wrong.
    const auto same = [&](const char *step) {
        const std::vector<std::pair<QString, QJsonObject>> calls{
            {QStringLiteral("list_notes"), {}},
            {QStringLiteral("list_notes"), {{QStringLiteral("unsorted"), true}}},
            {QStringLiteral("list_folders"), {}},
            {QStringLiteral("list_tags"), {}},
            {QStringLiteral("read_note"), {{QStringLiteral("note"), QStringLiteral("Inbox/Idea.md")}}},
        };
        for (const auto &[name, arguments] : calls) {
            const Reply mine = call(kept, name, arguments);
            const Reply fresh = call(MCPServer(support), name, arguments);
            EXPECT_FALSE(mine.isError) << step << " " << name.toStdString() << ": " << mine.text.toStdString();
            EXPECT_EQ(mine.text, fresh.text) << step << " " << name.toStdString();
        }
        return call(kept, QStringLiteral("read_note"), {{QStringLiteral("note"), QStringLiteral("Inbox/Idea.md")}}).text;
    };

    EXPECT_TRUE(same("first vault").contains(QStringLiteral("plant beans")));
    // Only the permissions file changes from here; the kept server is told nothing and has to
    // notice by itself.
    AIAccess access = AIAccess::load(support);
    access.vaultPath = other;
    access.save(support);
    EXPECT_TRUE(same("other vault").contains(QStringLiteral("Only in the other vault.")));
    access.vaultPath = vault;
    access.save(support);
    // Going back matters as much as going over: whatever was kept of the first vault must not mix
    // with the second.
    EXPECT_TRUE(same("first vault again").contains(QStringLiteral("plant beans")));

    // An edit of the same length, and a folder that changes its role.
    writeNote(QStringLiteral("Inbox/Idea.md"), note(QStringLiteral("Inbox/Idea.md")).replace(QStringLiteral("beans"), QStringLiteral("peas!")));
    // Gives the Inbox role to Misc. No note changes, yet the answers that depend on roles, such as
    // the folder list, have to follow.
    TextFile::write(vault + QStringLiteral("/.zelk/organization.json"),
                    QStringLiteral(R"({"method":"zelk","places":[{"folder":"Misc","role":"Inbox"},{"folder":"Projects","role":"Projects"}]})"));
    EXPECT_TRUE(same("after the edits").contains(QStringLiteral("plant peas!")));
}

TEST_F(ServerTest, ListingsOfAVaultWithoutRolesOrTagsAreEmpty)
{
    // Replaces the copied fixture with a vault of two plain folders; the permissions must be saved
    // again afterwards, since they still name the old one.
    vault = temp.file(QStringLiteral("plain"));
    QDir().mkpath(vault + QStringLiteral("/Misc"));
    QDir().mkpath(vault + QStringLiteral("/Notes"));
    writeNote(QStringLiteral("Misc/Loose.md"), QStringLiteral("Nothing to see.\n"));
    writeNote(QStringLiteral("Notes/Other.md"), QStringLiteral("Nor here.\n"));
    setAccess(ApprovalLevel::always);
    // Misc and Notes exist but have no role, so list_folders leaves them out. An empty list is
    // written as [] on one line, both alone and inside an object.
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("list_folders"), QStringLiteral("[]")},
        {QStringLiteral("list_tags"), QStringLiteral("[]")},
        {QStringLiteral("list_unprocessed_sources"), QStringLiteral("{\n  \"sources\" : []\n}")},
    };
    for (const auto &[name, expected] : cases) {
        const Reply reply = call(name, {});
        EXPECT_FALSE(reply.isError) << name.toStdString();
        EXPECT_EQ(reply.text, expected) << name.toStdString();
    }
    // None of these three listings leaves an entry in the log.
    EXPECT_EQ(logSize(), 0);
}

// Covers missing params, params that are an array, and a name that is a number. Each is read as an
// empty tool name and answered as a failed tool call, not as a protocol error.
TEST_F(ServerTest, ACallWithoutUsableParamsRunsTheEmptyName)
{
    for (const char *line : {R"({"jsonrpc":"2.0","id":1,"method":"tools/call"})",
                             R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":[1]})",
                             R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":7,"arguments":[]}})"}) {
        const std::optional<QByteArray> reply = server().handle(QString::fromUtf8(line));
        ASSERT_TRUE(reply.has_value()) << line;
        const QJsonObject result = QJsonDocument::fromJson(*reply).object().value(QStringLiteral("result")).toObject();
        EXPECT_EQ(result.value(QStringLiteral("isError")), QJsonValue(true)) << line;
        // The empty name stands between the space and the full stop of "Unknown tool .", which is
        // why the message looks cut short.
        EXPECT_EQ(result.value(QStringLiteral("content")).toArray(),
                  (QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                          {QStringLiteral("text"), QStringLiteral("Unknown tool .")}}}))
            << line;
    }
}

TEST_F(ServerTest, NotesOfEqualTimesKeepTheScanOrder)
{
    // Whole seconds in UTC, so the time comes back exactly as the listing writes it, on any file
    // system and in any time zone.
    const QDateTime stamp(QDate(2025, 3, 7), QTime(14, 5, 9), QTimeZone::utc());
    // Enough notes that an unstable sort would really reorder them.
    for (int i = 0; i < 40; ++i)
        writeNote(QStringLiteral("Inbox/Note %1.md").arg(i), QStringLiteral("Text %1\n").arg(i));
    // The order of a direct scan, taken while the times are being set, is what the listing has to
    // keep when all times are equal.
    QStringList scanned;
    for (const Note &note : Vault(vault).scan().notes) {
        QFile file(note.url);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file has to be open for its time to be set, and nothing is written to it in between.
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
        scanned << note.id;
    }
    // Two empty lists would compare equal at the end.
    ASSERT_GT(scanned.size(), 5);
    // The default limit of 50 could cut off the end of the list, as the 40 new notes come on top
    // of the fixture's own; 200 is the highest limit there is.
    const QJsonObject result = QJsonDocument::fromJson(call(QStringLiteral("list_notes"), {{QStringLiteral("limit"), 200}}).text.toUtf8()).object();
    QStringList listed;
    for (const QJsonValue &entry : result.value(QStringLiteral("notes")).toArray()) {
        listed << entry.toObject().value(QStringLiteral("path")).toString();
        EXPECT_EQ(entry.toObject().value(QStringLiteral("modified")).toString(), QStringLiteral("2025-03-07T14:05:09Z"));
    }
    // Joined into one string each, so a failure prints both orders in full.
    EXPECT_EQ(listed.join(QLatin1Char('|')), scanned.join(QLatin1Char('|')));
}

TEST_F(ServerTest, PathsNameTheirNoteFolderOrTaskInEitherFormOfAnAccent)
{
    // On disk every name is precomposed; a client may send the decomposed form of the same text.
    QDir().mkpath(vault + QStringLiteral("/Areas/Santé"));
    QDir().mkpath(vault + QStringLiteral("/Projects/Été"));
    writeNote(QStringLiteral("Areas/Santé/Walk.md"), QStringLiteral("- [ ] Walk daily\n"));
    writeNote(QStringLiteral("Projects/Été/Context.md"), QStringLiteral("---\nzelk: true\n---\nSummer goals.\n"));
    // A title that spells another note's path: the path wins, the title needs another spelling.
    writeNote(QStringLiteral("Misc/Path.md"), QStringLiteral("# Inbox/Idea.md\n"));
    const auto decomposed = [](const QString &text) { return text.normalized(QString::NormalizationForm_D); };

    // The first row finds a path through its decomposed form and the second by its exact spelling.
    // "INBOX/Idea.md" is no note's path, since case counts there; it then matches the title of
    // Misc/Path.md, where case does not count.
    const std::vector<std::pair<QString, QString>> reads{
        {decomposed(QStringLiteral("Inbox/Café.md")), QStringLiteral("Inbox/Café.md")},
        {QStringLiteral("Inbox/Idea.md"), QStringLiteral("Inbox/Idea.md")},
        {QStringLiteral("INBOX/Idea.md"), QStringLiteral("Misc/Path.md")},
    };
    for (const auto &[value, path] : reads) {
        const Reply reply = call(QStringLiteral("read_note"), {{QStringLiteral("note"), value}});
        ASSERT_FALSE(reply.isError) << reply.text.toStdString();
        // The answer gives the path as it is on disk, not as the client spelled it.
        EXPECT_EQ(QJsonDocument::fromJson(reply.text.toUtf8()).object().value(QStringLiteral("path")).toString(), path)
            << value.toStdString();
    }

    const QJsonObject listed = QJsonDocument::fromJson(
        call(QStringLiteral("list_notes"), {{QStringLiteral("folder"), decomposed(QStringLiteral("Areas/Santé"))}}).text.toUtf8()).object();
    // The time of the new file is not known beforehand, so "modified" is copied from the reply and
    // the other fields carry the comparison.
    EXPECT_EQ(listed.value(QStringLiteral("notes")).toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("Areas/Santé/Walk.md")},
                                      {QStringLiteral("title"), QStringLiteral("Walk")},
                                      {QStringLiteral("tags"), QJsonArray()},
                                      {QStringLiteral("modified"),
                                       listed.value(QStringLiteral("notes")).toArray().first().toObject().value(QStringLiteral("modified"))}}}));

    // A project may be given by its path as well as by its name, as "website" was in the test
    // above.
    const Proposal context = propose(QStringLiteral("update_project_context"),
                                     {{QStringLiteral("project"), decomposed(QStringLiteral("Projects/Été"))},
                                      {QStringLiteral("text"), QStringLiteral("Autumn")}});
    EXPECT_EQ(context.notePath, QStringLiteral("Projects/Été/Context.md"));
    const Proposal task = propose(QStringLiteral("remove_task"),
                                  {{QStringLiteral("task"), decomposed(QStringLiteral("Areas/Santé/Walk.md#0"))}});
    // The record holds the path in its spelling on disk, so approval will look for the note under
    // the name it really has.
    EXPECT_EQ(task.notePath, QStringLiteral("Areas/Santé/Walk.md"));
    EXPECT_EQ(task.before, QStringLiteral("- [ ] Walk daily\n"));
}

// A read that is logged must not succeed without its entry: the client gets the failure in place
// of the text.
TEST_F(ServerTest, AnActionLogThatCannotBeWrittenFailsTheLoggedReadsOnly)
{
    // A folder where the log file should be: every append fails, whoever runs the tests.
    ASSERT_TRUE(QDir().mkpath(support + QStringLiteral("/ai-actions.jsonl")));
    for (const auto &[name, arguments] : std::vector<std::pair<QString, QJsonObject>>{
             {QStringLiteral("search_notes"), {{QStringLiteral("query"), QStringLiteral("garden")}}},
             {QStringLiteral("read_note"), {{QStringLiteral("note"), QStringLiteral("Idea")}}}}) {
        const Reply reply = call(name, arguments);
        // Both calls would succeed with a writable log, so the error can only come from writing
        // the entry.
        EXPECT_TRUE(reply.isError) << name.toStdString();
        // The append's own failure, naming the log, and no result.
        EXPECT_TRUE(reply.text.contains(QStringLiteral("ai-actions.jsonl"))) << name.toStdString() << ": " << reply.text.toStdString();
    }
    // The tools that write no entry still answer.
    for (const QString &name : {QStringLiteral("list_notes"), QStringLiteral("list_folders"), QStringLiteral("list_tags")})
        EXPECT_FALSE(call(name, {}).isError) << name.toStdString();
}

// One row per kind of change: the text its proposal shows.
struct ProposedTextCase
{
    // Becomes the end of the test's name, so it may contain only letters, digits and underscores.
    const char *name;
    QString tool;
    QJsonObject arguments;
    // Of the fixture's Inbox/Idea.md.
    std::function<std::optional<QString>(const QString &idea)> after;
};

// Each row runs as a test of its own, with a new vault and an empty queue from ServerTest.
class ProposedText : public ServerTest, public ::testing::WithParamInterface<ProposedTextCase>
{
};

TEST_P(ProposedText, IsTheNoteAfterTheChange)
{
    const QString idea = note(QStringLiteral("Inbox/Idea.md"));
    // "plant" holds plan, the link [[Plan]] only Plan: the replacement minds case.
    ASSERT_TRUE(idea.contains(QStringLiteral("plant")) && idea.contains(QStringLiteral("[[Plan]]")));
    const ProposedTextCase &c = GetParam();
    // The arguments go through a real client call at level "always", so the text is the one the
    // server records for a waiting change.
    const Proposal proposal = propose(c.tool, c.arguments);
    // Both sides are optional: an empty text is not the same as no text, and the row for a note
    // without a body expects the former.
    EXPECT_EQ(proposal.after, c.after(idea)) << QJsonDocument(c.arguments).toJson().toStdString();
}

// For rows whose text does not depend on the note: the function it returns ignores the idea text
// and gives back the same value each time.
const auto fixed = [](std::optional<QString> text) { return [text](const QString &) { return text; }; };

INSTANTIATE_TEST_SUITE_P(
    EachKindOfChange, ProposedText,
    ::testing::Values(
        ProposedTextCase{"createNoteWithoutBody", QStringLiteral("create_note"), {{QStringLiteral("title"), QStringLiteral("T")}},
                         fixed(QString())},
        // The note a filed mail becomes, with no quotation for a snippet that is no text.
        ProposedTextCase{"addEmailWithASnippetThatIsNoText", QStringLiteral("add_email"),
                         {{QStringLiteral("id"), QStringLiteral("<a@example.org>")}, {QStringLiteral("snippet"), 3}},
                         fixed(QStringLiteral("---\ntags: [email]\n---\n**From:** \n\n[Open email](message://%3Ca@example.org%3E)\n"))},
        ProposedTextCase{"addSource", QStringLiteral("add_source"),
                         {{QStringLiteral("title"), QStringLiteral("Q")}, {QStringLiteral("text"), QStringLiteral("Quote")}},
                         fixed(QStringLiteral("Quote"))},
        // What the write adds: a blank line before the text, a line break after it.
        ProposedTextCase{"append", QStringLiteral("append_to_note"),
                         {{QStringLiteral("note"), QStringLiteral("Idea")}, {QStringLiteral("text"), QStringLiteral("More")}},
                         [](const QString &idea) { return std::optional<QString>(idea + QStringLiteral("\nMore\n")); }},
        ProposedTextCase{"updateBody", QStringLiteral("update_note"),
                         {{QStringLiteral("note"), QStringLiteral("Idea")}, {QStringLiteral("body"), QStringLiteral("New")}},
                         fixed(QStringLiteral("New"))},
        // An empty find falls back to the body; a replacement that is no text removes.
        ProposedTextCase{"updateWithAnEmptyFind", QStringLiteral("update_note"),
                         {{QStringLiteral("note"), QStringLiteral("Idea")}, {QStringLiteral("find"), QString()},
                          {QStringLiteral("body"), QStringLiteral("B")}},
                         fixed(QStringLiteral("B"))},
        ProposedTextCase{"updateWithAReplacementThatIsNoText", QStringLiteral("update_note"),
                         {{QStringLiteral("note"), QStringLiteral("Idea")}, {QStringLiteral("find"), QStringLiteral("Plan")},
                          {QStringLiteral("replace"), 1}},
                         [](const QString &idea) { return std::optional<QString>(QString(idea).remove(QStringLiteral("Plan"))); }},
        ProposedTextCase{"updateReplacesMindingCase", QStringLiteral("update_note"),
                         {{QStringLiteral("note"), QStringLiteral("Idea")}, {QStringLiteral("find"), QStringLiteral("plan")},
                          {QStringLiteral("replace"), QStringLiteral("sow")}},
                         [](const QString &idea) {
                             // Replaces every "plan" in lower case, so "plant" turns into "sowt"
                             // while [[Plan]] stays.
                             return std::optional<QString>(QString(idea).replace(QStringLiteral("plan"), QStringLiteral("sow")));
                         }},
        // A rename or a move writes nothing: the text stays, and no line shows as removed.
        ProposedTextCase{"renameNote", QStringLiteral("rename_note"),
                         {{QStringLiteral("note"), QStringLiteral("Idea")}, {QStringLiteral("title"), QStringLiteral("X")}},
                         [](const QString &idea) { return std::optional<QString>(idea); }},
        ProposedTextCase{"moveNote", QStringLiteral("move_note"),
                         {{QStringLiteral("note"), QStringLiteral("Idea")}, {QStringLiteral("folder"), QStringLiteral("Archive")}},
                         [](const QString &idea) { return std::optional<QString>(idea); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Goes through one proposal of each shape, a new note, a changed note, a folder, a tag and an
// unknown project, and checks which fields are set. An absent field matters as much as a filled
// one, because approval decides from them what to compare.
TEST_F(ServerTest, AWaitingChangeRecordsWhatTheApplicationNeedsToShowAndCheckIt)
{
    const QString idea = note(QStringLiteral("Inbox/Idea.md"));
    const Proposal create = propose(QStringLiteral("create_note"), {{QStringLiteral("title"), QStringLiteral("Fresh")},
                                                                    {QStringLiteral("body"), QStringLiteral("Some body")},
                                                                    {QStringLiteral("folder"), QStringLiteral("Inbox")}});
    EXPECT_EQ(create.tool, QStringLiteral("create_note"));
    EXPECT_EQ(create.title, QStringLiteral("Fresh"));
    EXPECT_EQ(create.after, QStringLiteral("Some body"));
    EXPECT_EQ(create.destination, QStringLiteral("Inbox"));
    // A new note has nothing to compare with, so neither a path nor a text is recorded.
    EXPECT_FALSE(create.notePath.has_value());
    EXPECT_FALSE(create.before.has_value());
    // Sent as title, body, folder and recorded in sorted order.
    EXPECT_EQ(create.arguments, QStringLiteral("{\"body\":\"Some body\",\"folder\":\"Inbox\",\"title\":\"Fresh\"}"));

    const Proposal append = propose(QStringLiteral("append_to_note"), {{QStringLiteral("note"), QStringLiteral("Inbox/Idea.md")},
                                                                       {QStringLiteral("text"), QStringLiteral("More")}});
    EXPECT_EQ(append.notePath, QStringLiteral("Inbox/Idea.md"));
    EXPECT_EQ(append.before, idea);
    EXPECT_EQ(append.after, idea + QStringLiteral("\nMore\n"));
    // The title is the note's own, although the client named the note by its path.
    EXPECT_EQ(append.title, QStringLiteral("Idea"));
    // Recorded as the JSON writer's default does: keys sorted, slashes escaped.
    EXPECT_EQ(append.arguments, QStringLiteral("{\"note\":\"Inbox\\/Idea.md\",\"text\":\"More\"}"));

    const Proposal moveFolder = propose(QStringLiteral("move_folder"), {{QStringLiteral("folder"), QStringLiteral("Projects/Website")},
                                                                        {QStringLiteral("parent"), QStringLiteral("Archive")}});
    // The folder being moved fills the destination, and the "parent" it goes to does not; Archive
    // is found only in the arguments.
    EXPECT_EQ(moveFolder.destination, QStringLiteral("Projects/Website"));
    EXPECT_EQ(moveFolder.title, QStringLiteral("Projects/Website"));
    // The folder it moves is what approval checks; a folder has no text to show.
    EXPECT_EQ(moveFolder.notePath, QStringLiteral("Projects/Website"));
    EXPECT_FALSE(moveFolder.before.has_value());
    EXPECT_FALSE(moveFolder.after.has_value());
    const Proposal renameTag = propose(QStringLiteral("rename_tag"), {{QStringLiteral("from"), QStringLiteral("garden")},
                                                                      {QStringLiteral("to"), QStringLiteral("yard")}});
    EXPECT_EQ(renameTag.destination, QStringLiteral("yard"));
    // The old tag does not serve as a title, so the field stays empty.
    EXPECT_EQ(renameTag.title, QString());

    const Proposal context = propose(QStringLiteral("update_project_context"), {{QStringLiteral("project"), QStringLiteral("Nowhere")},
                                                                                {QStringLiteral("text"), QStringLiteral("New context")}});
    EXPECT_FALSE(context.notePath.has_value());
    // With no project found, the title still carries the name the client gave.
    EXPECT_EQ(context.title, QStringLiteral("Nowhere"));
    // No project by that name: nothing can be shown, and the call reports it when it runs.
    EXPECT_FALSE(context.after.has_value());
    // Waiting changes leave the vault alone.
    EXPECT_EQ(note(QStringLiteral("Inbox/Idea.md")), idea);
    EXPECT_FALSE(QFile::exists(vault + QStringLiteral("/Inbox/Fresh.md")));
}

// One row per approval level: which changing calls wait, and which run at once.
struct LevelCase
{
    // Names the test, like the name in ProposedTextCase.
    const char *name;
    ApprovalLevel level;
    // The order counts: these calls are made one after the other and then compared with the queue
    // from front to back.
    QStringList waiting;
    QStringList running;
};

class ApprovalLevels : public ServerTest, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(ApprovalLevels, DecideWhichChangesWait)
{
    // One set of arguments serves every tool, as each picks out the keys it knows; that is how a
    // row can list any tool by name alone.
    const LevelCase &c = GetParam();
    setAccess(c.level);
    // Arguments every tool here takes, and an account to draft for: a call the tool would
    // refuse waits for nothing.
    const QJsonObject arguments{{QStringLiteral("note"), QStringLiteral("Idea")}, {QStringLiteral("title"), QStringLiteral("New")},
                                {QStringLiteral("body"), QStringLiteral("New body")}, {QStringLiteral("text"), QStringLiteral("New task")},
                                {QStringLiteral("id"), QStringLiteral("<new@example.org>")}, {QStringLiteral("to"), QStringLiteral("ana@example.org")},
                                {QStringLiteral("task"), QStringLiteral("Projects/Website/Plan.md#7")},
                                {QStringLiteral("folder"), QStringLiteral("Projects/Website")}, {QStringLiteral("parent"), QStringLiteral("Archive")}};
    const MailServer imap{QStringLiteral("127.0.0.1"), 993, MailSecurity::tls};
    MailStore(support).save(MailAccount::make(QStringLiteral("3C0B0E7A-2D1F-4C55-9E8A-61D0F4B2A901"), QStringLiteral("Me"),
                                              QStringLiteral("me@example.com"), std::nullopt, std::nullopt, imap, imap, false));
    for (const QString &name : c.waiting)
        propose(name, arguments);
    for (const QString &name : c.running) {
        const Reply reply = call(name, arguments);
        EXPECT_FALSE(reply.isError) << name.toStdString();
        EXPECT_EQ(reply.text, QStringLiteral("ran ") + name);
    }
    // Checks both lists at once: every waiting call is in the queue, in order, and no running call
    // was added to it.
    EXPECT_EQ(test::pluck(queue(), &Proposal::tool), c.waiting);
}

// At "always" even a new note waits, yet sync_now runs. At "important" edits, removals and folder
// moves wait, while new notes, moves of a note, new tasks and drafts run. At "trusted" nothing
// waits.
INSTANTIATE_TEST_SUITE_P(
    EachLevel, ApprovalLevels,
    ::testing::Values(
        LevelCase{"always", ApprovalLevel::always,
                  test::strings({"create_note", "move_note", "add_task", "update_note", "trash_note", "draft_email", "add_email"}),
                  test::strings({"sync_now"})},
        LevelCase{"important", ApprovalLevel::important,
                  test::strings({"update_note", "rename_tag", "remove_task", "trash_note", "move_folder", "update_project_context"}),
                  test::strings({"create_note", "move_note", "add_task", "sync_now", "draft_email"})},
        LevelCase{"trusted", ApprovalLevel::trusted, {},
                  test::strings({"trash_note", "update_note", "create_note", "remove_task", "sync_now"})}),
    [](const auto &info) { return std::string(info.param.name); });

// Takes only the level as its parameter, because the refusal must be the same at all three.
class UnbuiltTools : public ServerTest, public ::testing::WithParamInterface<ApprovalLevel>
{
};

TEST_P(UnbuiltTools, AreRefusedBeforeTheyCouldWait)
{
    // A changing tool without a handler could only fail once approved.
    setAccess(GetParam());
    ToolRegistry registry = ToolRegistry::builtIn();
    for (const char16_t *name : {u"draft_email", u"add_email", u"create_note"})
        registry.entry(QStringView(name)).handler = nullptr;
    // Made after the handlers are cleared, so the server is given the registry in its reduced
    // form.
    const MCPServer builtIn(support, registry);
    const QJsonObject arguments{{QStringLiteral("note"), QStringLiteral("Idea")}, {QStringLiteral("title"), QStringLiteral("New")},
                                {QStringLiteral("text"), QStringLiteral("More")}, {QStringLiteral("task"), QStringLiteral("Projects/Website/Plan.md#7")}};
    const QString idea = note(QStringLiteral("Inbox/Idea.md"));
    qsizetype unbuilt = 0;
    // Finds the tools by their missing handler instead of by name, and skips the rest: a built
    // tool called here would change the vault at level "trusted".
    for (const ToolEntry &entry : registry.entries()) {
        if (entry.definition->readOnly || entry.handler)
            continue;
        ++unbuilt;
        const Reply reply = call(builtIn, entry.name(), arguments);
        EXPECT_TRUE(reply.isError) << entry.name().toStdString();
        // The level makes no difference to the answer; at "always" a reply with
        // waiting_for_approval would mean that the check came too late.
        EXPECT_EQ(reply.text, notYet) << entry.name().toStdString();
    }
    // Matches the three handlers cleared above. A loop that found no tool would otherwise pass,
    // and another changing tool without a handler would raise the count.
    ASSERT_EQ(unbuilt, 3);
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(logSize(), 0);
    // Checked for the level "trusted" above all, where a call that got through would have run at
    // once.
    EXPECT_EQ(note(QStringLiteral("Inbox/Idea.md")), idea);
}

// Each test is named after the level's raw value, so a failure shows which level it was.
INSTANTIATE_TEST_SUITE_P(EachLevel, UnbuiltTools,
                         ::testing::Values(ApprovalLevel::always, ApprovalLevel::important, ApprovalLevel::trusted),
                         [](const auto &info) { return info.param.rawValue().toStdString(); });
