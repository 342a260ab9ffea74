// The settings screen over real vaults and user defaults: the rows without a vault, the
// Obsidian check, the start screen and link titles stored as the user picks them, no Updates
// row in a build without updates, the refresh each time the page shows, and "Show" through a
// file manager on the session bus or, without one, the desktop's opener.
#include "app/InLanguage.h"
#include "app/TextFit.h"
#include "shell/ScenesSupport.h"

#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/Toggle.h"
#include "model/InterfaceLanguage.h"
#include "views/settings/SettingsView.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QMenu>
#include <QTranslator>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QUrl>

namespace zelk::test {
namespace {

// The file manager's interface, recording what it is asked to show.
class FileManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public Q_SLOTS:
    // The slot's name and its arguments are the D-Bus method's own, since exporting the object
    // turns its slots into methods; renaming it would leave callers without an answer. The startup
    // id plays no part in the checks.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
    }

public:
    // One entry per call, each holding all the addresses that call passed.
    QList<QStringList> shown;
};

// Where the desktop's opener would have gone.
class OpenerStandIn : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // QDesktopServices calls this by the name given to setUrlHandler, through the meta-object, so
    // it has to remain a slot taking one QUrl.
    void open(const QUrl &url) { opened.append(url); }

public:
    QList<QUrl> opened;
};

// A missing row gives "no row" instead of a null pointer, so the failed comparison says what went
// wrong.
QString statusOf(QWidget *view, const char *row)
{
    QWidget *found = view->findChild<QWidget *>(QString::fromLatin1(row));
    return found ? labelText(found, str("status")) : str("no row");
}

// Opens the real settings screen with a counter in place of the refresh, so a test sees how often
// showing the page asks for one without running any tool. The test of the order calls the real
// refresh itself.
class SettingsScreen : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        InterfaceLanguage::start();
        SettingsView::refresh = [this](AppModel *) { ++refreshes; };
    }
    void TearDown() override
    {
        SceneTest::TearDown();
        // The hook is static and its function holds `this`; emptied here, it cannot be called once
        // the fixture is gone.
        SettingsView::refresh = {};
    }
    // Goes to the page through the route, as a user would, so each arrival from another page
    // counts as a showing.
    SettingsView *settings()
    {
        model->setRoute(Route::settings);
        settle();
        return screen<SettingsView>();
    }
    int refreshes = 0;
};

class SettingsInLanguage : public InLanguage<SettingsScreen>
{
};

