// What a waiting change shows is what its approval writes. Each changing tool is called at the
// approval level "always"; the proposal's text is read, the proposal approved, and the text
// compared byte for byte with the file approval left: the note the proposal recorded, or the one
// file it created. A change that writes no note of its own records no text, so its card shows
// no line removed that approval would keep.
#include "ServerCalls.h"

#include "StoredMail.h"
#include "vault/VaultError.h"

#include <QJsonArray>

using namespace zelk;

namespace {

// What a row expects of its proposal's before and after texts. The switch in IsWhatApprovalWrites
// turns each value into its own checks, so a new value needs a case there too.
enum class Shown {
    // The recorded note as approval writes it (also a note approval creates where none was).
    written,
    // The one new note or diagram approval creates.
    created,
    // The recorded note's text unchanged: it is renamed or moved, not written.
    kept,
    // The recorded note's whole text going: approval moves the file to the Trash.
    trashed,
    // No text: approval changes folders, several notes, mail, or a note made from the day it runs.
    nothing,
};

// One call of a changing tool, made on a fresh copy of the named fixture. The arguments are the
// text of a JSON object, parsed when the test runs.
struct PreviewCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    const char *fixture;
    const char *tool;
    const char *arguments;
    Shown shown;

    // GoogleTest finds this by argument-dependent lookup and names a failing row by its tool and
    // arguments; without it the row would be printed as raw bytes.
    friend void PrintTo(const PreviewCase &row, std::ostream *out) { *out << row.tool << ' ' << row.arguments; }
};

class ProposalPreview : public ::testing::TestWithParam<PreviewCase>
{
};

// Proposals hold their texts as QString and files are read as bytes, so file contents are decoded
// before the two are compared.
QString text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

} // namespace

// Runs each row in three steps: the tool is called and must only leave a proposal, the files are
// listed, then the proposal is applied and the files are listed again. The expected kind of text
// decides which of the two listings, and which path in it, the proposal is held against.
TEST_P(ProposalPreview, IsWhatApprovalWrites)
{
    const PreviewCase &row = GetParam();
    test::TempFolder temp;
    // At this level the changes in the table wait instead of being written at once, which is what
    // gives the test a proposal to read.
    const test::VaultRun run(temp, QStringLiteral("run"), QString::fromUtf8(row.fixture), ApprovalLevel::always);
    const test::CallReply waiting = run.call(QString::fromUtf8(row.tool), QJsonDocument::fromJson(row.arguments).object());
    ASSERT_FALSE(waiting.isError) << waiting.text.toStdString();
    // A change carried out at once would be no error either, so the reply must also say that it
    // waits.
    ASSERT_TRUE(waiting.text.contains(QStringLiteral("waiting_for_approval"))) << waiting.text.toStdString();
    // The queue is read back from the support folder, through a store of the test's own. One call
    // must leave exactly one proposal, and front() below needs it to be there.
    const std::vector<Proposal> queue = ProposalStore(run.support).all();
    ASSERT_EQ(queue.size(), 1u);
    const Proposal proposal = queue.front();

    // Listed after the call and before the approval, so every difference between the two listings
    // comes from applying the proposal.
    const QMap<QString, QByteArray> before = run.files();
    MCPServer(run.support).apply(proposal);
    const QMap<QString, QByteArray> after = run.files();
    // Paths that exist only after approval, leaving out what lies under .zelk/. A renamed or moved
    // note counts as made, since its new path was not there before; a note written in place does
    // not, since its path was.
    QStringList made;
    for (auto file = after.cbegin(); file != after.cend(); ++file)
        if (!before.contains(file.key()) && !file.key().startsWith(QStringLiteral(".zelk/")))
            made.append(file.key());

    switch (row.shown) {
    // Only the recorded note is compared. Approval may make other files as well, such as the
    // calendar block of a timed task, so the number of new files is not checked here.
    case Shown::written:
        ASSERT_TRUE(proposal.notePath);
        ASSERT_TRUE(proposal.after);
        ASSERT_TRUE(after.contains(*proposal.notePath));
        EXPECT_EQ(*proposal.after, text(after.value(*proposal.notePath)));
        // A before text must be there exactly when the file was: a list made for the task has
        // none, and a list that already existed must show what it held.
        EXPECT_EQ(proposal.before.has_value(), before.contains(*proposal.notePath));
        break;
    // The file is found by comparing the listings and not through the proposal's path, so this
    // also holds for a proposal that records no path. Having exactly one new file leaves no doubt
    // about which one the text belongs to.
    case Shown::created:
        ASSERT_EQ(made.size(), 1) << made.join(u' ').toStdString();
        ASSERT_TRUE(proposal.after);
        EXPECT_EQ(*proposal.after, text(after.value(made.front())));
        EXPECT_FALSE(proposal.before);
        break;
    // When Idea is renamed to Seeds, the new path is the one entry in made, and its contents must
    // equal the text recorded before the change. A rename that also touched the text would fail
    // here.
    case Shown::kept:
        ASSERT_EQ(made.size(), 1) << made.join(u' ').toStdString();
        ASSERT_TRUE(proposal.before);
        EXPECT_EQ(proposal.after, proposal.before);
        EXPECT_EQ(*proposal.after, text(after.value(made.front())));
        break;
    // The before text is compared with the first listing, since the file is gone from its path in
    // the second. A missing after text is what makes the whole note show as removed.
    case Shown::trashed:
        ASSERT_TRUE(proposal.notePath);
        EXPECT_EQ(proposal.before, text(before.value(*proposal.notePath)));
        EXPECT_FALSE(proposal.after);
        EXPECT_FALSE(after.contains(*proposal.notePath));
        break;
    // With neither text recorded the diff has no lines, so the card can't claim to show a change
    // that in truth spans several files or none.
    case Shown::nothing:
        EXPECT_FALSE(proposal.before);
        EXPECT_FALSE(proposal.after);
        EXPECT_TRUE(proposal.diff().empty());
        break;
    }
}

