// The sync screen drawn from the model's sync status: the titles, the GitHub card's state and
// rows, the interval menu, the history, the displayed repository and the questions, driven by
// clicks over a vault on disk (the iCloud Drive folder inside the program's own home).
#include "app/InLanguage.h"
#include "app/TextFit.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ToolTip.h"
#include "model/AppModel.h"
#include "services/ICloudDrive.h"
#include "support/FileMove.h"
#include "TestSupport.h"
#include "views/shell/MainView.h"
#include "views/sync/SyncView.h"

#include <QMenu>
#include <QStandardPaths>
#include <QTimer>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the sync screen through its widgets, found by object name, and checks the texts they show
// and the modal requests left in the model. A typical test sets a SyncStatus or a Vault on the
// fixture's AppModel, lets the view redraw and reads the result back. The stored settings are the
// second input: they hold the last sync time and the automatic interval. The view is built at its
// first use, so whatever a test stores before that is already there for the first drawing. Lookups
// go through view(), which first lets replaced widgets be deleted.
QSettings defaults() { return QSettings(u"Zelk"_s, u"Zelk"_s); }

// Blocks of an earlier drawing go once the event loop is back: let them go before looking.
void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class SyncViewTest : public ::testing::Test
{
protected:
    // Stored settings outlast a test, so a lastSyncDate or autoSyncMinutes left by another one
    // would change the texts shown; they are cleared before the vault opens. The single note gives
    // the vault its content, and ShowingTheScreenRefreshesTheStatus expects one pending change
    // from it.
    void SetUp() override
    {
        QSettings settings = defaults();
        settings.clear();
        vault.writeText(u"Inbox/Welcome.md"_s, u"Hi\n"_s);
        model.setVault(Vault(vault.path()));
    }
    // A leftover iCloud Drive folder would break TheMoveQuestionsComeInOrder, which starts from a
    // home without one. The whole Library folder of the home goes, so the tests must run with a
    // home of their own.
    void TearDown() override { QDir(QDir::homePath() + u"/Library"_s).removeRecursively(); }

    // Creates the view once and hands out the same one afterwards. The flush comes before any
    // lookup because findChild could otherwise return a title or button of the previous drawing
    // that still waits for its deletion. For the same reason a widget pointer should not be kept
    // across a setSync(): look it up again.
    SyncView &view()
    {
        flush();
        if (!m_view) {
            m_view = std::make_unique<SyncView>(&model);
            m_view->resize(1000, 800);
        }
        return *m_view;
    }

    QString titleShown() { return view().findChild<Label *>(u"title"_s)->text(); }
    // Tells three outcomes apart: "(none)" when the state block does not exist, an empty string
    // when it exists without words, and otherwise the label's text. A fresh vault gives the first,
    // a connected one that has never synced the second.
    QString stateShown()
    {
        auto *text = view().findChild<QWidget *>(u"syncState"_s);
        if (!text)
            return u"(none)"_s;
        auto *label = text->findChild<Label *>(u"stateText"_s);
        return label ? label->text() : QString();
    }
    // Gives null when no widget has the name, and also when the one that has it is not a T. Names
    // of anything other than a Button therefore need the type spelled out.
    template<typename T = Button>
    T *named(const char *name) { return view().findChild<T *>(QLatin1String(name)); }

    // Fields not set here keep the defaults of SyncStatus, so a test states only what it changes.
    SyncStatus connected(int pending = 0)
    {
        SyncStatus status;
        status.isConnected = true;
        status.remote = u"git@github.com:you/notes.git"_s;
        status.pending = pending;
        return status;
    }

    // The order of these three matters: members are destroyed in reverse, so the view goes before
    // the model it points to, and the model before the folder its vault lies in.
    TempFolder vault;
    AppModel model;
    std::unique_ptr<SyncView> m_view;
};

// Turns the fixture into one that takes a language as its test parameter; the instantiation at the
// end supplies the languages.
class SyncInLanguage : public InLanguage<SyncViewTest>
{
};

