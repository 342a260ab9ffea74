// Start-up, opening and closing a vault, the vault's path for zelk-mcp, and reloads: the newest
// scan wins, scans of a closed or replaced vault are dropped, the watcher's reloads.
#include "ModelFixture.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "services/ThemePalette.h"

#include <QFile>
#include <QSignalSpy>
#include <condition_variable>
#include <mutex>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Follows a model from its first start to its reloads. The start-up cases write settings first and
// build the model afterwards, because start reads them; a value left empty in a case means its key
// is not written. Opening and closing a vault also rewrites ai-access.json a little later, so
// those checks poll the file. The reload tests replace the model's scanner with one from
// HeldScans, which blocks chosen scans on their own thread while the test changes files, starts
// newer scans or closes the vault.
struct StartRouteCase
{
    const char *name;
    std::optional<QString> startRoute;
    std::optional<QString> startScreen;
    Route expected;
};

class StartupRoute : public ModelTest, public ::testing::WithParamInterface<StartRouteCase> {};

TEST_P(StartupRoute, FirstRouteWithAnEmptyHistory)
{
    QSettings settings = userDefaults();
    if (GetParam().startRoute)
        settings.setValue(u"startRoute"_s, *GetParam().startRoute);
    if (GetParam().startScreen)
        settings.setValue(u"startScreen"_s, *GetParam().startScreen);
    // Writes the keys out before the model is built and reads them.
    settings.sync();
    AppModel model;
    model.start();
    EXPECT_EQ(model.route(), GetParam().expected);
    // The first route is where the user begins, so there must be nothing to go back to.
    EXPECT_TRUE(model.history().isEmpty());
}

// A known startRoute wins, and an unknown one such as "nowhere" falls through to startScreen. The
// comparison minds case: "inbox" leads to the inbox, "Inbox" counts as unknown and gives today.
INSTANTIATE_TEST_SUITE_P(
    Startup, StartupRoute,
    ::testing::Values(StartRouteCase{"RouteBeatsScreen", u"settings"_s, u"inbox"_s, Route(Route::settings)},
                      StartRouteCase{"UnknownRouteLetsTheScreenDecide", u"nowhere"_s, u"inbox"_s, Route(Route::inbox)},
                      StartRouteCase{"Home", std::nullopt, u"home"_s, Route(Route::home)},
                      StartRouteCase{"OtherScreenIsToday", std::nullopt, u"Inbox"_s, Route(Route::today)},
                      StartRouteCase{"NeitherKey", std::nullopt, std::nullopt, Route(Route::today)}),
    [](const auto &info) { return std::string(info.param.name); });

class StartupTest : public ModelTest {};

TEST_F(StartupTest, RememberedVaultOpensAndIsScanned)
{
    userDefaults().setValue(u"vaultPath"_s, vault.path());
    AppModel model;
    model.start();
    ASSERT_TRUE(model.vault());
    EXPECT_EQ(model.vault()->root(), vault.path());
    // The vault is there as soon as start returns, its notes only when the scan has ended. The
    // fixture's vault holds one note.
    ASSERT_TRUE(waitFor([&] { return model.snapshot().notes.size() == 1; }));
    EXPECT_TRUE(model.watcher);
}

TEST_F(StartupTest, VanishedVaultOpensNothingAndKeepsTheKey)
{
    // A path inside the test vault that is never created.
    const QString gone = vault.file(u"gone"_s);
    userDefaults().setValue(u"vaultPath"_s, gone);
    AppModel model;
    model.start();
    EXPECT_FALSE(model.vault());
    EXPECT_FALSE(model.watcher);
    // Failing to open must not cost the user the remembered path.
    EXPECT_EQ(userDefaults().value(u"vaultPath"_s).toString(), gone);
}

TEST_F(StartupTest, SavedThemeBodyBecomesThePalette)
{
    // The colours are written as bare hexadecimal digits, so 112233 has to come out as the number
    // 0x112233.
    userDefaults().setValue(u"themeBody"_s, u"accent: 112233\naccentText: FFFFFF\naccentSoft: 334455\nsurface: 445566\n"_s);
    AppModel model;
    model.start();
    EXPECT_EQ(Theme::palette().accent, 0x112233u);
    EXPECT_EQ(Theme::palette().surface, 0x445566u);
    // The palette is shared by the whole program, so the standard one is put back for the tests
    // that follow.
    Theme::setPalette(ThemePalette::standard());
}