// Every row's title, value, status and button shows whole in the window's usual size.
TEST_P(SettingsInLanguage, NoTextIsCut)
{
    open(str("para"));
    SettingsView *view = settings();
    ASSERT_NE(view, nullptr);
    // Compared with an empty list rather than by size, so a failure names the texts that were cut.
    EXPECT_EQ(cutTexts(view), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsInLanguage, ::testing::ValuesIn(languages), languageName);

TEST_F(SettingsScreen, WithoutAVaultNothingIsFound)
{
    // No folder is opened for this model, and without a vault the shell has no main view to hold
    // the page (ChangeForgetsTheVault checks that), so the view is made and shown on its own.
    model = std::make_unique<AppModel>();
    SettingsView view(model.get());
    view.resize(1000, 800);
    view.show();
    settle();
    EXPECT_EQ(view.findChild<ElidedLabel *>(str("vaultPath"))->text(), QString());
    EXPECT_EQ(statusOf(&view, "obsidianRow"), str("Not a vault"));
    EXPECT_EQ(statusOf(&view, "icloudRow"), str("Off"));
    EXPECT_EQ(statusOf(&view, "claudeRow"), str("Not connected"));
    // With no vault there is no folder to show; the click has to be harmless and leave the model
    // without one.
    click(view.findChild<Button *>(str("showVault")));
    EXPECT_FALSE(model->vault().has_value());
}

// Showing the page refreshes Claude's connection, then sync, then the chat's status, each once the
// one before it has landed. A scripted claude writes down each call and holds the connection check
// until the test lets it go; sync landing is written down beside them.
TEST_F(SettingsScreen, RefreshesClaudeThenSyncThenTheChat)
{
    open(str("para"));
    // Makes the vault's folder a git repository with an origin before the refresh runs; `init` and
    // `remote add` contact no server themselves.
    run(str("git"), {str("init"), str("-q")}, folder.path());
    run(str("git"), {str("remote"), str("add"), str("origin"), str("https://example.org/notes.git")}, folder.path());
    // The test and the script talk through two files: `runs` collects one line per event, and
    // `release` lets the held call go on simply by existing.
    TempFolder calls;
    const QString log = calls.file(str("runs"));
    const QString release = calls.file(str("release"));
    const QString bin = QDir::homePath() + str("/.local/bin");
    QDir().mkpath(bin);
    QFile script(bin + str("/claude"));
    // Removed first, so that the write makes a new file instead of going into whatever stands
    // there, such as the target of a link.
    QFile::remove(script.fileName());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each call is written down as one line of its arguments before anything else happens. "mcp
    // get" then looks for the release file up to 600 times, 0.05 seconds apart, so it gives up
    // after some 30 seconds even if the test stopped early; that is longer than the 20 seconds the
    // test waits. Other calls end at once with success.
    script.write((str("#!/bin/bash\nprintf '%s\\n' \"$*\" >> '") + log + str("'\n") +
                  str("if [ \"$1 $2\" = \"mcp get\" ]; then\n    for _ in $(seq 600); do [ -f '") + release +
                  str("' ] && break; sleep 0.05; done\n    exit 1\nfi\nexit 0\n"))
                     .toUtf8());
    script.close();
    ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Read afresh at each look, as another process is writing. Before the first call there is no
    // file, which counts as no lines.
    const auto calledSoFar = [&] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    };
    // Appends to the script's own log, so the order of the lines is the order of events across
    // both processes.
    const auto note = [&](const char *line) {
        QFile file(log);
        if (file.open(QIODevice::Append))
            file.write(QByteArray(line) + '\n');
    };
    QObject::connect(model.get(), &AppModel::syncChanged, model.get(), [&] { note("sync"); });

    // Called directly, since the fixture has put its counter in the place of the page's refresh.
    SettingsView::refreshInOrder(model.get());
    ASSERT_TRUE(waitFor([&] { return calledSoFar().contains(str("mcp get zelk")); }, 20000));
    // While Claude's check is out, neither sync nor the chat's status has started.
    EXPECT_FALSE(waitFor([&] { return calledSoFar().size() > 1; }, 1000)) << calledSoFar().join(u' ').toStdString();
    // Creating the empty file is enough, because the script only tests that it exists.
    QFile(release).open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitFor([&] { return calledSoFar().contains(str("auth status")); }, 20000))
        << calledSoFar().join(u' ').toStdString();
    const QStringList order = calledSoFar();
    // indexOf gives -1 for a line that is missing. A sync that was never noted therefore fails the
    // comparison with `claude`, which has to be 0, instead of passing as early.
    const qsizetype claude = order.indexOf(str("mcp get zelk"));
    const qsizetype sync = order.indexOf(str("sync"));
    const qsizetype chat = order.indexOf(str("auth status"));
    EXPECT_EQ(claude, 0) << order.join(u' ').toStdString();
    EXPECT_GT(sync, claude) << order.join(u' ').toStdString();
    EXPECT_GT(chat, sync) << order.join(u' ').toStdString();
}

TEST_F(SettingsScreen, AnObsidianFileCountsAsAVault)
{
    // Being there is what counts: a plain file named .obsidian is accepted as the folder would be.
    folder.writeText(str(".obsidian"), str("not a folder"));
    openFolder();
    SettingsView *view = settings();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<ElidedLabel *>(str("vaultPath"))->text(), folder.path());
    EXPECT_EQ(statusOf(view, "obsidianRow"), str("Vault found"));
}

// Each fact as "title: value", taken from the first and the last label in its row, so a label
// added at either end would change the result.
QStringList factsOf(SettingsView *view)
{
    QStringList facts;
    for (QWidget *row : view->findChildren<QWidget *>(str("factRow")))
        facts.append(row->findChildren<Label *>().first()->text() + str(": ") + row->findChildren<Label *>().last()->text());
    return facts;
}

TEST_F(SettingsScreen, WithoutATrayTheQuickCaptureFactSaysWhatThereIs)
{
    // Set up before the hook is replaced, so the real check comes back however the test ends; the
    // hook is static, and later tests would otherwise inherit the answer.
    const auto restore = qScopeGuard([] { SettingsView::hasSystemTray = [] { return QSystemTrayIcon::isSystemTrayAvailable(); }; });
    SettingsView::hasSystemTray = [] { return false; };
    open(str("para"));
    EXPECT_EQ(factsOf(settings()), (QStringList{str("Weekly review: Sunday"), str("Quick capture: No system tray here: New Note, Ctrl+N")}));
}

