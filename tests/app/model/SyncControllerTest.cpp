// The sync controller against the real git: a bare repository on disk as the remote and a second
// clone as another machine; the automatic sync's passes on a clock the tests set; the moves into
// and out of iCloud Drive and the Documents folder inside the test program's own home.
#include "ActionsSupport.h"
#include "ModelFixture.h"
#include "model/AppModel.h"
#include "model/ReminderScheduler.h"
#include "services/ICloudDrive.h"
#include "support/FileMove.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// Runs whole syncs and moves through the model and then looks at both sides: the model's sync
// state and what git or the file system really holds. The fixture opens a vault called Notes and
// makes an empty remote; connectVault joins the two, and cloneElsewhere gives a second place to
// commit from. await turns the model's callback calls into blocking ones. The model reads its time
// from the fixture's clock, so a test moves that clock forward to make a sync due or to tell one
// sync's time from another's.
QString git(const QString &folder, const QStringList &arguments)
{
    return run(u"git"_s, QStringList{u"-C"_s, folder} + arguments).trimmed();
}

// Another machine's clone, committing under its own identity.
QString other(const QString &folder, const QStringList &arguments)
{
    // The identity is passed with the call, so commits work without a git configuration on the
    // machine. Options of this kind must stand before the git command, which is where git above
    // puts them.
    return git(folder, QStringList{u"-c"_s, u"user.name=Other"_s, u"-c"_s, u"user.email=other@example.com"_s} + arguments);
}

// The operation receives the callback and hands it to the model call under test. As everything
// waits for that callback, a call that never reports its end fails here, also when it had nothing
// to do.
template<typename Operation>
void await(Operation operation)
{
    bool ended = false;
    operation([&ended] { ended = true; });
    ASSERT_TRUE(waitFor([&] { return ended; }, 60000));
}

class SyncController : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // The folder's name matters: the moves keep it, so the vault turns up as Notes in iCloud
        // Drive or Documents.
        root = place.mkdir(u"Notes"_s);
        place.writeText(u"Notes/Inbox/First.md"_s, u"One line\n"_s);
        remote = place.file(u"remote.git"_s);
        // A bare repository has no files checked out, so it accepts pushes to its current branch.
        // Naming the branch keeps the result independent of git's configured default.
        run(u"git"_s, {u"init"_s, u"-q"_s, u"--bare"_s, u"-b"_s, u"main"_s, remote});
        // The function reads the member each time it is called, so setting the clock later is
        // enough to move the model's time.
        model.reminders()->setClock([this] { return clock; });
        openVault(model, root);
    }

    // These folders lie in the home that the program's tests share. A Notes folder left behind by
    // one test would be a taken name for the next, and an old .git in the Trash would spoil the
    // checks there.
    void TearDown() override
    {
        ModelTest::TearDown();
        QDir(QDir::homePath() + u"/Library"_s).removeRecursively();
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).removeRecursively();
        QDir(qEnvironmentVariable("XDG_DATA_HOME") + u"/Trash"_s).removeRecursively();
    }

    void connectVault()
    {
        await([&](auto done) { model.connectGitHub(remote, done); });
        // Prints the model's message on failure, since the cause lies in git's answer and not in
        // the flag.
        ASSERT_TRUE(model.sync().isConnected) << model.errorMessage().value_or(QString()).toStdString();
    }

    // Can be used once in a test, as the destination is always the same and git does not clone
    // into a folder that has content.
    QString cloneElsewhere()
    {
        const QString clone = place.file(u"elsewhere"_s);
        run(u"git"_s, {u"clone"_s, u"-q"_s, remote, clone});
        return clone;
    }

    TempFolder place;
    QString root;
    QString remote;
    // A fixed moment in UTC, so the results depend neither on the day nor on the machine's time
    // zone.
    QDateTime clock = QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
    // Declared last and so destroyed first, while the clock it reads and the folders it works in
    // still exist.
    AppModel model;
};

} // namespace

TEST_F(SyncController, ConnectingCommitsPushesAndTurnsSyncOn)
{
    connectVault();
    // The log is compared as a whole, so this also says that the remote received exactly one
    // commit.
    EXPECT_EQ(git(remote, {u"log"_s, u"--format=%s"_s}), u"Update 2 notes"_s);
    // This key is what turns sync on: it names the vault that is synced.
    EXPECT_EQ(userDefaults().value(u"syncVaultPath"_s).toString(), model.vault()->root());
    EXPECT_EQ(model.lastSync(), clock);
    EXPECT_EQ(model.sync().remote, remote);
    EXPECT_EQ(model.sync().pending, 0);
    EXPECT_FALSE(model.sync().isSyncing);
    EXPECT_FALSE(model.sync().problem);
    ASSERT_EQ(model.sync().history.size(), 1);
    EXPECT_EQ(model.sync().history.first().subject, u"Update 2 notes"_s);
}

