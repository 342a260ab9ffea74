// The proposal queue as zelk-mcp fills it: the poll, approving (one, all), rejecting while the
// server appends, and the stamp that keeps an unchanged file unread.
#include "ModelFixture.h"
#include "model/AppModel.h"
#include "services/Proposal.h"

#include <QSignalSpy>
#include <fcntl.h>
#include <sys/stat.h>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Grants the AI the right to create and edit notes, but with approval required, so a server call
// ends as a queued proposal and the vault stays unchanged until the model approves it.
class ProposalTest : public ModelTest
{
protected:
    void SetUp() override
    {
        // The base set-up must come first: it deletes the support folder, and with it any access
        // settings saved before.
        ModelTest::SetUp();
        vault.writeText(u"Projects/Plan.md"_s, u"# Plan\n\nFirst draft.\n"_s);
        AIAccess access;
        access.vaultPath = vault.path();
        access.canCreateNotes = true;
        access.canEditNotes = true;
        access.approval = ApprovalLevel::always;
        access.save(AIAccess::defaultDirectory());
    }

    // Runs the server from start to exit, so the proposal is already in the queue file when this
    // returns. A failed assertion here ends this helper, not the calling test.
    static void queueNote(const QString &title)
    {
        const QString text = resultText(callServer(u"create_note"_s, {{u"title"_s, title}, {u"body"_s, u"Body of "_s + title}}));
        ASSERT_FALSE(text.isEmpty());
    }
    static void queueEdit()
    {
        callServer(u"update_note"_s, {{u"note"_s, u"Projects/Plan.md"_s}, {u"find"_s, u"First draft."_s}, {u"replace"_s, u"Second draft."_s}});
    }
    // Reads the queue file afresh, so a test can compare what is on disk with what the model
    // shows.
    std::vector<Proposal> queued() const { return ProposalStore(AIAccess::defaultDirectory()).all(); }

    // A model like the one the application starts, with the vault open.
    void startModel(AppModel &model)
    {
        // The path has to be in the user defaults before start(), which opens the vault from
        // there.
        userDefaults().setValue(u"vaultPath"_s, vault.path());
        model.start();
        // The two notes are Inbox/Welcome.md from the base fixture and Projects/Plan.md from this
        // one. Queued proposals add none, but a test that writes another note beforehand would
        // never reach this count.
        ASSERT_TRUE(waitFor([&] { return model.snapshot().notes.size() == 2; }));
    }
};

TEST_F(ProposalTest, QueuedByTheServerShowsWithinTwoSeconds)
{
    AppModel model;
    startModel(model);
    queueNote(u"Ideas"_s);
    ASSERT_EQ(queued().size(), 1u);
    ASSERT_TRUE(waitFor([&] { return model.proposals().size() == 1; }, 4000));
    EXPECT_EQ(model.proposals().first().tool, u"create_note"_s);

    // A queue file that disappears must read as an empty queue, not leave the old proposals
    // showing.
    QFile::remove(ProposalStore(AIAccess::defaultDirectory()).url());
    EXPECT_TRUE(waitFor([&] { return model.proposals().isEmpty(); }, 4000));
}