// Newest first, an hour apart. With a count of 10 the list starts with "Update 10 notes", one hour
// old, and ends with "Update 1 notes", ten hours old.
QList<GitCommit> commits(int count)
{
    QList<GitCommit> list;
    for (int i = 0; i < count; ++i)
        list.append({u"abc%1"_s.arg(i), u"Update %1 notes"_s.arg(count - i), QDateTime::currentDateTime().addSecs(-3600 * (i + 1))});
    return list;
}

} // namespace

// No status is set, so this is the drawing for the model's initial state. The history and the
// problem must not exist as widgets at all; hiding them would not pass.
TEST_F(SyncViewTest, AFreshVaultOffersBothWays)
{
    EXPECT_EQ(titleShown(), u"Keep a safe copy"_s);
    ASSERT_TRUE(named("connectGitHub"));
    EXPECT_EQ(named("connectGitHub")->text(), u"Connect GitHub"_s);
    EXPECT_EQ(named("icloudButton")->text(), u"Use the iCloud Drive folder"_s);
    EXPECT_FALSE(view().findChild<QWidget *>(u"history"_s));
    EXPECT_FALSE(view().findChild<QWidget *>(u"problem"_s));
    EXPECT_EQ(stateShown(), u"(none)"_s);
}

// One status is changed step by step, so the titles also show which condition wins: with nothing
// pending, a problem replaces "Everything is synced". The iCloud title follows from the vault's
// path while the status is back at its defaults.
TEST_F(SyncViewTest, TheFiveTitles)
{
    SyncStatus status = connected(3);
    model.setSync(status);
    EXPECT_EQ(titleShown(), u"3 changes to sync"_s);
    status.pending = 0;
    model.setSync(status);
    EXPECT_EQ(titleShown(), u"Everything is synced"_s);
    status.problem = u"The same notes changed in two places. Nothing was lost, but this needs fixing in Git."_s;
    model.setSync(status);
    EXPECT_EQ(titleShown(), u"Sync needs attention"_s);
    EXPECT_EQ(view().findChild<Label *>(u"problemText"_s)->text(), *status.problem);
    model.setSync(SyncStatus{});
    EXPECT_EQ(titleShown(), u"Keep a safe copy"_s);
    model.setVault(Vault(ICloudDrive::directory() + u"/Notes"_s));
    EXPECT_EQ(titleShown(), u"In the iCloud Drive folder"_s);
    EXPECT_EQ(named("icloudButton")->text(), u"Turn off"_s);
}

TEST_F(SyncViewTest, TheStateFollowsSyncingProblemAndLastSync)
{
    SyncStatus status = connected(3);
    model.setSync(status);
    // Connected, but no sync date is stored yet: the block is there and its text is empty, which
    // stateShown() keeps apart from "(none)".
    EXPECT_EQ(stateShown(), QString());
    defaults().setValue(u"lastSyncDate"_s, QDateTime::currentDateTime().addSecs(-300));
    // Writing a setting does not go through the model, so the view is told to redraw by hand. The
    // 300 seconds read as 5 minutes.
    view().redraw();
    EXPECT_EQ(stateShown(), u"Synced 5 minutes ago"_s);
    status.isSyncing = true;
    model.setSync(status);
    EXPECT_EQ(stateShown(), u"Syncing"_s);
    EXPECT_FALSE(named("syncNow")->isEnabled());
    // A running sync blocks a second one, yet the connection can still be turned off.
    EXPECT_TRUE(named("turnOffGitHub")->isEnabled());
    status.isSyncing = false;
    // The stored date is still five minutes old here, so this also shows that a problem takes
    // precedence over the last sync time. Sync now is enabled again, which leaves a way to retry.
    status.problem = u"Failed"_s;
    model.setSync(status);
    EXPECT_EQ(stateShown(), u"Not synced"_s);
    EXPECT_TRUE(named("syncNow")->isEnabled());
}