TEST_F(SettingsScreen, ABuildWithoutUpdatesHasNoUpdatesRowAndNoMailCapture)
{
    SettingsView::hasSystemTray = [] { return true; };
    const auto restore = qScopeGuard([] { SettingsView::hasSystemTray = [] { return QSystemTrayIcon::isSystemTrayAvailable(); }; });
    open(str("para"));
    SettingsView *view = settings();
    EXPECT_EQ(view->findChild<QWidget *>(str("updatesRow")), nullptr);
    QStringList facts;
    for (QWidget *row : view->findChildren<QWidget *>(str("factRow")))
        facts.append(row->findChildren<Label *>().first()->text() + str(": ") + row->findChildren<Label *>().last()->text());
    EXPECT_EQ(facts, (QStringList{str("Weekly review: Sunday"), str("Quick capture: System tray")}));
    // Goes through all the labels of the page, not just the facts, so a mention of Mail anywhere
    // on it fails.
    for (Label *label : view->findChildren<Label *>())
        EXPECT_FALSE(label->text().contains(str("Mail"))) << label->text().toStdString();
}

TEST_F(SettingsScreen, TheStartScreenAndLinkTitlesAreStoredAsChosen)
{
    // A value that names no screen: the menu has to fall back to Today instead of showing nothing.
    QSettings(str("Zelk"), str("Zelk")).setValue(str("startScreen"), str("somewhere"));
    open(str("para"));
    SettingsView *view = settings();
    auto *menu = view->findChild<SelectMenu *>(str("startScreenMenu"));
    EXPECT_EQ(menu->title(), str("Today"));
    // Index 1 is the entry shown as "Overview" but stored as "home"; the title and the stored word
    // are checked apart because they differ.
    menu->entries()->actions().at(1)->trigger();
    EXPECT_EQ(QSettings(str("Zelk"), str("Zelk")).value(str("startScreen")).toString(), str("home"));
    EXPECT_EQ(menu->title(), str("Overview"));

    auto *toggle = view->findChild<ZelkToggle *>(str("linkTitlesSwitch"));
    // Nothing is stored under fetchLinkTitles yet, so this is the default: on.
    EXPECT_TRUE(toggle->isOn());
    click(toggle);
    EXPECT_EQ(QSettings(str("Zelk"), str("Zelk")).value(str("fetchLinkTitles")), QVariant(false));
    // Changed behind the view's back: redraw has to read the setting again, not repeat what the
    // switch last showed.
    QSettings(str("Zelk"), str("Zelk")).setValue(str("fetchLinkTitles"), true);
    view->redraw();
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(SettingsScreen, EveryShowingRefreshes)
{
    open(str("para"));
    settings();
    // Opening the vault asks for no refresh by itself; the first showing makes one, and coming
    // back from another page the second.
    EXPECT_EQ(refreshes, 1);
    model->setRoute(Route::home);
    settle();
    settings();
    EXPECT_EQ(refreshes, 2);
}

TEST_F(SettingsScreen, ChangeForgetsTheVault)
{
    open(str("para"));
    click(settings()->findChild<Button *>(str("changeVault")));
    EXPECT_FALSE(model->vault().has_value());
    // The stored path goes as well as the open vault; if it stayed, the folder would still be
    // remembered after the user asked to change it.
    EXPECT_FALSE(QSettings(str("Zelk"), str("Zelk")).contains(str("vaultPath")));
    EXPECT_EQ(root->mainView(), nullptr);
}

TEST_F(SettingsScreen, ShowAsksTheFileManagerOnTheBus)
{
    FileManagerStandIn manager;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, str("file-manager-stand-in"));
    // The object is registered before the service name: whoever sees the name on the bus then
    // finds something to answer. Claiming the name must succeed, or the request could go to
    // another owner.
    ASSERT_TRUE(bus.registerObject(str("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(str("org.freedesktop.FileManager1")));
    OpenerStandIn opener;
    // A trap for the fallback: had the click gone to the desktop's opener as well, the address
    // would land here.
    QDesktopServices::setUrlHandler(str("file"), &opener, "open");
    open(str("para"));
    click(settings()->findChild<Button *>(str("showVault")));
    // The call comes in through the event loop, so the test has to keep that running until it
    // lands.
    ASSERT_TRUE(waitFor([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown.first(), QStringList{QUrl::fromLocalFile(folder.path()).toString()});
    EXPECT_TRUE(opener.opened.isEmpty());
    // The handler points to an object local to this test, so it is taken out before that object
    // goes. The named bus connection is likewise kept by Qt until it is disconnected.
    QDesktopServices::unsetUrlHandler(str("file"));
    bus.unregisterService(str("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(bus.name());
}

// The desktop's own folders of the test: none of the system's handlers, and, when asked, a
// file manager named for folders as xdg-mime reads it.
class FolderHandlers
{
public:
    // Points the system-wide folders at empty ones, so the handlers installed on this computer
    // play no part. The two paths under the user's own folders are noted before the early return,
    // so the destructor clears them in either case.
    explicit FolderHandlers(bool withFileManager)
        : m_configDirs("XDG_CONFIG_DIRS", m_empty.mkdir(str("config"))),
          m_dataDirs("XDG_DATA_DIRS", m_empty.mkdir(str("data")))
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + str("/applications");
        m_files = {config + str("/mimeapps.list"), applications + str("/files.desktop")};
        if (!withFileManager)
            return;
        QDir().mkpath(config);
        QDir().mkpath(applications);
        // Both files are needed: the first names files.desktop as the default for folders, the
        // second is that entry and declares the type. Its command is `true`, which does nothing if
        // it is ever started.
        writeFile(m_files[0], "[Default Applications]\ninode/directory=files.desktop\n");
        writeFile(m_files[1], "[Desktop Entry]\nType=Application\nName=Files\nExec=true %U\nMimeType=inode/directory;\n");
    }
    ~FolderHandlers()
    {
        for (const QString &file : m_files)
            QFile::remove(file);
    }

private:
    // A function of its own because GoogleTest's ASSERT macros return from where they stand, which
    // a constructor does not allow; they need a function returning void.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Must stay above the two environment members: members are initialised in the order they are
    // declared, and both of those make their folders inside this one.
    TempFolder m_empty;
    ScopedEnvironment m_configDirs;
    ScopedEnvironment m_dataDirs;
    QStringList m_files;
};

TEST_F(SettingsScreen, WithoutAFileManagerOnTheBusTheDesktopOpensTheFolder)
{
    // Made before the vault opens and kept to the end of the test, so the file manager for folders
    // is in place when the click looks for one.
    const FolderHandlers handlers(true);
    OpenerStandIn opener;
    QDesktopServices::setUrlHandler(str("file"), &opener, "open");
    open(str("para"));
    click(settings()->findChild<Button *>(str("showVault")));
    ASSERT_TRUE(waitFor([&] { return !opener.opened.isEmpty(); }));
    // The folder itself is passed on, and no notice may appear, since the fallback counts as an
    // answer.
    EXPECT_EQ(opener.opened.first(), QUrl::fromLocalFile(folder.path()));
    EXPECT_FALSE(model->modal().has_value());
    QDesktopServices::unsetUrlHandler(str("file"));
}

TEST_F(SettingsScreen, WhereNothingShowsFoldersANoticeSaysSo)
{
    // Nobody on the bus and no handler for folders: the URL handler set below would take the
    // address, yet it must not be asked, and the user gets a notice instead.
    const FolderHandlers handlers(false);
    OpenerStandIn opener;
    QDesktopServices::setUrlHandler(str("file"), &opener, "open");
    open(str("para"));
    click(settings()->findChild<Button *>(str("showVault")));
    ASSERT_TRUE(waitFor([&] { return model->modal().has_value(); }));
    EXPECT_EQ(model->modal()->title, str("No file manager answered"));
    // The message ends with the folder's path and a full stop, so the user still learns where it
    // is. A notice without a message turns into an empty text and fails.
    EXPECT_TRUE(model->modal()->message.value_or(QString()).endsWith(folder.path() + str(".")));
    EXPECT_TRUE(opener.opened.isEmpty());
    QDesktopServices::unsetUrlHandler(str("file"));
}

// The appearance menu shows each choice at once, one that keeps the look too; and "Same as
// system" follows the platform's palette (light here, no portal answers), not the dark one Zelk
// set for its own widgets while Dark was chosen.
TEST_F(SettingsScreen, AppearanceMenuShowsEachChoiceAndTheSystemLookComesBack)
{
    open(str("para"));
    // The menu is looked up again after the change has settled, so the title comes from the menu
    // then on the page and not from a pointer kept across the change.
    const auto choose = [this](int index) {
        auto *menu = settings()->findChild<SelectMenu *>(str("appearanceMenu"));
        menu->entries()->actions().at(index)->trigger();
        settle();
        return settings()->findChild<SelectMenu *>(str("appearanceMenu"))->title();
    };
    ASSERT_FALSE(Appearance::isDark());
    // The look is light already, so this choice alters no colour; the title has to follow all the
    // same.
    EXPECT_EQ(choose(0), str("Same as system"));
    EXPECT_FALSE(Appearance::isDark());
    EXPECT_EQ(choose(2), str("Dark"));
    EXPECT_TRUE(Appearance::isDark());
    // Lightness runs from 0 to 255, so 128 is the middle: below it the window's colour is dark,
    // above it light. Checking the palette as well as isDark shows that the widgets' colours
    // really changed, and changed back.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 128);
    EXPECT_EQ(choose(0), str("Same as system"));
    EXPECT_FALSE(Appearance::isDark());
    EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 128);
    EXPECT_EQ(choose(1), str("Light"));
    EXPECT_EQ(QSettings(str("Zelk"), str("Zelk")).value(str("appearance")).toString(), str("light"));
}

} // namespace
} // namespace zelk::test

#include "SettingsViewTest.moc"