TEST_F(StartupTest, OpenNamesTheVaultForTheServerAndCloseTakesItBack)
{
    // The user's own permissions and a key this version does not know survive both writes.
    QDir().mkpath(AIAccess::defaultDirectory());
    QFile file(supportFile(u"ai-access.json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"approval":"trusted","canSearch":false,"laterKey":"kept"})");
    file.close();

    AppModel model;
    model.start();
    // Gives the model a route to leave: after open this one has to be the last entry in the
    // history.
    model.setRoute(Route::settings);
    model.open(vault.path());
    EXPECT_EQ(userDefaults().value(u"vaultPath"_s).toString(), vault.path());
    EXPECT_EQ(model.history().last(), Route(Route::settings));
    // The setting is stored by the time open returns; the permissions file is written later, so it
    // is polled.
    ASSERT_TRUE(waitFor([&] { return AIAccess::load(AIAccess::defaultDirectory()).vaultPath == vault.path(); }));
    // The server finds the vault through the path just written, which shows that the file works
    // for its reader too.
    EXPECT_THAT(resultText(callServer(u"list_notes"_s, {})).toStdString(), ::testing::HasSubstr("Welcome"));

    // Settings, snapshot and watcher are cleared before closeVault returns; the path in the
    // permissions file goes later.
    model.closeVault();
    EXPECT_FALSE(userDefaults().contains(u"vaultPath"_s));
    EXPECT_TRUE(model.snapshot().notes.isEmpty());
    EXPECT_FALSE(model.watcher);
    ASSERT_TRUE(waitFor([&] { return !AIAccess::load(AIAccess::defaultDirectory()).vaultPath; }));
    EXPECT_EQ(resultText(callServer(u"list_notes"_s, {})), u"No vault is open in Zelk."_s);

    // Read as plain JSON, so that the unknown key can be seen as well.
    const auto stored = QJsonDocument::fromJson(readFile(supportFile(u"ai-access.json"_s))).object();
    EXPECT_EQ(stored.value("laterKey"_L1).toString(), u"kept"_s);
    EXPECT_EQ(stored.value("approval"_L1).toString(), u"trusted"_s);
    // Compared as a JSON value, because toBool would give false for a missing key too.
    EXPECT_EQ(stored.value("canSearch"_L1), QJsonValue(false));
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(StartupTest, UndecodablePermissionsAreLeftAloneAndReported)
{
    QDir().mkpath(AIAccess::defaultDirectory());
    // The closing bracket belongs to the raw string, so the JSON object is never closed and cannot
    // be parsed.
    const QByteArray broken = R"({"canRead": true, "vaultPath": "/somewhere" )";
    QFile file(supportFile(u"ai-access.json"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(broken);
    file.close();

    AppModel model;
    QSignalSpy errors(&model, &AppModel::errorMessageChanged);
    model.open(vault.path());
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    EXPECT_THAT(model.errorMessage()->toStdString(), ::testing::HasSubstr("ai-access.json"));
    // Writing the vault's path would mean replacing the whole file, and with it permissions that
    // could not be read. It has to stay byte for byte.
    EXPECT_EQ(readFile(supportFile(u"ai-access.json"_s)), broken);
}

TEST_F(StartupTest, FailedPermissionsWriteIsReported)
{
    // The support folder's place is taken by a file.
    QDir().mkpath(QFileInfo(AIAccess::defaultDirectory()).path());
    QFile blocker(AIAccess::defaultDirectory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    AppModel model;
    QSignalSpy errors(&model, &AppModel::errorMessageChanged);
    model.open(vault.path());
    // An EXPECT, not an ASSERT, so that the file in the way is removed below even when this fails.
    EXPECT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    QFile::remove(AIAccess::defaultDirectory());
}

// A scan seam that holds the scans it is told to until released.
class HeldScans
{
public:
    std::function<VaultSnapshot(const Vault &)> scanner()
    {
        // Runs on the scanning thread. Scans are numbered from 1 in the order they start, and the
        // count is announced before the wait, so waitForStarted also sees a scan that is being
        // held.
        return [this](const Vault &vault) {
            std::unique_lock lock(m_mutex);
            const int number = ++m_started;
            m_changed.notify_all();
            // Waiting gives up the lock, so the test can release this scan and other scans can
            // pass by it.
            m_changed.wait(lock, [&] { return !m_held.contains(number); });
            // The vault is read without the lock, which lets scans overlap. Reading begins after
            // the release, so a held scan finds the files as they are then, not as they were when
            // it was started.
            lock.unlock();
            VaultSnapshot snapshot = vault.scan();
            lock.lock();
            ++m_ended;
            m_changed.notify_all();
            return snapshot;
        };
    }
    // Has to be called before the scan of that number starts; a scan that finds its number free
    // goes straight on.
    void hold(int number)
    {
        std::lock_guard lock(m_mutex);
        m_held.insert(number);
    }
    // Wakes all the waiting threads, as each waits for a condition of its own; those whose number
    // is still held go back to waiting.
    void release(int number)
    {
        std::lock_guard lock(m_mutex);
        m_held.remove(number);
        m_changed.notify_all();
    }
    // Blocks the calling thread without handling its events, so the scan must be running on
    // another one. Returns at once when enough scans have already started.
    void waitForStarted(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started >= count; });
    }

private:
    // Guards the set and the counters below, which the test and the scanning threads share.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QSet<int> m_held;
    int m_started = 0;
    int m_ended = 0;
};

class ReloadTest : public ModelTest
{
protected:
    // A reload whose scan is held before it starts reading, then a second note in the vault.
    void holdFirstReload(AppModel &model, HeldScans &scans)
    {
        model.scanner = scans.scanner();
        // The reload below has to be scan number 1, so the vault is set without going through
        // open, which scans by itself.
        model.setVault(Vault(vault.path()));
        scans.hold(1);
        model.reload(false);
        // The second note is written once the older scan is known to have started, so whatever the
        // test runs next is the newer one.
        scans.waitForStarted(1);
        vault.writeText(u"Inbox/Second.md"_s, u"# Second\n"_s);
    }
};

// What starts after a reload whose scan is still running: a second reload, or a rescan.
struct NewerScanCase
{
    const char *name;
    std::function<void(AppModel &)> newer;
};

class ReloadNewest : public ReloadTest, public ::testing::WithParamInterface<NewerScanCase> {};

// Scan 1 is held while scan 2 finds two notes. One file is then deleted and scan 1 let go, so it
// finds one note; a snapshot that still has two shows that its result was dropped.
TEST_P(ReloadNewest, AnOlderScanEndingLaterIsDropped)
{
    AppModel model;
    HeldScans scans;
    holdFirstReload(model, scans);
    GetParam().newer(model);
    ASSERT_TRUE(waitFor([&] { return model.snapshot().notes.size() == 2; }));
    // Released now, the older scan finds one note: its result must not replace the newer one.
    QFile::remove(vault.file(u"Inbox/Second.md"_s));
    scans.release(1);
    // Gives the late result time to arrive, without which the check below would prove nothing.
    settle();
    EXPECT_EQ(model.snapshot().notes.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Reload, ReloadNewest,
    ::testing::Values(NewerScanCase{"SecondReload", [](AppModel &model) { model.reload(false); }},
                      NewerScanCase{"Rescan", [](AppModel &model) { model.rescan(); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReloadTest, ScanEndingAfterCloseIsDropped)
{
    AppModel model;
    HeldScans scans;
    model.scanner = scans.scanner();
    model.open(vault.path());
    settle();
    ASSERT_EQ(model.snapshot().notes.size(), 1);
    // Opening the vault was scan 1, so the reload is scan 2. It is held before it starts.
    scans.hold(2);
    model.reload(true);
    scans.waitForStarted(2);
    model.closeVault();
    scans.release(2);
    settle();
    // The released scan still finds the note; were its result taken, the closed vault's note would
    // come back.
    EXPECT_TRUE(model.snapshot().notes.isEmpty());
}

TEST_F(ReloadTest, ScanOfTheFormerVaultIsDroppedAfterASwitch)
{
    // Three notes against the one in the first vault, so the size of the snapshot tells which
    // vault it came from.
    TempFolder other;
    other.writeText(u"A.md"_s, u"a"_s);
    other.writeText(u"B.md"_s, u"b"_s);
    other.writeText(u"C.md"_s, u"c"_s);
    AppModel model;
    HeldScans scans;
    model.scanner = scans.scanner();
    // Set before open, which starts its scan at once.
    scans.hold(1);
    model.open(vault.path());
    scans.waitForStarted(1);
    model.open(other.path());
    ASSERT_TRUE(waitFor([&] { return model.snapshot().notes.size() == 3; }));
    scans.release(1);
    settle();
    EXPECT_EQ(model.snapshot().notes.size(), 3);
}

TEST_F(ReloadTest, FailedScanIsShownOnlyWhenReporting)
{
    AppModel model;
    // The return type has to be spelled out, since a lambda that only throws would be taken to
    // return nothing.
    model.scanner = [](const Vault &) -> VaultSnapshot { throw Error(u"The vault can't be read."_s); };
    model.setVault(Vault(vault.path()));
    QSignalSpy errors(&model, &AppModel::errorMessageChanged);
    // The argument says whether a failure is shown; the same scan fails both times.
    model.reload(false);
    settle();
    EXPECT_TRUE(errors.isEmpty());
    model.reload(true);
    settle();
    EXPECT_EQ(model.errorMessage(), u"The vault can't be read."_s);
}

TEST_F(ReloadTest, NoteWrittenByAnotherProcessReachesTheSnapshot)
{
    AppModel model;
    model.open(vault.path());
    // The first scan has to be over, or it could be the one that finds the new note.
    ASSERT_TRUE(waitFor([&] { return model.snapshot().notes.size() == 1; }));
    ASSERT_TRUE(model.watcher);
    QProcess writer;
    // The arguments after the script become $0 and $1, so the path reaches the shell as data and
    // needs no quoting of its own.
    writer.start(u"/bin/sh"_s, {u"-c"_s, u"printf '# From outside\\n' > \"$1\""_s, u"sh"_s, vault.file(u"Inbox/Outside.md"_s)});
    ASSERT_TRUE(writer.waitForFinished());
    ASSERT_TRUE(waitFor([&] { return model.note(u"Inbox/Outside.md"_s).has_value(); }));
    // The title comes from the heading; the file's name alone would have given "Outside".
    EXPECT_EQ(model.note(u"Inbox/Outside.md"_s)->title, u"From outside"_s);
}

} // namespace