TEST_F(SyncViewTest, TheIntervalMenuOffersThreeAndShowsAnyValue)
{
    // 30 is deliberately a value the menu has no entry for: the title must show the stored
    // interval as it is, while the entries stay the same three.
    defaults().setValue(u"autoSyncMinutes"_s, 30);
    model.setSync(connected());
    auto *menu = named<SelectMenu>("intervalMenu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), u"Every 30 minutes"_s);
    QStringList offered;
    for (QAction *action : menu->entries()->actions())
        offered.append(action->text());
    EXPECT_EQ(offered, (QStringList{u"Every 15 minutes"_s, u"Every hour"_s, u"Off"_s}));
    // The last entry is "Off", which the model stores as 0 minutes.
    menu->entries()->actions().last()->trigger();
    EXPECT_EQ(model.autoSyncMinutes(), 0);
    // The menu is looked up again because a redraw may have replaced the one held in `menu`.
    EXPECT_EQ(named<SelectMenu>("intervalMenu")->title(), u"Off"_s);
}

// commits() puts the newest at index 0, so the last commit must be "Update 10 notes". Only the
// start is compared; what follows the comma is left open.
TEST_F(SyncViewTest, TenCommitsListEightAndTheNewestIsTheLastCommit)
{
    SyncStatus status = connected();
    status.history = commits(10);
    model.setSync(status);
    EXPECT_EQ(view().findChildren<Row *>(u"historyRow"_s).size(), 8);
    EXPECT_TRUE(named<ElidedLabel>("lastCommit")->text().startsWith(u"Update 10 notes, "_s));
}

struct RemoteCase
{
    const char *name;
    const char *remote;
    const char *shown;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in a
// failure instead of the bytes of the struct.
void PrintTo(const RemoteCase &row, std::ostream *out) { *out << row.name; }

// shortRemote() is called without an object, so these cases need no vault, model or view.
class SyncViewRemote : public ::testing::TestWithParam<RemoteCase> {};

TEST_P(SyncViewRemote, ShowsTheAccountAndRepository)
{
    EXPECT_EQ(SyncView::shortRemote(QString::fromUtf8(GetParam().remote)), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncViewRemote, ::testing::Values(
    RemoteCase{"web", "https://github.com/you/notes", "you/notes"},
    RemoteCase{"ssh", "git@github.com:you/notes.git", "you/notes"},
    RemoteCase{"dotGit", "https://github.com/you/notes.git", "you/notes"},
    RemoteCase{"dotGitElsewhere", "git@github.com:you/my.github.io.git", "you/myhub.io"},
    RemoteCase{"otherHost", "https://example.com/you/notes.git", "https://example.com/you/notes"}),
    [](const auto &info) { return std::string(info.param.name); });

// A repository path or a last commit longer than its row is cut with an ellipsis, and shows
// whole as its tooltip.
TEST_F(SyncViewTest, LongFactsEndInAnEllipsisAndShowWholeOnHover)
{
    SyncStatus status = connected();
    // The host is not github.com, so the path is not shortened to account and repository. Twelve
    // times 14 characters, with the 20 before and the 9 after, makes a remote of 197 characters.
    status.remote = u"https://example.com/"_s + QString(u"deeply/nested/"_s).repeated(12) + u"notes.git"_s;
    status.history = {{u"abc"_s, u"Update the weekly review with every note from the planning meetings of the last quarter"_s,
                       QDateTime::currentDateTime().addSecs(-3600)}};
    model.setSync(status);
    // An elided label can cut its text only once the layout has given it a width, so the view is
    // shown and its events are run before anything is read.
    view().show();
    flush();
    QCoreApplication::processEvents();
    auto *repository = named<ElidedLabel>("repository");
    ASSERT_NE(repository, nullptr);
    // The repository is cut inside the path, so its name stays readable at the end, while the
    // commit below loses its end. The shown text ends in "notes" without ".git", but the tooltip
    // holds the remote as it was set.
    EXPECT_TRUE(repository->shownText().contains(u'\u2026')) << repository->shownText().toStdString();
    EXPECT_TRUE(repository->shownText().endsWith(u"notes"_s)) << repository->shownText().toStdString();
    EXPECT_EQ(repository->toolTip(), ToolTip::plain(*status.remote));
    auto *last = named<ElidedLabel>("lastCommit");
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->shownText().endsWith(u'\u2026')) << last->shownText().toStdString();
    EXPECT_LT(last->shownText().size(), last->text().size());
    EXPECT_EQ(last->toolTip(), ToolTip::plain(last->text()));
    view().hide();
}

// askToMove() answers with the first condition that applies: no iCloud Drive, then a vault under
// Git, then the plain move. Each step here takes away the reason for the answer before it, so the
// next one comes to light.
TEST_F(SyncViewTest, TheMoveQuestionsComeInOrder)
{
    view().askToMove();
    ASSERT_TRUE(model.modal());
    EXPECT_EQ(model.modal()->title, u"No iCloud Drive on this computer"_s);
    EXPECT_EQ(model.modal()->message,
              u"Zelk looks for iCloud Drive in Library/Mobile Documents/com~apple~CloudDocs in your home folder, and it isn't there."_s);
    EXPECT_TRUE(std::holds_alternative<ModalRequest::Notice>(model.modal()->kind));

    FileMove::makeFolders(ICloudDrive::directory());
    // An empty .git folder is enough to make the vault count as one kept in Git.
    QDir().mkpath(vault.file(u".git"_s));
    view().askToMove();
    EXPECT_EQ(model.modal()->title, u"Switch to iCloud?"_s);

    QDir(vault.file(u".git"_s)).removeRecursively();
    view().askToMove();
    EXPECT_EQ(model.modal()->title, u"Move vault to iCloud?"_s);
    EXPECT_TRUE(model.modal()->message->startsWith(QDir(vault.path()).dirName() + u" moves to iCloud Drive."_s));

    // The old question has to be cleared first, or the last check would find it and could not tell
    // that no new one was asked.
    model.setModal(std::nullopt);
    model.setVault(std::nullopt);
    view().askToMove();
    EXPECT_FALSE(model.modal());
}

// Nothing in this test draws the request, so the click returns at once and the modal is read
// straight from the model. With a vault in iCloud Drive the same button first asks to switch.
TEST_F(SyncViewTest, ConnectAsksForTheRepositoryAndInICloudFirstToSwitch)
{
    QTest::mouseClick(named("connectGitHub"), Qt::LeftButton);
    ASSERT_TRUE(model.modal());
    EXPECT_EQ(model.modal()->title, u"Connect GitHub"_s);
    const auto *prompt = std::get_if<ModalRequest::Prompt>(&model.modal()->kind);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->placeholder, u"git@github.com:you/notes.git"_s);

    model.setModal(std::nullopt);
    model.setVault(Vault(ICloudDrive::directory() + u"/Notes"_s));
    QTest::mouseClick(named("connectGitHub"), Qt::LeftButton);
    EXPECT_EQ(model.modal()->title, u"Switch to GitHub?"_s);
}

TEST_F(SyncViewTest, ShowingTheScreenRefreshesTheStatus)
{
    run(u"git"_s, {u"-C"_s, vault.path(), u"init"_s, u"-q"_s});
    run(u"git"_s, {u"-C"_s, vault.path(), u"remote"_s, u"add"_s, u"origin"_s, u"https://github.com/you/notes.git"_s});
    // No setSync() is called: showing the view is what starts the refresh. Git's answer arrives
    // later, hence the wait of up to 30 seconds for the remote.
    view().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.sync().remote.has_value(); }, 30000));
    EXPECT_EQ(model.sync().pending, 1);
    // Not connected: the stored path does not name this vault.
    EXPECT_FALSE(model.sync().isConnected);
}