// Each row has a vault of its own, so rows can't affect one another and their order is free. They
// do lean on the fixtures: "planning" must hold the tasks and the diagram named, "vault" the
// notes, projects and folders. A task is named by its note's path and a number, as in
// Projects/Site/Tasks.md#5, so editing that list in the fixture can break these rows. Where new
// ids are made, a row passes only if approval writes the very ids the proposal showed, so they
// must be settled before the approval.
INSTANTIATE_TEST_SUITE_P(
    EachChangingTool, ProposalPreview,
    ::testing::Values(
        // Task lines, in a list note that exists, in one made for the task, with a calendar block
        // made for a timed task, and a description note made beside the task.
        PreviewCase{"add_task", "planning", "add_task",
                    R"({"text": "Call Ana", "priority": "high", "duration_minutes": 45, "due": "2025-04-01", "folder": "Areas/Home"})",
                    Shown::written},
        PreviewCase{"add_timed_task", "planning", "add_task",
                    R"({"text": "Call Ana #at/10:00", "due": "2025-04-01", "folder": "Projects/Site"})", Shown::written},
        PreviewCase{"add_task_to_a_new_list", "planning", "add_task", R"({"text": "Sort the mail"})", Shown::written},
        PreviewCase{"update_task", "planning", "update_task",
                    R"({"task": "Projects/Site/Tasks.md#5", "status": "done", "due": "", "priority": "low", "text": "Write all the copy"})",
                    Shown::written},
        PreviewCase{"update_task_timing_it", "planning", "update_task",
                    R"({"task": "Projects/Site/Tasks.md#8", "start": "08:00", "reminder": "07:45"})", Shown::written},
        PreviewCase{"add_task_note", "planning", "add_task_note", R"({"task": "Projects/Site/Tasks.md#8"})", Shown::written},
        PreviewCase{"remove_task", "planning", "remove_task", R"({"task": "Projects/Site/Tasks.md#6"})", Shown::written},
        // Diagrams: new nodes, connections and drawings get new ids.
        PreviewCase{"create_diagram", "planning", "create_diagram",
                    R"({"title": "Launch", "add_nodes": [{"id": "x", "text": "One"}, {"id": "y", "text": "Two"}, {"text": "Three"}], "add_edges": [{"from": "x", "to": "y"}]})",
                    Shown::created},
        PreviewCase{"update_diagram", "planning", "update_diagram",
                    R"({"diagram": "Rooms", "add_nodes": [{"id": "h", "text": "Hall"}, {"text": "Porch"}], "add_edges": [{"from": "k", "to": "h"}], "add_strokes": [{"points": [[0, 0], [10, 10]]}]})",
                    Shown::written},
        PreviewCase{"rename_diagram", "planning", "rename_diagram", R"({"diagram": "Rooms", "title": "Floors"})", Shown::kept},
        PreviewCase{"trash_diagram", "planning", "trash_diagram", R"({"diagram": "Areas/Home/Rooms.canvas"})", Shown::trashed},
        // Notes, with their front matter.
        PreviewCase{"create_note", "vault", "create_note", R"({"title": "Fresh", "body": "Body\n", "tags": ["new", "web"]})",
                    Shown::created},
        PreviewCase{"append_to_note", "vault", "append_to_note", R"({"note": "Idea", "text": "More"})", Shown::written},
        PreviewCase{"update_note", "vault", "update_note", R"({"note": "Projects/Website/Plan.md", "tags": ["site"]})",
                    Shown::written},
        PreviewCase{"rename_note", "vault", "rename_note", R"({"note": "Idea", "title": "Seeds"})", Shown::kept},
        PreviewCase{"move_note", "vault", "move_note", R"({"note": "Root", "folder": "Archive"})", Shown::kept},
        PreviewCase{"trash_note", "vault", "trash_note", R"({"note": "Root"})", Shown::trashed},
        PreviewCase{"update_project_context", "vault", "update_project_context",
                    R"({"project": "Website", "text": "## Goal\n\nShip it.\n"})", Shown::written},
        PreviewCase{"first_project_context", "vault", "update_project_context",
                    R"({"project": "Projects/Empty", "text": "## Goal\n\nStart.\n"})", Shown::created},
        PreviewCase{"add_source", "vault", "add_source", R"({"title": "Talk", "text": "What was said."})", Shown::created},
        PreviewCase{"add_email", "vault", "add_email",
                    R"({"id": "<lunch@example.org>", "subject": "Lunch", "sender": "Ana", "date": "2026-03-01", "snippet": "Can we meet on Friday?", "link": "https://mail.example.org/1"})",
                    Shown::created},
        // Folders, tags and the daily note.
        PreviewCase{"create_collection", "vault", "create_collection", R"({"name": "Garden", "kind": "topic"})", Shown::nothing},
        PreviewCase{"create_folder", "vault", "create_folder", R"({"name": "Drafts", "parent": "Projects/Website"})",
                    Shown::nothing},
        PreviewCase{"rename_folder", "vault", "rename_folder", R"({"folder": "Projects/Website", "name": "Site"})",
                    Shown::nothing},
        PreviewCase{"move_folder", "vault", "move_folder", R"({"folder": "Projects/Website", "parent": "Archive"})",
                    Shown::nothing},
        PreviewCase{"trash_folder", "vault", "trash_folder", R"({"folder": "Areas/Health"})", Shown::nothing},
        PreviewCase{"rename_tag", "vault", "rename_tag", R"({"tag": "web", "to": "site"})", Shown::nothing},
        PreviewCase{"open_daily_note", "vault", "open_daily_note", R"({})", Shown::nothing}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// One call that must be refused on a fresh copy of the fixture.
struct RefusalCase
{
    const char *name;
    const char *fixture;
    const char *tool;
    const char *arguments;
    // The whole reply expected, compared for equality, so rewording a tool's message means
    // changing its rows here.
    const char *refusal;

    friend void PrintTo(const RefusalCase &row, std::ostream *out) { *out << row.tool << ' ' << row.arguments; }
};

// The rows are registered as EachChangingTool/RefusedProposal, so the plain tests further down can
// use the same suite name; they take no row and must not call GetParam().
class RefusedProposal : public ::testing::TestWithParam<RefusalCase>
{
};

} // namespace

// A change the tool would refuse is refused as it is asked for, with the tool's own text, and
// nothing waits.
TEST_P(RefusedProposal, WaitsForNothing)
{
    const RefusalCase &row = GetParam();
    test::TempFolder temp;
    // The same level as in the preview test, where a valid change would wait. An empty queue
    // afterwards therefore shows that the refusal came before a proposal was stored.
    const test::VaultRun run(temp, QStringLiteral("run"), QString::fromUtf8(row.fixture), ApprovalLevel::always);
    const test::CallReply reply = run.call(QString::fromUtf8(row.tool), QJsonDocument::fromJson(row.arguments).object());
    EXPECT_TRUE(reply.isError) << reply.text.toStdString();
    EXPECT_EQ(reply.text, QString::fromUtf8(row.refusal));
    EXPECT_TRUE(ProposalStore(run.support).all().empty());
    EXPECT_TRUE(run.entries().empty());
    // A second vault, made from the same fixture under another name and never called, serves as
    // the untouched copy. Nothing is filtered out, so a file added, lost or altered by the refused
    // call fails the test, under .zelk/ as well.
    EXPECT_EQ(run.files(), test::VaultRun(temp, QStringLiteral("pristine"), QString::fromUtf8(row.fixture), ApprovalLevel::always).files());
}

// The rows cover missing arguments, badly written ones, and targets that are absent or can't be
// changed. Values are matched strictly: "Done" is not the status done, "9:30" lacks the leading
// zero of HH:MM, and the id "<>" counts as none because nothing stands between its brackets.
// Messages about an unknown note, diagram or email repeat the name or id asked for, while those
// about folders and tasks are fixed texts. The number 40 must stay one that no task in the
// fixture's list has.
INSTANTIATE_TEST_SUITE_P(
    EachChangingTool, RefusedProposal,
    ::testing::Values(
        RefusalCase{"add_task_without_text", "planning", "add_task", R"({"due": "2025-04-01"})", "The task's text is required."},
        RefusalCase{"add_task_to_no_folder", "planning", "add_task", R"({"text": "Call Ana", "folder": "Nowhere"})",
                    "That folder doesn't exist. Use list_folders to see the options."},
        RefusalCase{"update_task_status", "planning", "update_task", R"({"task": "Projects/Site/Tasks.md#5", "status": "Done"})",
                    "Status must be todo, doing or done."},
        RefusalCase{"update_task_start", "planning", "update_task", R"({"task": "Projects/Site/Tasks.md#5", "start": "9:30"})",
                    "Start times must be written as HH:MM."},
        RefusalCase{"add_task_note_twice", "planning", "add_task_note", R"({"task": "Projects/Site/Tasks.md#10"})",
                    "This task already has a note."},
        RefusalCase{"create_diagram_loop", "planning", "create_diagram",
                    R"({"title": "Loop", "add_nodes": [{"id": "x"}], "add_edges": [{"from": "x", "to": "x"}]})",
                    "A node can't connect to itself."},
        RefusalCase{"create_note_in_no_folder", "vault", "create_note", R"({"title": "Fresh", "folder": "Nowhere"})",
                    "That folder doesn't exist. Use list_folders to see the options."},
        RefusalCase{"update_project_context_without_text", "vault", "update_project_context", R"({"project": "Website"})",
                    "The context text is required."},
        RefusalCase{"add_source_without_text", "vault", "add_source", R"({"title": "Talk"})", "The source text is required."},
        RefusalCase{"add_email_without_id", "vault", "add_email", R"({"id": "<>", "subject": "Lunch"})",
                    "The email's id is required."},
        RefusalCase{"draft_email_without_account", "vault", "draft_email", R"({"to": "ana@example.org", "body": "Hello"})",
                    "No email account is connected in Zelk."},
        // What the change is about is not there: approving could only fail.
        RefusalCase{"update_no_note", "vault", "update_note", R"({"note": "Nowhere", "body": "New"})",
                    "No note matches \"Nowhere\"."},
        RefusalCase{"append_to_no_note", "vault", "append_to_note", R"({"note": "Nowhere", "text": "More"})",
                    "No note matches \"Nowhere\"."},
        RefusalCase{"update_no_task", "planning", "update_task", R"({"task": "Projects/Site/Tasks.md#40", "status": "done"})",
                    "No task has that id. Use list_tasks to get a fresh one."},
        RefusalCase{"remove_no_task", "planning", "remove_task", R"({"task": "Projects/Site/Tasks.md#40"})",
                    "No task has that id. Use list_tasks to get a fresh one."},
        RefusalCase{"move_no_folder", "vault", "move_folder", R"({"folder": "Projects/Nowhere", "parent": "Archive"})",
                    "That folder doesn't exist. Use list_folders to see the options."},
        RefusalCase{"move_folder_to_no_parent", "vault", "move_folder", R"({"folder": "Projects/Website", "parent": "Nowhere"})",
                    "That folder doesn't exist. Use list_folders to see the options."},
        RefusalCase{"rename_no_folder", "vault", "rename_folder", R"({"folder": "Projects/Nowhere", "name": "Site"})",
                    "That folder doesn't exist. Use list_folders to see the options."},
        RefusalCase{"rename_folder_without_name", "vault", "rename_folder", R"({"folder": "Projects/Website"})",
                    "A new name is required."},
        RefusalCase{"update_no_diagram", "planning", "update_diagram", R"({"diagram": "Nowhere", "add_nodes": [{"text": "Hall"}]})",
                    "No diagram matches \"Nowhere\"."},
        RefusalCase{"rename_no_note", "vault", "rename_note", R"({"note": "Nowhere", "title": "Seeds"})",
                    "No note matches \"Nowhere\"."},
        RefusalCase{"rename_note_without_title", "vault", "rename_note", R"({"note": "Idea"})", "A new title is required."},
        RefusalCase{"move_no_note", "vault", "move_note", R"({"note": "Nowhere", "folder": "Archive"})",
                    "No note matches \"Nowhere\"."},
        RefusalCase{"move_note_to_no_folder", "vault", "move_note", R"({"note": "Root", "folder": "Nowhere"})",
                    "That folder doesn't exist. Use list_folders to see the options."},
        RefusalCase{"trash_no_note", "vault", "trash_note", R"({"note": "Nowhere"})", "No note matches \"Nowhere\"."},
        RefusalCase{"trash_no_folder", "vault", "trash_folder", R"({"folder": "Areas/Nowhere"})",
                    "That folder doesn't exist. Use list_folders to see the options."},
        RefusalCase{"trash_top_level_folder", "vault", "trash_folder", R"({"folder": "Areas"})",
                    "Areas is part of the vault's structure and can't be changed."},
        RefusalCase{"rename_no_diagram", "planning", "rename_diagram", R"({"diagram": "Nowhere", "title": "Floors"})",
                    "No diagram matches \"Nowhere\"."},
        RefusalCase{"rename_diagram_without_title", "planning", "rename_diagram", R"({"diagram": "Rooms"})",
                    "A new title is required."},
        RefusalCase{"trash_no_diagram", "planning", "trash_diagram", R"({"diagram": "Nowhere"})",
                    "No diagram matches \"Nowhere\"."},
        RefusalCase{"update_no_email", "vault", "update_email", R"({"id": "999", "read": true})",
                    "No email has the id \"999\". Use list_emails or search_emails."}),
    [](const auto &info) { return std::string(info.param.name); });

// A project's own note named Context is never written over: a context update is refused as
// it is asked for.
TEST(RefusedProposal, AUsersOwnContextNoteWaitsForNothing)
{
    test::TempFolder temp;
    const test::VaultRun run(temp, QStringLiteral("run"), QStringLiteral("vault"), ApprovalLevel::always);
    // The project in which the first_project_context row above has its context note created. Here
    // a file written by hand takes that place first, so the same tool must refuse.
    const QString own = run.vault + QStringLiteral("/Projects/Empty/Context.md");
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("My own notes on context.\n");
    // Closing flushes the text to disk, so the call that follows finds the complete note.
    file.close();
    const test::CallReply reply = run.call(QStringLiteral("update_project_context"),
                                           {{QStringLiteral("project"), QStringLiteral("Projects/Empty")},
                                            {QStringLiteral("text"), QStringLiteral("## Goal\n")}});
    EXPECT_TRUE(reply.isError);
    // The text also tells the caller how to go on, by renaming the note, so it is checked in full.
    EXPECT_EQ(reply.text, QStringLiteral("This project already has its own note named Context. Rename that note, then try again."));
    EXPECT_TRUE(ProposalStore(run.support).all().empty());
}

// A task no id names any more is refused as it is asked for, under every level that makes it
// wait, rather than leaving a card whose approval could only fail.
TEST(RefusedProposal, AnUnknownTaskIsRefusedAtOnce)
{
    // The vault is made inside the loop, so each level starts from an untouched fixture and an
    // empty queue.
    for (const ApprovalLevel level : {ApprovalLevel::always, ApprovalLevel::important}) {
        test::TempFolder temp;
        const test::VaultRun run(temp, QStringLiteral("run"), QStringLiteral("planning"), level);
        // The list exists but has no task 40, so the refusal comes from looking for the task and
        // not from a missing note.
        const test::CallReply reply = run.call(QStringLiteral("remove_task"), {{QStringLiteral("task"), QStringLiteral("Projects/Site/Tasks.md#40")}});
        EXPECT_TRUE(reply.isError) << reply.text.toStdString();
        EXPECT_EQ(reply.text, QStringLiteral("No task has that id. Use list_tasks to get a fresh one."));
        EXPECT_TRUE(ProposalStore(run.support).all().empty());
        EXPECT_TRUE(run.entries().empty());
    }
}

// A waiting draft shows the text the draft is saved with, a reply's quotation included; a
// change to a stored mail shows none.
TEST(MailProposals, ShowWhatApprovalSaves)
{
    test::TempFolder temp;
    const test::VaultRun run(temp, QStringLiteral("run"), QStringLiteral("vault"), ApprovalLevel::always);
    // The id returned is used twice: by the reply below and by the change to the mail at the end.
    // The body has two lines so that the quotation can be checked past its first line.
    const QString id = test::storeOneMail(run.support, QStringLiteral("Lunch"), QStringLiteral("Friday?\nOr Monday."));
    // A new mail that names its recipient, then a reply that gives only the mail it answers. The
    // order matters, since the check after the loop expects the reply to be the latest draft.
    const QList<QJsonObject> drafts{
        {{QStringLiteral("to"), QStringLiteral("ana@example.org")}, {QStringLiteral("body"), QStringLiteral("Hello\n")}},
        {{QStringLiteral("reply_to"), id}, {QStringLiteral("body"), QStringLiteral("Friday works.")}},
    };
    for (const QJsonObject &arguments : drafts) {
        const test::CallReply waiting = run.call(QStringLiteral("draft_email"), arguments);
        ASSERT_FALSE(waiting.isError) << waiting.text.toStdString();
        // The last entry is taken as the proposal of the call just made.
        const Proposal proposal = ProposalStore(run.support).all().back();
        // Checked before the approval, since the text is read through this optional once the draft
        // is saved.
        ASSERT_TRUE(proposal.after);
        MCPServer(run.support).apply(proposal);
        const QList<MailDraft> saved = MailStore(run.support).drafts();
        ASSERT_FALSE(saved.isEmpty());
        // This counts on drafts() listing the newest first: in the second pass two drafts are
        // saved, and the front one must be the reply for its body to match.
        EXPECT_EQ(*proposal.after, saved.front().body);
    }
    // The comparison in the loop would also hold if both texts lacked the quotation, so its
    // presence is checked by itself, on the second line of the mail answered.
    EXPECT_TRUE(MailStore(run.support).drafts().front().body.contains(QStringLiteral("> Or Monday.")));

    // Marking the mail as flagged writes no draft, so there is no text for the card to show.
    const test::CallReply waiting = run.call(QStringLiteral("update_email"), {{QStringLiteral("id"), id}, {QStringLiteral("flagged"), true}});
    ASSERT_FALSE(waiting.isError) << waiting.text.toStdString();
    const Proposal change = ProposalStore(run.support).all().back();
    // Makes sure the empty diff below belongs to this change and not to a draft's proposal.
    EXPECT_EQ(change.tool, QStringLiteral("update_email"));
    EXPECT_TRUE(change.diff().empty());
}

// The list a waiting task goes to is recorded: once the user changed it, approval refuses rather
// than write a note other than the one shown, and nothing is written.
TEST(TaskProposals, AListChangedSinceIsRefused)
{
    // Follows one proposal from the call, through an edit made by hand while it waits, to the
    // refused approval. The proposal is held in memory from before the edit, as the approval needs
    // the state of the list that was shown.
    test::TempFolder temp;
    const test::VaultRun run(temp, QStringLiteral("run"), QStringLiteral("planning"), ApprovalLevel::always);
    const test::CallReply waiting = run.call(QStringLiteral("add_task"), {{QStringLiteral("text"), QStringLiteral("Call Ana")},
                                                                          {QStringLiteral("folder"), QStringLiteral("Projects/Site")}});
    ASSERT_FALSE(waiting.isError) << waiting.text.toStdString();
    const Proposal proposal = ProposalStore(run.support).all().front();
    // The path is recorded although the call names only the folder, so approval knows which file
    // to compare with what was shown.
    EXPECT_EQ(proposal.notePath, QStringLiteral("Projects/Site/Tasks.md"));
    QFile list(run.vault + QStringLiteral("/Projects/Site/Tasks.md"));
    // Appending leaves the existing tasks as they were; one added line is already enough of a
    // change for the approval to be refused.
    ASSERT_TRUE(list.open(QIODevice::Append));
    list.write("- [ ] Added by hand\n");
    list.close();
    // Listed after the edit, so the last comparison expects the line added by hand to survive.
    const QMap<QString, QByteArray> edited = run.files();
    try {
        MCPServer(run.support).apply(proposal);
        // Reached only when apply throws nothing. The failure is recorded without leaving the
        // test, so the checks on the files and the queue still run.
        ADD_FAILURE() << "approved";
    } catch (const VaultError &error) {
        // Comparing the description keeps a VaultError raised for some other reason from passing
        // as this refusal.
        EXPECT_EQ(error.description(), QStringLiteral("This changed after the AI's action, so it can't be undone."));
    }
    // Covers the whole vault and not just the list, so a refusal that came after part of the
    // change was written would show.
    EXPECT_EQ(run.files(), edited);
    // A refused approval leaves the proposal in the queue; it is not dropped along with the failed
    // attempt.
    EXPECT_EQ(ProposalStore(run.support).all().size(), 1u);
}