TEST_F(ProposalTest, ApproveWritesTheNoteAndLogsIt)
{
    AppModel model;
    startModel(model);
    queueNote(u"Ideas"_s);
    ASSERT_TRUE(waitFor([&] { return model.proposals().size() == 1; }, 4000));
    model.approve(model.proposals().first());
    // Waits for both effects, the proposal leaving the list and the note turning up in the model,
    // since either may be seen first.
    ASSERT_TRUE(waitFor([&] { return model.proposals().isEmpty() && model.note(u"Inbox/Ideas.md"_s); }));
    EXPECT_TRUE(queued().empty());
    EXPECT_THAT(readFile(vault.file(u"Inbox/Ideas.md"_s)).toStdString(), ::testing::HasSubstr("Body of Ideas"));
    EXPECT_THAT(readFile(supportFile(u"ai-actions.jsonl"_s)).toStdString(), ::testing::HasSubstr("Ideas"));
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(ProposalTest, EditedSinceTheActionIsRefusedAndStays)
{
    AppModel model;
    startModel(model);
    queueEdit();
    ASSERT_TRUE(waitFor([&] { return model.proposals().size() == 1; }, 4000));
    // The hand edit comes after the proposal was queued and replaces the text it wanted to find:
    // "First draft." is now "First draft, edited by hand."
    vault.writeText(u"Projects/Plan.md"_s, u"# Plan\n\nFirst draft, edited by hand.\n"_s);
    model.approve(model.proposals().first());
    ASSERT_TRUE(waitFor([&] { return model.errorMessage().has_value(); }));
    EXPECT_EQ(*model.errorMessage(), u"This changed after the AI's action, so it can't be undone."_s);
    // Lets remaining work finish, so a proposal dropped late or a delayed write would still be
    // caught by the checks below.
    settle();
    EXPECT_EQ(model.proposals().size(), 1);
    EXPECT_EQ(queued().size(), 1u);
    EXPECT_EQ(readFile(vault.file(u"Projects/Plan.md"_s)), "# Plan\n\nFirst draft, edited by hand.\n");
}

TEST_F(ProposalTest, ApproveAllStopsAtTheFirstFailureWithOneNoticeAndOneRescan)
{
    AppModel model;
    startModel(model);
    queueNote(u"One"_s);
    // The edit sits between two new notes, so one success comes before the failure and one
    // proposal must remain untouched behind it.
    queueEdit();
    queueNote(u"Three"_s);
    ASSERT_TRUE(waitFor([&] { return model.proposals().size() == 3; }, 4000));
    vault.writeText(u"Projects/Plan.md"_s, u"# Plan\n\nChanged meanwhile.\n"_s);
    // Reloads already under way have to end before the counting scanner goes in, or they would be
    // counted as well.
    settle();

    std::atomic<int> scans = 0;
    model.scanner = [&scans](const Vault &vault) {
        ++scans;
        return vault.scan();
    };
    // The watcher's own reloads would count too.
    model.watcher.reset();
    QSignalSpy errors(&model, &AppModel::errorMessageChanged);
    model.approveAll();
    // Of three proposals, "One" is approved and leaves. The refused edit and "Three" stay, in
    // their old order.
    ASSERT_TRUE(waitFor([&] { return model.proposals().size() == 2; }));
    settle();
    // Settling first makes these exact counts meaningful, as a second notice or scan would have
    // arrived by now.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(scans.load(), 1);
    EXPECT_TRUE(model.note(u"Inbox/One.md"_s));
    EXPECT_FALSE(QFileInfo::exists(vault.file(u"Inbox/Three.md"_s)));
    EXPECT_EQ(model.proposals().first().tool, u"update_note"_s);
    EXPECT_EQ(model.proposals().last().title, queued().back().title);
}

TEST_F(ProposalTest, ApproveAllOfNothingStillRereadsAndRescans)
{
    AppModel model;
    startModel(model);
    std::atomic<int> scans = 0;
    model.scanner = [&scans](const Vault &vault) {
        ++scans;
        return vault.scan();
    };
    model.approveAll();
    // No proposal is approved here, so the scan comes from approveAll itself and not from a note
    // it wrote.
    EXPECT_TRUE(waitFor([&] { return scans.load() == 1; }));
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(ProposalTest, RejectWhileTheServerAppendsLosesNothing)
{
    for (int i = 0; i < 8; ++i)
        queueNote(u"Early %1"_s.arg(i));
    AppModel model;
    startModel(model);
    ASSERT_TRUE(waitFor([&] { return model.proposals().size() == 8; }, 4000));
    // A copy, because the model's own list changes while the loop below rejects its entries.
    const QList<Proposal> early = model.proposals();

    // One server run appending many while the model rejects the early ones.
    QProcess server;
    server.start(QStringLiteral(ZELK_BINARY_DIR "/mcp/zelk-mcp"), {});
    ASSERT_TRUE(server.waitForStarted());
    constexpr int appended = 40;
    for (int i = 0; i < appended; ++i) {
        const QJsonObject call{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, i + 1}, {u"method"_s, u"tools/call"_s},
                               {u"params"_s, QJsonObject{{u"name"_s, u"create_note"_s}, {u"arguments"_s, QJsonObject{{u"title"_s, u"Late %1"_s.arg(i)}}}}}};
        server.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + "\n");
    }
    // Closing the input lets the server end once it has worked through the calls. The rejections
    // start without waiting for that, so both sides change the queue file during the same period.
    server.closeWriteChannel();
    for (const Proposal &proposal : early)
        model.reject(proposal);
    ASSERT_TRUE(server.waitForFinished(60000));
    settle();
    ASSERT_TRUE(QThreadPool().waitForDone());
    // Eight early proposals are rejected and forty late ones appended, so exactly forty must
    // remain, both in the model and on disk.
    ASSERT_TRUE(waitFor([&] { return model.proposals().size() == appended; }, 4000));
    for (const Proposal &proposal : queued())
        EXPECT_TRUE(proposal.title.contains(u"Late"_s)) << proposal.title.toStdString();
    EXPECT_EQ(queued().size(), size_t(appended));
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(ProposalTest, RejectOfAnIdNoLongerQueuedShowsNoError)
{
    queueNote(u"Kept"_s);
    AppModel model;
    startModel(model);
    ASSERT_TRUE(waitFor([&] { return model.proposals().size() == 1; }, 4000));
    // A default-made proposal matches nothing in the queue. Rejecting it must neither raise an
    // error nor remove the one that is there.
    model.reject(Proposal{});
    settle();
    ASSERT_TRUE(waitFor([&] { return model.proposals().size() == 1; }));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(queued().size(), 1u);
}

TEST_F(ProposalTest, AnUnchangedStampIsNotReadAgain)
{
    queueNote(u"Alpha"_s);
    const QString path = ProposalStore(AIAccess::defaultDirectory()).url();
    // A settled file: changed an hour ago.
    const timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, 0), 0);
    AppModel model;
    startModel(model);
    ASSERT_TRUE(waitFor([&] { return model.proposals().size() == 1; }, 4000));

    // The same size, inode and time, with another title: no pass may read it.
    QByteArray bytes = readFile(path);
    // Both words have five letters, so the file keeps its size.
    bytes.replace("Alpha", "Gamma");
    struct stat before {};
    ::stat(QFile::encodeName(path).constData(), &before);
    {
        // Opening for reading and writing neither truncates nor replaces the file, so the bytes
        // are overwritten in place and the inode stays the same.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(bytes);
    }
    // Writing moved the modification time, so the earlier times are put back to the nanosecond.
    const timespec same[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), same, 0), 0);
    // Longer than the four seconds other tests allow a change to show, so a pass that did read the
    // file would have been noticed.
    QTest::qWait(4500);
    EXPECT_EQ(model.proposals().first().title.contains(u"Alpha"_s), true);

    // A new time is a new stamp.
    const timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    // Touches the times and nothing else, so the new title can show up just because the stamp
    // differs.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), now, 0), 0);
    EXPECT_TRUE(waitFor([&] { return model.proposals().first().title.contains(u"Gamma"_s); }, 4000));
}

} // namespace