TEST_F(SyncViewTest, SwitchingToGitHubAsksForTheRepositoryOnlyOnceTheVaultLeftICloud)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The first round has a Notes folder already in Documents, so the vault cannot move there; the
    // second has the place free.
    for (const bool taken : {true, false}) {
        const QString inCloud = ICloudDrive::directory() + u"/Notes"_s;
        // Removing Documents whole makes each round start from the same state, and is another
        // reason for a home of the tests' own.
        QDir(documents).removeRecursively();
        FileMove::makeFolders(inCloud);
        if (taken)
            FileMove::makeFolders(documents + u"/Notes"_s);
        model.setVault(Vault(inCloud));
        model.setErrorMessage(std::nullopt);
        view().askForRepository();
        ASSERT_EQ(model.modal()->title, u"Switch to GitHub?"_s);
        // The card closes before its action runs.
        const auto action = std::get<ModalRequest::Confirm>(model.modal()->kind).action;
        // The action was copied out above because this destroys the request that held it.
        model.setModal(std::nullopt);
        action();
        // The move finishes later and ends in one of two ways, so the wait accepts the next
        // question as well as an error message.
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.modal() || model.errorMessage(); }, 30000));
        if (taken) {
            EXPECT_TRUE(model.errorMessage());
            // Whether some other modal is open does not matter; what must not appear is the
            // question for the repository while the vault is still in iCloud Drive.
            EXPECT_NE(model.modal() ? model.modal()->title : QString(), u"Connect GitHub"_s);
            EXPECT_EQ(model.vault()->root(), inCloud);
        } else {
            EXPECT_EQ(model.modal()->title, u"Connect GitHub"_s);
            EXPECT_EQ(model.vault()->root(), documents + u"/Notes"_s);
        }
        QDir(ICloudDrive::directory()).removeRecursively();
    }
    QDir(documents).removeRecursively();
}