TEST_F(SyncController, SyncNowBringsInAnotherMachinesNote)
{
    connectVault();
    const QString clone = cloneElsewhere();
    QFile file(clone + u"/Inbox/From elsewhere.md"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Written on the laptop\n");
    // The file has to be closed before git adds it, or its text might still be in the buffer.
    file.close();
    other(clone, {u"add"_s, u"-A"_s});
    other(clone, {u"commit"_s, u"-qm"_s, u"Laptop"_s});
    // Pushing HEAD sends the current branch without naming it.
    other(clone, {u"push"_s, u"-q"_s, u"origin"_s, u"HEAD"_s});

    // An hour later than the connecting sync, so lastSync below can only be the time of this one.
    clock = clock.addSecs(3600);
    await([&](auto done) { model.syncNow(done); });
    EXPECT_FALSE(model.sync().problem);
    EXPECT_TRUE(QFileInfo::exists(root + u"/Inbox/From elsewhere.md"_s));
    EXPECT_EQ(model.lastSync(), clock);
    // The rescan after the pull shows the note.
    EXPECT_TRUE(waitFor([&] { return model.note(u"Inbox/From elsewhere.md"_s).has_value(); }));
}

TEST_F(SyncController, AConflictIsTheProblemAndKeepsTheLastSync)
{
    connectVault();
    const QDateTime connected = clock;
    const QString clone = cloneElsewhere();
    // First.md has one line, and both sides replace it, so git cannot merge the two versions by
    // itself.
    QFile theirs(clone + u"/Inbox/First.md"_s);
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("Their line\n");
    theirs.close();
    other(clone, {u"commit"_s, u"-qam"_s, u"Theirs"_s});
    other(clone, {u"push"_s, u"-q"_s, u"origin"_s, u"HEAD"_s});
    place.writeText(u"Notes/Inbox/First.md"_s, u"My line\n"_s);

    clock = clock.addSecs(600);
    await([&](auto done) { model.syncNow(done); });
    // A conflict belongs to the sync state and is kept there; the general error message stays
    // empty.
    EXPECT_EQ(model.sync().problem, u"The same notes changed in two places. Nothing was lost, but this needs fixing in Git."_s);
    // The clock has moved on by ten minutes, so the old time shows that the failed sync was not
    // recorded as one.
    EXPECT_EQ(model.lastSync(), connected);
    EXPECT_FALSE(model.sync().isSyncing);
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(SyncController, AnUnsafeAddressIsANoticeAndNothingIsStored)
{
    // Plain http is refused before git is involved. A failure to connect is a notice, not a sync
    // problem, as there is no sync yet.
    await([&](auto done) { model.connectGitHub(u"http://example.com/me/notes.git"_s, done); });
    EXPECT_EQ(model.errorMessage(), u"Use an https or SSH address, without a password or token in it."_s);
    EXPECT_FALSE(userDefaults().contains(u"syncVaultPath"_s));
    EXPECT_FALSE(userDefaults().contains(u"lastSyncDate"_s));
    EXPECT_FALSE(model.sync().isConnected);
    EXPECT_FALSE(model.sync().isSyncing);
}

TEST_F(SyncController, AfterStopSyncNowDoesNothingAndTheRepositoryStays)
{
    connectVault();
    await([&](auto done) { model.stopSync(done); });
    EXPECT_FALSE(userDefaults().contains(u"syncVaultPath"_s));
    EXPECT_FALSE(model.sync().isConnected);
    // Gives a sync something to send, so that nothing happening means sync is off and not that
    // there was nothing to do.
    place.writeText(u"Notes/Inbox/Second.md"_s, u"Two\n"_s);
    int changes = 0;
    // Connected after stopSync has ended, so its own signals are not counted. Not one may follow:
    // syncNow must not even pass through the syncing state.
    QObject::connect(&model, &AppModel::syncChanged, [&] { ++changes; });
    await([&](auto done) { model.syncNow(done); });
    EXPECT_EQ(changes, 0);
    // The one commit is the one made when connecting.
    EXPECT_EQ(git(remote, {u"rev-list"_s, u"--count"_s, u"HEAD"_s}), u"1"_s);
    EXPECT_TRUE(QFileInfo::exists(root + u"/.git"_s));
}

// A slash at the end names the same folder, but the comparison is between texts, so sync counts as
// off. Whoever writes this key has to store the root exactly as the vault gives it.
TEST_F(SyncController, TheStoredPathCountsOnlyAsTheSameText)
{
    connectVault();
    userDefaults().setValue(u"syncVaultPath"_s, QString(model.vault()->root() + u'/'));
    EXPECT_FALSE(model.isSyncEnabled());
    await([&](auto done) { model.refreshSync(done); });
    EXPECT_FALSE(model.sync().isConnected);
}

TEST_F(SyncController, StoredValuesAreReadStrictly)
{
    QSettings settings = userDefaults();
    // A readable date, but stored as text; a last sync is accepted only as a stored date and time.
    settings.setValue(u"lastSyncDate"_s, u"2026-03-02T09:00:00Z"_s);
    EXPECT_FALSE(model.lastSync());
    // Text that is a whole number passes, while "30 " with its trailing space does not and gives
    // the default of 15.
    settings.setValue(u"autoSyncMinutes"_s, u"30"_s);
    EXPECT_EQ(model.autoSyncMinutes(), 30);
    settings.setValue(u"autoSyncMinutes"_s, u"30 "_s);
    EXPECT_EQ(model.autoSyncMinutes(), 15);
    const int revision = model.autoSyncRevision();
    // Zero is a value of its own, meaning no automatic sync, and must not be mistaken for a
    // missing one.
    model.setAutoSyncMinutes(0);
    EXPECT_EQ(model.autoSyncMinutes(), 0);
    EXPECT_EQ(model.autoSyncRevision(), revision + 1);
}

// The automatic sync's table: the interval stored, what is pending, when it last synced.
struct PassCase
{
    const char *name;
    // A variant, because the table also stores text under this key. Left empty, the key is not
    // written at all.
    std::optional<QVariant> minutes;
    int pending;
    // How long before the clock's time the last sync lies; left empty, there has been none.
    std::optional<int> secondsAgo;
    bool syncs;
};

// Lets a failed case be reported by its name; without it the test library would print the
// structure's raw bytes.
void PrintTo(const PassCase &row, std::ostream *out) { *out << row.name; }

class SyncControllerLoop : public SyncController, public ::testing::WithParamInterface<PassCase> {};

TEST_P(SyncControllerLoop, SyncsOnlyWhenDueWithSomethingPending)
{
    connectVault();
    QSettings settings = userDefaults();
    if (GetParam().minutes)
        settings.setValue(u"autoSyncMinutes"_s, *GetParam().minutes);
    // Connecting has just stored the current time as the last sync, so it has to be replaced or
    // removed, or no case would start from its own value.
    if (GetParam().secondsAgo)
        settings.setValue(u"lastSyncDate"_s, clock.addSecs(-*GetParam().secondsAgo));
    else
        settings.remove(u"lastSyncDate"_s);
    // Each new file is one pending change. With 0 nothing is written, and the vault is as the
    // connecting sync left it.
    for (int i = 0; i < GetParam().pending; ++i)
        place.writeText(u"Notes/Inbox/New %1.md"_s.arg(i), u"New\n"_s);
    await([&](auto done) { model.autoSyncPass(done); });
    // Connecting made the first commit, so a pass that syncs brings the remote to two, with
    // however many notes in it.
    EXPECT_EQ(git(remote, {u"rev-list"_s, u"--count"_s, u"HEAD"_s}), GetParam().syncs ? u"2"_s : u"1"_s);
    // The clock has not moved since connecting. The stored time is earlier or missing, so the two
    // agree only if this pass synced.
    EXPECT_EQ(model.lastSync() == clock, GetParam().syncs);
}

std::vector<PassCase> passCases()
{
    struct Interval
    {
        const char *name;
        std::optional<QVariant> value;
        // The interval expected to apply, next to the value as stored: an absent key and
        // unreadable text both give 15.
        int minutes;
    };
    const Interval intervals[] = {{"absent", std::nullopt, 15}, {"zero", QVariant(0), 0}, {"hour", QVariant(60), 60},
                                  {"text", QVariant(u"abc"_s), 15}};
    struct Last
    {
        const char *name;
        std::optional<int> secondsAgo;
    };
    // The two numbers lie on either side of an hour. With an interval of 60 minutes 3599 seconds
    // are too few and 3600 are enough; with 15 minutes, which is 900 seconds, both are due.
    const Last lasts[] = {{"never", std::nullopt}, {"justUnderAnHour", 3599}, {"anHour", 3600}};
    // The cases hold pointers to these texts and are used long after this function has returned,
    // so the texts have to outlive it.
    static std::vector<std::string> names;
    std::vector<PassCase> cases;
    // Four intervals, two pending counts and three last syncs make 24 names. Room for them is made
    // in advance because growing the vector would move the strings and leave the pointers behind;
    // a larger table needs a larger number here.
    names.reserve(24);
    for (const Interval &interval : intervals)
        for (const int pending : {0, 3})
            for (const Last &last : lasts) {
                names.push_back(std::string(interval.name) + "_pending" + std::to_string(pending) + "_" + last.name);
                // Worked out apart from the model. For "hour" and "justUnderAnHour" 3599 is less
                // than 3600, so it is not due; "zero" never is; without a last sync any interval
                // above zero is due at once.
                const bool due = interval.minutes > 0 && (!last.secondsAgo || *last.secondsAgo >= interval.minutes * 60);
                cases.push_back({names.back().c_str(), interval.value, pending, last.secondsAgo, due && pending > 0});
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, SyncControllerLoop, ::testing::ValuesIn(passCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SyncController, AFailingSyncIsTriedAgainOnEveryPass)
{
    connectVault();
    // With the remote gone, the push cannot succeed.
    QDir(remote).removeRecursively();
    int attempts = 0;
    bool wasSyncing = false;
    QObject::connect(&model, &AppModel::syncChanged, [&] {
        // One sync may announce several changes, so what is counted is the step from not syncing
        // to syncing.
        if (model.sync().isSyncing && !wasSyncing)
            ++attempts;
        wasSyncing = model.sync().isSyncing;
    });
    const QDateTime connected = clock;
    for (int pass = 1; pass <= 2; ++pass) {
        // The failed sync committed what was there: each pass finds a new change.
        place.writeText(u"Notes/Inbox/New %1.md"_s.arg(pass), u"New\n"_s);
        // Past the default 15 minutes, so the pass is due.
        clock = clock.addSecs(3600);
        await([&](auto done) { model.autoSyncPass(done); });
        EXPECT_EQ(attempts, pass);
        EXPECT_TRUE(model.sync().problem);
    }
    // Two failures leave the last success in place, which is also what keeps the next pass due.
    EXPECT_EQ(model.lastSync(), connected);
}

TEST_F(SyncController, TurningICloudOffMovesTheVaultIntoDocumentsAndShowsSync)
{
    const QString cloud = ICloudDrive::directory();
    FileMove::makeFolders(cloud);
    const QString inCloud = cloud + u"/Notes"_s;
    // Puts the vault in iCloud Drive without the model's part in it, and then opens it there, so
    // that the move back out is the only one being tested.
    FileMove::withoutReplacing(root, inCloud);
    openVault(model, inCloud);
    await([&](auto done) { model.turnOffICloud(done); });
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Makes sure that the move stayed within the test's own home.
    EXPECT_EQ(documents, QDir::homePath() + u"/Documents"_s);
    ASSERT_TRUE(model.vault());
    EXPECT_EQ(model.vault()->root(), documents + u"/Notes"_s);
    EXPECT_TRUE(QFileInfo::exists(documents + u"/Notes/Inbox/First.md"_s));
    EXPECT_EQ(model.route(), Route(Route::sync));
}

TEST_F(SyncController, TurningICloudOnMovesTheVaultThereAndShowsToday)
{
    FileMove::makeFolders(ICloudDrive::directory());
    // Starts on the sync page, so that ending on today is a change made by the call.
    model.setRoute(Route::sync);
    await([&](auto done) { model.turnOnICloud(done); });
    ASSERT_TRUE(model.vault());
    EXPECT_EQ(model.vault()->root(), ICloudDrive::directory() + u"/Notes"_s);
    EXPECT_TRUE(ICloudDrive::contains(model.vault()->root()));
    EXPECT_EQ(model.route(), Route(Route::today));
}

TEST_F(SyncController, ATakenNameIsANoticeAndTheVaultStays)
{
    // An empty folder is enough to take the name. The move must neither merge into it nor pick
    // another name.
    FileMove::makeFolders(ICloudDrive::directory() + u"/Notes"_s);
    await([&](auto done) { model.turnOnICloud(done); });
    EXPECT_TRUE(model.errorMessage());
    EXPECT_EQ(model.vault()->root(), root);
    EXPECT_TRUE(QFileInfo::exists(root + u"/Inbox/First.md"_s));
}

TEST_F(SyncController, SwitchingPutsGitInTheTrashAndTheVaultInICloud)
{
    connectVault();
    FileMove::makeFolders(ICloudDrive::directory());
    await([&](auto done) { model.switchToICloud(done); });
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(userDefaults().contains(u"syncVaultPath"_s));
    // The Trash keeps the folder itself under files and a record of where it came from under info,
    // so both have to be there for it to be restorable.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + u"/Trash"_s;
    EXPECT_TRUE(QFileInfo(trash + u"/files/.git"_s).isDir());
    EXPECT_TRUE(QFileInfo::exists(trash + u"/info/.git.trashinfo"_s));
    ASSERT_TRUE(model.vault());
    EXPECT_EQ(model.vault()->root(), ICloudDrive::directory() + u"/Notes"_s);
    // The vault must arrive without its history, as sync through git has ended.
    EXPECT_FALSE(QFileInfo::exists(model.vault()->root() + u"/.git"_s));
}

// A move that fails after the check passed: here iCloud Drive lies on another file system and
// the vault holds a FIFO, which the copy there refuses. Git's history stays with the vault, which
// stays where it was.
TEST_F(SyncController, ASwitchWhoseMoveFailsKeepsTheHistory)
{
    QTemporaryDir other(u"/dev/shm/zelk-cloud-XXXXXX"_s);
    ASSERT_TRUE(other.isValid());
    struct stat there {}, here {};
    ASSERT_EQ(::stat(QFile::encodeName(other.path()).constData(), &there), 0);
    ASSERT_EQ(::stat(QFile::encodeName(root).constData(), &here), 0);
    // Within one file system a move is a plain rename, which would carry the FIFO along and not
    // fail, so there would be nothing to test.
    if (there.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system for iCloud Drive";
    connectVault();
    const QString cloud = ICloudDrive::directory();
    // Only the parent is made, because the link below needs the name itself to be free.
    FileMove::makeFolders(QFileInfo(cloud).path());
    ASSERT_TRUE(QFile::link(other.path(), cloud));
    // Added after connecting, so it plays no part in the first commit.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + u"/listener"_s).constData(), 0600), 0);
    // Kept for comparison: a .git folder that merely exists might be a new one, but the same
    // commit means the same history.
    const QString head = git(root, {u"rev-parse"_s, u"HEAD"_s});

    await([&](auto done) { model.switchToICloud(done); });
    EXPECT_TRUE(model.errorMessage());
    ASSERT_TRUE(model.vault());
    EXPECT_EQ(model.vault()->root(), root);
    EXPECT_TRUE(QFileInfo(root + u"/.git"_s).isDir());
    EXPECT_EQ(git(root, {u"rev-parse"_s, u"HEAD"_s}), head);
    // The failed copy must have cleaned up what it had already written.
    EXPECT_TRUE(QDir(other.path()).isEmpty());
    // The move therefore has to come before the Trash; in the other order the history would
    // already be gone when the move failed.
    EXPECT_FALSE(QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") + u"/Trash/files/.git"_s));
}

// The move went through, the history could not go to the Trash (a file stands where the Trash
// would be): the vault opens at its new place, history and all, and the failure shows.
TEST_F(SyncController, AHistoryTheTrashRefusesStaysWithTheMovedVault)
{
    connectVault();
    FileMove::makeFolders(ICloudDrive::directory());
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + u"/Trash"_s;
    // The folder may exist already, and a file cannot take its name until it is gone.
    QDir(trash).removeRecursively();
    FileMove::makeFolders(QFileInfo(trash).path());
    QFile standIn(trash);
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly)) << standIn.errorString().toStdString();
    standIn.close();
    await([&](auto done) { model.switchToICloud(done); });
    // Done before the checks, so that a failing ASSERT cannot leave it behind. TearDown would not
    // help, since it removes a folder there and not a file.
    QFile::remove(trash);
    EXPECT_TRUE(model.errorMessage());
    ASSERT_TRUE(model.vault());
    EXPECT_EQ(model.vault()->root(), ICloudDrive::directory() + u"/Notes"_s);
    EXPECT_TRUE(QFileInfo(model.vault()->root() + u"/.git"_s).isDir());
    // The vault was moved, not copied, so nothing remains at the old place even though the last
    // step failed.
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST_F(SyncController, ASwitchThatCannotMoveKeepsTheRepositoryAndSync)
{
    connectVault();
    // The taken name is found before anything is changed, so here, unlike after a move that went
    // through, sync itself also stays on.
    FileMove::makeFolders(ICloudDrive::directory() + u"/Notes"_s);
    await([&](auto done) { model.switchToICloud(done); });
    EXPECT_TRUE(model.errorMessage());
    EXPECT_TRUE(QFileInfo(root + u"/.git"_s).isDir());
    EXPECT_TRUE(model.isSyncEnabled());
    EXPECT_EQ(model.vault()->root(), root);
}