TEST_F(SyncViewTest, TheMainViewRunsTheAutomaticSyncForItsLife)
{
    SyncView::registerRoute();
    auto main = std::make_unique<MainView>(&model);
    QTimer *loop = nullptr;
    // The timer has no name to look for, so it is recognised by running at an interval of 60000
    // ms, one minute.
    for (QTimer *timer : main->findChildren<QTimer *>())
        if (timer->interval() == 60000 && timer->isActive())
            loop = timer;
    ASSERT_TRUE(loop);
    // A QPointer becomes null when its object is deleted, so this shows that the timer goes with
    // the main view and cannot fire after it.
    QPointer<QTimer> watched(loop);
    main.reset();
    EXPECT_FALSE(watched);
}

// As wide as the detail area of a 1280-point window, in every language: a fresh vault's two
// ways, a connected vault with changes waiting, its history and a problem, and the iCloud Drive
// folder cut no title, fact or button.
TEST_P(SyncInLanguage, NoTextIsCut)
{
    view().resize(1030, 738);
    view().show();
    flush();
    EXPECT_EQ(cutTexts(&view()), QStringList()) << "fresh";
    SyncStatus status = connected(3);
    status.history = commits(10);
    // Stored before setSync(), so that the drawing it causes already includes the text with the
    // last sync time.
    defaults().setValue(u"lastSyncDate"_s, QDateTime::currentDateTime().addSecs(-300));
    model.setSync(status);
    flush();
    EXPECT_EQ(cutTexts(&view()), QStringList()) << "connected";
    status.problem = u"The same notes changed in two places. Nothing was lost, but this needs fixing in Git."_s;
    model.setSync(status);
    flush();
    EXPECT_EQ(cutTexts(&view()), QStringList()) << "problem";
    model.setSync(SyncStatus{});
    model.setVault(Vault(ICloudDrive::directory() + u"/Notes"_s));
    flush();
    EXPECT_EQ(cutTexts(&view()), QStringList()) << "iCloud Drive";
}

INSTANTIATE_TEST_SUITE_P(Languages, SyncInLanguage, ::testing::ValuesIn(languages), languageName);
