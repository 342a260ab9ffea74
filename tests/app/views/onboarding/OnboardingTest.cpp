// The first-run flow in the main window with no vault open: the first step, the folder choices
// and what they preselect, the context step's methods and areas, creating and adopting real
// folders (then the main window), the assistants against a scripted claude and codex, the sync
// options against a bare git repository and a fake iCloud Drive, and the structure tree.
#include "app/ChatTools.h"
#include "app/HoverRing.h"
#include "app/InLanguage.h"
#include "app/model/ModelFixture.h"
#include "app/TextFit.h"
#include "design/Appearance.h"
#include "design/AssistantBadge.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/ModalHost.h"
#include "design/PageElements.h"
#include "design/Theme.h"
#include "design/Toggle.h"
#include "model/AppModel.h"
#include "model/ChatModel.h"
#include "model/InterfaceLanguage.h"
#include "services/ICloudDrive.h"
#include "vault/Organization.h"
#include "views/onboarding/OnboardingView.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTranslator>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::StringLiterals;

namespace {

using Step = OnboardingView::Step;
using Life = OnboardingView::Life;
using Method = Organization::Method;
using Panel = OnboardingView::Panel;
using SyncChoice = OnboardingView::SyncChoice;

// Hidden entries are listed so that .zelk counts too. The plain name order is case-sensitive,
// which puts "areas" after "Resources" in the expectations below.
QStringList topFolders(const QString &path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The top level a new vault should have: one folder per place of the organization plus .zelk.
// Sorted at the end, so it can be compared directly with what topFolders reads from disk.
QStringList placeFolders(const Organization &organization)
{
    QStringList folders;
    for (const Organization::Place &place : organization.places)
        folders << place.folder;
    folders << u".zelk"_s;
    folders.sort();
    return folders;
}

// Runs git inside the folder through -C, leaving the test's own working directory alone. Trimming
// drops git's final newline, so the output can be compared with a plain path.
QString git(const QString &folder, const QStringList &arguments)
{
    return run(u"git"_s, QStringList{u"-C"_s, folder} + arguments).trimmed();
}

// Runs the real window against settings, a home folder, environment variables and a folder chooser
// that the whole process shares, so SetUp resets these before a test. A test first prepares
// settings, folders and tools, then calls showRoot, then drives the view with the press helpers.
// The window is not made in SetUp because the first step is taken from the stored settings when
// the view is built.
class OnboardingTest : public ::testing::Test
{
protected:
    // The order matters: the settings are cleared, the light appearance is stored and synced, and
    // then Appearance reads it back. A stored onboardingStep or dark appearance from an earlier
    // test would otherwise decide how this one starts.
    void SetUp() override
    {
        QSettings settings(u"Zelk"_s, u"Zelk"_s);
        settings.clear();
        settings.setValue(u"appearance"_s, u"light"_s);
        settings.sync();
        Appearance::shared().refresh();
        Theme::setPalette(ThemePalette::standard());
        InterfaceLanguage::start();
        qputenv("ZELK_CHAT", scenario.path().toUtf8());
        // Removes the permissions an earlier test's vault creation may have written, since
        // ai-access.json lives in this directory.
        QDir(AIAccess::defaultDirectory()).removeRecursively();
        QDir(QDir::homePath() + u"/Library"_s).removeRecursively();
        // Replaces the folder dialog. It notes which panel was asked for and answers at once,
        // inside the click that opened it. With no answer set the callback is not called, which is
        // how a cancelled panel looks to the view.
        OnboardingView::chooser = [this](QWidget *, Panel panel, std::function<void(const QString &)> chosen) {
            panels << panel;
            if (answer)
                chosen(*answer);
        };
    }
    // The chooser goes first because it captures this fixture. The window goes before the model
    // because it was built on a plain pointer to it.
    void TearDown() override
    {
        OnboardingView::chooser = {};
        root.reset();
        model.reset();
        settle();
    }

    // Call it after storing any settings the test needs. At a width of 1280 the view's scale is 1,
    // so sizes in these tests are unscaled unless the test resizes the window.
    void showRoot()
    {
        model = std::make_unique<AppModel>();
        root = std::make_unique<RootView>(model.get());
        root->resize(1280, 800);
        root->show();
        settle();
    }
    // Null as soon as the window's content is something other than the onboarding, so tests don't
    // use it after the main window has opened.
    OnboardingView *view() const { return qobject_cast<OnboardingView *>(root->content()); }

    // The visible button of the current step with this object name (and property value).
    QAbstractButton *named(const char *name, const char *property = nullptr, const QVariant &value = {}) const
    {
        // Also gives null when there is no view or page, so a test can check that a button is
        // absent without checking the view first.
        if (!view() || !view()->page())
            return nullptr;
        // Several buttons share a name: the chips are told apart by "life" and the sync cards by
        // "choice". Hidden ones are passed over, and without a property the first visible match
        // wins.
        for (auto *button : view()->page()->findChildren<QAbstractButton *>(QString::fromLatin1(name)))
            if (button->isVisible() && (!property || button->property(property) == value))
                return button;
        return nullptr;
    }
    // Clicks with a real mouse event after checking that the button exists and is enabled; a click
    // on a disabled button would do nothing and the test would fail later, far from the cause. It
    // returns void because gtest's ASSERT macros need that.
    void press(const char *name, const char *property = nullptr, const QVariant &value = {})
    {
        QAbstractButton *button = named(name, property, value);
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
    }
    // Welcome → context through a card and the (scripted) panel.
    void choose(const char *card, const QString &folder)
    {
        // Set before the press, since the chooser reads the answer during the click.
        answer = folder;
        press(card);
        ASSERT_TRUE(waitFor([&] { return view()->step() == Step::context; }, 60000));
    }
    // Expects to start on the context step. Checking the step after each press shows which
    // Continue was blocked. The sync step must allow going on, so a GitHub choice with an empty
    // remote would stop here.
    void toPreview()
    {
        press("continue");
        ASSERT_EQ(view()->step(), Step::assistants);
        press("continue");
        ASSERT_EQ(view()->step(), Step::sync);
        press("continue");
        ASSERT_EQ(view()->step(), Step::preview);
    }
    // Expects the preview step with a folder chosen. The main view appearing is the sign that
    // creation finished, and it comes later than the click, hence the wait. A creation that fails
    // leaves the onboarding up and runs into the time limit.
    void createVault()
    {
        press("createVault");
        ASSERT_TRUE(waitFor([&] { return root->mainView() != nullptr; }, 60000));
        settle();
    }
    // Turns the tree into comparable lines: a header stays as it is and an item gets two spaces in
    // front, so Areas with Work under it reads "Areas", "  Work". The order is that of the child
    // objects, not of their positions on screen.
    QStringList treeTexts() const
    {
        QStringList texts;
        for (auto *label : view()->page()->findChildren<Label *>())
            if (label->objectName() == "treeHeader"_L1)
                texts << label->text();
            else if (label->objectName() == "treeItem"_L1)
                texts << u"  "_s + label->text();
        return texts;
    }
    // Finds the row by the provider's raw value, kept as a property on the row. It gives null off
    // the assistants step; badge and toggle use the result unchecked, so call them only while the
    // rows are shown.
    Row *assistantRow(AssistantProvider provider) const
    {
        for (auto *row : view()->page()->findChildren<Row *>(u"assistantRow"_s))
            if (row->property("provider") == provider.rawValue())
                return row;
        return nullptr;
    }
    QString badge(AssistantProvider provider) const { return assistantRow(provider)->findChild<AssistantBadge *>()->text(); }
    ZelkToggle *toggle(AssistantProvider provider) const { return assistantRow(provider)->findChild<ZelkToggle *>(); }
    // Waits for a status of both assistants, claude and codex. Only when that succeeds does the
    // comma expression let the window settle and return true, so the badges and toggles can be
    // read right after.
    bool probed()
    {
        return waitFor([&] { return model->chat()->statuses().size() == 2; }, 60000) && (settle(), true);
    }
    // Both commands are installed, but codex's status is 127, the code a shell gives for a command
    // it can't find. So codex shows as not installed while claude comes out ready.
    void installTools()
    {
        ASSERT_TRUE(installChatTool(u"claude"_s));
        ASSERT_TRUE(installChatTool(u"codex"_s));
        scenario.write(u"status-codex"_s, "127");
    }

    TempFolder place;
    TempFolder scenario;
    // The folder the scripted panel returns; empty means the panel is cancelled.
    std::optional<QString> answer;
    // The panels asked for so far, in order, including cancelled ones.
    QList<Panel> panels;
    std::unique_ptr<AppModel> model;
    // Declared after the model so that it is destroyed before it even without TearDown's explicit
    // resets.
    std::unique_ptr<RootView> root;
};

// --- The first step ---

struct FirstStepCase
{
    const char *name;
    // Without a value the setting is not written at all, which is different from storing an empty
    // text.
    std::optional<QString> stored;
    Step step;
};

class OnboardingFirstStep : public OnboardingTest, public ::testing::WithParamInterface<FirstStepCase>
{
};

TEST_P(OnboardingFirstStep, StartsAtTheStepNamedExactly)
{
    // Stored before the window is made, because later changes of the setting would not move a view
    // that already exists.
    if (GetParam().stored)
        QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"onboardingStep"_s, *GetParam().stored);
    showRoot();
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->step(), GetParam().step);
    // Moving on writes nothing back.
    view()->setStep(Step::sync);
    // For the absent case both sides are empty: a missing setting reads as an empty text, so
    // writing "sync" here would show up as a difference.
    EXPECT_EQ(QSettings(u"Zelk"_s, u"Zelk"_s).value(u"onboardingStep"_s).toString(), GetParam().stored.value_or(QString()));
}

// The stored name has to match exactly. "Context" with a capital and " sync" with a leading space
// are not corrected but start at the welcome step, as with nothing stored.
INSTANTIATE_TEST_SUITE_P(Stored, OnboardingFirstStep,
    ::testing::Values(FirstStepCase{"absent", std::nullopt, Step::welcome}, FirstStepCase{"otherCase", u"Context"_s, Step::welcome},
                      FirstStepCase{"context", u"context"_s, Step::context}, FirstStepCase{"preview", u"preview"_s, Step::preview},
                      FirstStepCase{"blank", u" sync"_s, Step::welcome}),
    [](const auto &info) { return std::string(info.param.name); });

// Starting at the context step through the setting skips the folder choice, the one way to reach
// the preview without a folder. Pressing create then changes nothing: no creation runs, the step
// stays, no vault opens and no notice appears.
TEST_F(OnboardingTest, WithoutAFolderCreateDoesNothing)
{
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"onboardingStep"_s, u"context"_s);
    showRoot();
    EXPECT_FALSE(view()->chosenFolder());
    toPreview();
    press("createVault");
    EXPECT_FALSE(view()->isCreating());
    EXPECT_EQ(view()->step(), Step::preview);
    EXPECT_FALSE(model->vault());
    EXPECT_FALSE(model->modal());
}

// Every step in each language of the interface, at the window's usual size.
class OnboardingInLanguage : public InLanguage<OnboardingTest>
{
};

// Continue lights its ring whole on every step that has one.
TEST_P(OnboardingInLanguage, ContinuesRingShowsWhole)
{
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"onboardingStep"_s, u"context"_s);
    showRoot();
    // Begins at the stored context step and moves on with the same button it has just measured, so
    // each round's step check also proves the previous press worked. The preview is left out
    // because it goes on through createVault.
    for (const Step step : {Step::context, Step::assistants, Step::sync}) {
        ASSERT_EQ(view()->step(), step);
        auto *next = qobject_cast<FilledButton *>(named("continue"));
        ASSERT_TRUE(next);
        // An empty text means nothing of the ring is cut off; otherwise the text ends up in the
        // failure message.
        EXPECT_EQ(ringCut(next), QString()) << int(step);
        press("continue");
    }
}

// Headlines wrap, buttons keep their whole labels, nothing runs past its holder.
TEST_P(OnboardingInLanguage, NoTextIsCut)
{
    showRoot();
    for (const Step step : Step::allCases()) {
        view()->setStep(step);
        // Choosing GitHub brings up the remote field, so its texts are measured along with the
        // cards.
        if (step == Step::sync)
            view()->setSyncChoice(SyncChoice::github);
        settle();
        EXPECT_EQ(cutTexts(root.get()), QStringList()) << step.rawValue().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, OnboardingInLanguage, ::testing::ValuesIn(languages), languageName);

// --- Folders and methods ---

TEST_F(OnboardingTest, TwoRoleFoldersPreselectParaAndOneDoesNot)
{
    // The "para" folder has two names that stand for PARA roles, one of them with a number in
    // front; "one" has a single such name beside an ordinary folder.
    place.mkdir(u"para/1 Projects"_s);
    place.mkdir(u"para/Areas"_s);
    place.mkdir(u"one/Areas"_s);
    place.mkdir(u"one/Recipes"_s);
    showRoot();
    choose("chooseFolder", place.file(u"one"_s));
    EXPECT_EQ(panels, QList<Panel>{Panel::existingFolder});
    // Areas alone is one role and not enough, so the default method stays.
    EXPECT_EQ(view()->method(), Method(Method::zelk));
    EXPECT_EQ(view()->existingFolders(), (QStringList{u"Areas"_s, u"Recipes"_s}));
    press("back");
    choose("chooseFolder", place.file(u"para"_s));
    // "1 Projects" and "Areas" make two roles, so the method changes although a folder had been
    // chosen before.
    EXPECT_EQ(view()->method(), Method(Method::para));
    EXPECT_FALSE(view()->startFresh());
    // Another folder later never resets the method.
    press("back");
    choose("chooseFolder", place.file(u"one"_s));
    EXPECT_EQ(view()->method(), Method(Method::para));
    // Before "See other ways": Zelk, the current method, and for an existing folder My own folders.
    QStringList titles;
    for (auto *card : view()->page()->findChildren<OrganizationChoice *>())
        titles << card->info().titleText();
    EXPECT_EQ(titles, (QStringList{Catalog::tr("Zelk method"), Catalog::tr("By how soon you'll use it"), Catalog::tr("My own folders")}));
    press("seeOtherWays");
    EXPECT_FALSE(named("seeOtherWays"));
    // Zelk, PARA, ideas and the user's own folders: the full list for an existing folder.
    EXPECT_EQ(view()->page()->findChildren<OrganizationChoice *>().size(), 4);
}

TEST_F(OnboardingTest, ACancelledPanelChangesNothing)
{
    showRoot();
    // The empty answer makes both panels act as cancelled. They are still opened and recorded, so
    // the test can tell a cancelled panel from a button that did nothing.
    answer.reset();
    press("chooseFolder");
    press("startFresh");
    EXPECT_EQ(panels, (QList<Panel>{Panel::existingFolder, Panel::newLocation}));
    EXPECT_EQ(view()->step(), Step::welcome);
    EXPECT_FALSE(view()->chosenFolder());
}

// Keeping one's own folders makes sense only where folders exist. Going back and choosing a new
// location therefore turns the method back to Zelk and empties the list of existing folders.
TEST_F(OnboardingTest, StartFreshTurnsCustomIntoZelkAndNeverListsIt)
{
    place.mkdir(u"mine/Recipes"_s);
    showRoot();
    choose("chooseFolder", place.file(u"mine"_s));
    view()->setMethod(Method::custom);
    press("back");
    choose("startFresh", place.file(u"Zelk"_s));
    EXPECT_TRUE(view()->startFresh());
    EXPECT_EQ(view()->method(), Method(Method::zelk));
    EXPECT_TRUE(view()->existingFolders().isEmpty());
    // Opens the full list first; otherwise the loop would look only at the short one.
    press("seeOtherWays");
    for (auto *card : view()->page()->findChildren<OrganizationChoice *>())
        EXPECT_NE(card->info().method, Method(Method::custom));
}

struct MethodsCase
{
    const char *name;
    bool startFresh;
    bool showsOthers;
    // The method currently selected, which stays listed even in the short list.
    Method method;
    QList<Method> shown;
};

class OnboardingMethods : public ::testing::TestWithParam<MethodsCase>
{
};

// visibleMethods is a static function of its three arguments, so these cases need no window and no
// fixture.
TEST_P(OnboardingMethods, VisibleMethods)
{
    QList<Method> shown;
    for (const OrganizationMethodInfo &info : OnboardingView::visibleMethods(GetParam().startFresh, GetParam().showsOthers, GetParam().method))
        shown << info.method;
    EXPECT_EQ(shown, GetParam().shown);
}

// The short list is Zelk, then the current method if it is another one, then custom for an
// existing folder. With ideas selected on an existing folder that gives zelk, ideas, custom.
// Asking for the others adds the rest, but custom stays out for a new vault.
INSTANTIATE_TEST_SUITE_P(Cases, OnboardingMethods,
    ::testing::Values(MethodsCase{"freshZelk", true, false, Method::zelk, {Method::zelk}},
                      MethodsCase{"freshPara", true, false, Method::para, {Method::zelk, Method::para}},
                      MethodsCase{"freshAll", true, true, Method::zelk, {Method::zelk, Method::para, Method::ideas}},
                      MethodsCase{"existingZelk", false, false, Method::zelk, {Method::zelk, Method::custom}},
                      MethodsCase{"existingIdeas", false, false, Method::ideas, {Method::zelk, Method::ideas, Method::custom}},
                      MethodsCase{"existingAll", false, true, Method::custom, {Method::zelk, Method::para, Method::ideas, Method::custom}}),
    [](const auto &info) { return std::string(info.param.name); });

struct AreasCase
{
    const char *name;
    QList<Life> life;
    QStringList areas;
};

class OnboardingAreas : public ::testing::TestWithParam<AreasCase>
{
};

// The choices go into a QSet, which has no order of its own, so the order of the areas must come
// from suggestedAreas and not from how the chips were pressed.
TEST_P(OnboardingAreas, SuggestedAreasFollowTheFixedOrder)
{
    QSet<Life> life;
    for (const Life each : GetParam().life)
        life.insert(each);
    EXPECT_EQ(OnboardingView::suggestedAreas(life), GetParam().areas);
}

// Work gives one area, study one, personal two and side projects none. With all four chosen the
// result is Work, Learning, Health, Finances, whatever the order of pressing.
INSTANTIATE_TEST_SUITE_P(Cases, OnboardingAreas,
    ::testing::Values(AreasCase{"byDefault", {Life::work, Life::personal}, {u"Work"_s, u"Health"_s, u"Finances"_s}},
                      AreasCase{"personalAlone", {Life::personal}, {u"Health"_s, u"Finances"_s}},
                      AreasCase{"sideAlone", {Life::side}, {}},
                      AreasCase{"none", {}, {}},
                      AreasCase{"pressedInAnyOrder", {Life::personal, Life::study, Life::side, Life::work},
                                {u"Work"_s, u"Learning"_s, u"Health"_s, u"Finances"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(OnboardingTest, ChipsToggleWhatTheNotesAreFor)
{
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"onboardingStep"_s, u"context"_s);
    showRoot();
    // Work and personal life are on from the start, so these two presses turn them off and leave
    // nothing chosen.
    press("chip", "life", u"Work"_s);
    press("chip", "life", u"Personal life"_s);
    EXPECT_TRUE(view()->life().isEmpty());
    EXPECT_TRUE(view()->suggestedAreas().isEmpty());
    press("chip", "life", u"Side projects"_s);
    EXPECT_EQ(view()->life(), QSet<Life>{Life::side});
    EXPECT_TRUE(named("chip", "life", u"Side projects"_s)->property("on").toBool());
    // Continue still works.
    press("continue");
    EXPECT_EQ(view()->step(), Step::assistants);
}

// The appearance changes while the view holds choices that are not stored anywhere yet, so a new
// view would lose them. The same view object must survive and still show the folder and the chip.
TEST_F(OnboardingTest, AnotherAppearanceKeepsTheChoices)
{
    showRoot();
    choose("startFresh", place.file(u"Zelk"_s));
    press("chip", "life", u"Study"_s);
    OnboardingView *before = view();
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"appearance"_s, u"dark"_s);
    Appearance::shared().refresh();
    settle();
    EXPECT_EQ(view(), before);
    EXPECT_EQ(view()->step(), Step::context);
    EXPECT_EQ(view()->chosenFolder(), place.file(u"Zelk"_s));
    EXPECT_TRUE(view()->life().contains(Life::study));
    // The chip is looked up again rather than kept from before, as the page may have been built
    // anew in the new colours.
    EXPECT_TRUE(named("chip", "life", u"Study"_s)->property("on").toBool());
}

TEST_F(OnboardingTest, ANarrowWindowShrinksInProportionAndAWideOneDoesNot)
{
    showRoot();
    root->resize(1000, 700);
    settle();
    // 1000 / 1280 is 0.78125, so the 60 pixel title is asked for at 46.875 and the 165 pixel
    // mascot comes to 128 once the fraction is cut off.
    EXPECT_DOUBLE_EQ(view()->scale(), 1000.0 / 1280);
    auto *title = view()->page()->findChild<Label *>(u"welcomeTitle"_s);
    EXPECT_EQ(title->font().pixelSize(), Theme::font(60 * 1000.0 / 1280).pixelSize());
    EXPECT_LT(title->font().pixelSize(), Theme::font(60).pixelSize());
    EXPECT_EQ(view()->mascot()->width(), int(165 * 1000.0 / 1280));
    root->resize(1600, 900);
    settle();
    // 1600 / 1280 would be 1.25, but the scale stops at 1 and the mascot keeps its 165 pixels.
    EXPECT_DOUBLE_EQ(view()->scale(), 1);
    EXPECT_EQ(view()->mascot()->width(), 165);
    // The mascot's centre stands at 84 percent of the view's width, give or take a pixel of
    // rounding.
    EXPECT_NEAR(view()->mascot()->geometry().center().x(), 0.84 * view()->width(), 1);
}

// --- Creating and adopting ---

TEST_F(OnboardingTest, AFreshVaultGetsTheTemplateFoldersAndOpens)
{
    showRoot();
    // The parent "deep" doesn't exist either, so creation has to make the whole path.
    const QString folder = place.file(u"deep/Zelk"_s);
    choose("startFresh", folder);
    EXPECT_EQ(panels, QList<Panel>{Panel::newLocation});
    // Nothing is written before the last step.
    EXPECT_FALSE(QFileInfo::exists(folder));
    toPreview();
    EXPECT_FALSE(view()->page()->findChild<Label *>(u"existingNotes"_s));
    createVault();
    // The expected template is built in the app's content language, as the folder names depend on
    // it.
    const Organization zelk = Organization::templateFor(Method::zelk, ContentLanguage::app());
    // No areas place: no area folders anywhere.
    EXPECT_EQ(topFolders(folder), placeFolders(zelk));
    // Work and personal life are on by default and do suggest areas, but the Zelk template has
    // nowhere to put them, so its folders stay empty.
    for (const Organization::Place &each : zelk.places)
        EXPECT_TRUE(topFolders(folder + u'/' + each.folder).isEmpty()) << each.folder.toStdString();
    // Reads the organization back from its file in the vault and expects exactly the template it
    // came from.
    EXPECT_EQ(Organization::read(folder + u'/' + Organization::fileName()), zelk);
    ASSERT_TRUE(model->vault());
    EXPECT_EQ(model->vault()->root(), folder);
    EXPECT_EQ(model->route(), Route(Route::today));
}

class OnboardingPreviewLanguage : public OnboardingTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(OnboardingPreviewLanguage, NamesTheFoldersAsTheyWillBeMade)
{
    QTranslator catalog;
    ASSERT_TRUE(catalog.load(QString::fromLatin1(GetParam())));
    // Installed before the window is built, so the texts are made in this language from the start.
    QCoreApplication::installTranslator(&catalog);
    // Declared after the catalog, so it runs before the catalog is destroyed, and also when an
    // assertion ends the test early.
    const auto removed = qScopeGuard([&] { QCoreApplication::removeTranslator(&catalog); });
    showRoot();
    const QString folder = place.file(u"Zelk"_s);
    choose("startFresh", folder);
    toPreview();
    QStringList shown = treeTexts();
    // The Inbox keeps its English name in every language.
    EXPECT_TRUE(shown.contains(u"Inbox"_s)) << shown.join(u", "_s).toStdString();
    createVault();
    QStringList made = topFolders(folder);
    // The tree doesn't show .zelk. The Zelk method has no area rows, so what remains of both lists
    // is top-level folders and they can be compared whole.
    made.removeAll(u".zelk"_s);
    shown.sort();
    made.sort();
    EXPECT_EQ(shown, made);
}

// The test's name is what follows the first underscore, so ":/i18n/zelk_pt_BR" becomes "pt_BR".
INSTANTIATE_TEST_SUITE_P(Languages, OnboardingPreviewLanguage,
                         ::testing::Values(":/i18n/zelk_pt_BR", ":/i18n/zelk_es", ":/i18n/zelk_en"),
                         [](const auto &info) { return QString::fromLatin1(info.param).section(u'_', 1).toStdString(); });

TEST_F(OnboardingTest, AnAdoptedFolderKeepsItsNotesAndShowsTheirCount)
{
    const QString folder = place.mkdir(u"Obsidian"_s);
    // The three notes hold what a careless rewrite would change: front matter and a task here, a
    // Windows line end with no final newline in the second, nothing at all in the third.
    const QByteArray plan = "---\ntags: [work]\n---\n# Plan\n\n- [ ] call Ana\n";
    place.write(u"Obsidian/Plan.md"_s, plan);
    place.write(u"Obsidian/Projects/Launch.md"_s, "Launch\r\nno final line");
    place.write(u"Obsidian/areas/Home.md"_s, "");
    showRoot();
    choose("chooseFolder", folder);
    // "Projects" and the lower-case "areas" count as two roles, so case doesn't matter here.
    EXPECT_EQ(view()->method(), Method(Method::para));
    press("continue");
    // Continue starts the count and the result arrives later, so the test waits for it before
    // moving on to the preview.
    ASSERT_TRUE(waitFor([&] { return view()->existingNotes() == 3; }, 60000));
    press("continue");
    press("continue");
    auto *count = view()->page()->findChild<Label *>(u"existingNotes"_s);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), Catalog::fill(Catalog::tr("%lld existing notes"), {u"3"_s}));
    createVault();
    EXPECT_EQ(place.read(u"Obsidian/Plan.md"_s), plan);
    EXPECT_EQ(place.read(u"Obsidian/Projects/Launch.md"_s), "Launch\r\nno final line");
    EXPECT_EQ(place.read(u"Obsidian/areas/Home.md"_s), "");
    // Only the missing places are made, and the areas go into the existing areas folder.
    EXPECT_EQ(topFolders(folder), (QStringList{u".zelk"_s, u"Archive"_s, u"Inbox"_s, u"Projects"_s, u"Resources"_s, u"areas"_s}));
    // These are the areas suggested for work and personal life, the choices that are on by
    // default.
    EXPECT_EQ(topFolders(folder + u"/areas"_s), (QStringList{u"Finances"_s, u"Health"_s, u"Work"_s}));
}

TEST_F(OnboardingTest, ANewVaultAfterAnExistingFolderShowsNoCount)
{
    const QString folder = place.mkdir(u"Notes"_s);
    place.write(u"Notes/A.md"_s, "a");
    showRoot();
    choose("chooseFolder", folder);
    // Continue counts, then the user goes back for a new vault before looking.
    press("continue");
    press("back");
    press("back");
    choose("startFresh", place.file(u"Zelk"_s));
    press("continue");
    // Gives the first folder's count time to arrive late. It must not be taken as the count of the
    // new vault.
    settle();
    press("continue");
    press("continue");
    EXPECT_EQ(view()->existingNotes(), 0);
    EXPECT_FALSE(view()->page()->findChild<Label *>(u"existingNotes"_s));
}

TEST_F(OnboardingTest, AFailureShowsTheNoticeAndStays)
{
    // An ordinary file stands where a parent folder is needed, so the vault folder can't be made,
    // whatever rights the user has.
    place.write(u"blocker"_s, "a file where the folder should go");
    showRoot();
    choose("startFresh", place.file(u"blocker/Zelk"_s));
    toPreview();
    press("createVault");
    // The failure is reported through the model's notice, some time after the click. The checks
    // after it make sure that no half-made vault was opened and the creating state was ended.
    ASSERT_TRUE(waitFor([&] { return model->modal().has_value(); }, 60000));
    EXPECT_EQ(model->modal()->title, Catalog::tr("Something went wrong"));
    settle();
    EXPECT_FALSE(model->vault());
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->step(), Step::preview);
    EXPECT_FALSE(view()->isCreating());
    // Once the notice is dismissed it can be pressed again.
    model->setModal(std::nullopt);
    settle();
    EXPECT_TRUE(named("createVault")->isEnabled());
}

// Run in a child process per language (the catalog is chosen once per process).
TEST(OnboardingCreateChild, AFreshParaVaultInTheLanguage)
{
    // An ordinary run of all tests skips this one; OnboardingCreateLanguage sets the variable and
    // runs it in a process of its own.
    if (qEnvironmentVariableIsEmpty("ZELK_TEST_PINNED"))
        GTEST_SKIP() << "run by OnboardingCreateLanguage";
    QSettings(u"Zelk"_s, u"Zelk"_s).clear();
    // The language is stored before InterfaceLanguage reads it. The fixture isn't used, because
    // its SetUp would start the language before this value is there.
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"AppleLanguages"_s, qEnvironmentVariable("ZELK_TEST_PINNED"));
    InterfaceLanguage::start();
    TempFolder place;
    const QString folder = place.file(u"Zelk"_s);
    // Captures a local variable by reference, so the chooser is emptied again at the end of the
    // test.
    OnboardingView::chooser = [&](QWidget *, Panel, std::function<void(const QString &)> chosen) { chosen(folder); };
    AppModel model;
    RootView root(&model);
    root.resize(1280, 800);
    root.show();
    auto *view = qobject_cast<OnboardingView *>(root.content());
    ASSERT_TRUE(view);
    // The flow is driven by direct calls instead of clicks, in the order a user would go:
    // location, method, preview, create.
    view->chooseNewLocation();
    view->setMethod(Method::para);
    view->prepareOverview();
    view->setStep(Step::preview);
    view->create();
    ASSERT_TRUE(waitFor([&] { return root.mainView() != nullptr; }, 60000));
    const Organization para = Organization::templateFor(Method::para, ContentLanguage::app());
    EXPECT_EQ(topFolders(folder), placeFolders(para));
    // The area folders carry translated names, so they are sorted after translation to match the
    // order topFolders gives.
    QStringList areas{Catalog::tr("Work"), Catalog::tr("Health"), Catalog::tr("Finances")};
    areas.sort();
    // Only the place with the areas role gets subfolders; the others must be empty.
    for (const Organization::Place &each : para.places)
        EXPECT_EQ(topFolders(folder + u'/' + each.folder), each.role == Bucket::areas ? areas : QStringList())
            << each.folder.toStdString();
    EXPECT_EQ(Organization::read(folder + u'/' + Organization::fileName()), para);
    OnboardingView::chooser = {};
}

class OnboardingCreateLanguage : public ::testing::TestWithParam<const char *>
{
};

TEST_P(OnboardingCreateLanguage, CreatesTheVaultInTheLanguage)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ZELK_TEST_PINNED"_s, QString::fromLatin1(GetParam()));
    child.setProcessEnvironment(environment);
    // Errors and ordinary output come together in one text, which is printed whole if the child
    // fails.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program again, limited to the child test.
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=OnboardingCreateChild.*"_s});
    // Twice the child's own limit for creating the vault, so a slow creation is reported by the
    // child rather than cut off here.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone isn't enough: gtest also returns 0 when the test was skipped or the
    // filter matched nothing. This line appears only if one test really passed.
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
}

// gtest doesn't allow a hyphen in a test's name, so "pt-BR" becomes "ptBR".
INSTANTIATE_TEST_SUITE_P(Languages, OnboardingCreateLanguage, ::testing::Values("en", "pt-BR", "es"),
    [](const auto &info) { return QString::fromLatin1(info.param).remove(u'-').toStdString(); });

// --- Assistants ---

TEST_F(OnboardingTest, TheReadyAssistantIsSwitchedOnAfterTheCheck)
{
    // The tools are in place before the assistants step, whose check looks for them.
    installTools();
    showRoot();
    choose("startFresh", place.file(u"Zelk"_s));
    press("continue");
    ASSERT_TRUE(probed());
    EXPECT_EQ(badge(AssistantProvider::codex), Catalog::tr("Not installed"));
    // A ready assistant has an empty badge.
    EXPECT_EQ(badge(AssistantProvider::claude), QString());
    EXPECT_TRUE(toggle(AssistantProvider::claude)->isOn());
    EXPECT_FALSE(toggle(AssistantProvider::codex)->isOn());
    EXPECT_TRUE(named("continue")->isEnabled());

    // All off, Back, Continue: the check switches the ready one on again.
    QTest::mouseClick(toggle(AssistantProvider::claude), Qt::LeftButton);
    EXPECT_TRUE(view()->allowed().isEmpty());
    press("back");
    press("continue");
    // Coming back to the step runs the check again. With no assistant switched on, the ready one
    // is switched on as it was the first time.
    ASSERT_TRUE(waitFor([&] { return view()->allowed().contains(AssistantProvider::claude); }, 60000));
    settle();
    EXPECT_TRUE(toggle(AssistantProvider::claude)->isOn());

    // After creation the permissions allow Claude only, and the server answers for the vault.
    press("continue");
    press("continue");
    createVault();
    const QString access = AIAccess::defaultDirectory() + u"/ai-access.json"_s;
    // The permissions file is written in the background, so it is read again until the three
    // values are right. They must name the new vault as well as allow claude and refuse codex.
    ASSERT_TRUE(waitFor([&] {
        const QJsonObject stored = QJsonDocument::fromJson(readFile(access)).object();
        return stored.value(u"allowsClaude"_s) == QJsonValue(true) && stored.value(u"allowsCodex"_s) == QJsonValue(false)
               && stored.value(u"vaultPath"_s) == QJsonValue(place.file(u"Zelk"_s));
    }, 60000)) << readFile(access).toStdString();
    // Asks the server itself for the folders, which shows that it accepts the permissions and
    // serves this vault.
    const QString listed = resultText(callServer(u"list_folders"_s, {}));
    for (const Organization::Place &each : Organization::templateFor(Method::zelk, ContentLanguage::app()).places)
        EXPECT_TRUE(listed.contains(each.folder)) << listed.toStdString();
}

TEST_F(OnboardingTest, AnAssistantSwitchedOnBeforeASlowCheckIsTheOnlyOne)
{
    installTools();
    // A claude whose sign-in check waits for the test.
    const QString slow = scenario.write(u"slow-claude"_s,
        "#!/bin/sh\nfor i in $(seq 600); do [ -f \"$ZELK_CHAT/release\" ] && exit 0; sleep 0.05; done\nexit 0\n");
    // Takes the place of the claude that installTools put there.
    ASSERT_TRUE(installChatTool(u"claude"_s, slow));
    showRoot();
    choose("startFresh", place.file(u"Zelk"_s));
    press("continue");
    // Clicked while claude's check is still held up, so this choice is made before any result that
    // could switch something on.
    QTest::mouseClick(toggle(AssistantProvider::codex), Qt::LeftButton);
    EXPECT_EQ(view()->allowed(), QSet<AssistantProvider>{AssistantProvider::codex});
    scenario.write(u"release"_s, "");
    ASSERT_TRUE(probed());
    EXPECT_EQ(model->chat()->statuses().value(AssistantProvider::claude), AssistantStatus::ready);
    // Claude is ready now but stays off, because a choice already made wins over the check. Codex
    // stays on although it is reported as not installed.
    EXPECT_EQ(view()->allowed(), QSet<AssistantProvider>{AssistantProvider::codex});
    EXPECT_FALSE(toggle(AssistantProvider::claude)->isOn());
    EXPECT_TRUE(toggle(AssistantProvider::codex)->isOn());
}

// --- Sync ---

TEST_F(OnboardingTest, GitHubNeedsARemoteAsTypedAndKeepsIt)
{
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"onboardingStep"_s, u"sync"_s);
    showRoot();
    // SetUp removed the home's Library folder and nothing made an iCloud Drive since, so its card
    // is disabled.
    EXPECT_FALSE(named("syncOption", "choice", int(SyncChoice::icloud))->isEnabled());
    press("syncOption", "choice", int(SyncChoice::github));
    auto *field = view()->page()->findChild<ZelkField *>(u"remoteField"_s);
    ASSERT_TRUE(field);
    EXPECT_FALSE(named("continue")->isEnabled());
    // Return presses Continue only once it is enabled.
    field->lineEdit()->setFocus();
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(view()->step(), Step::sync);
    // One space is enough to enable Continue: the text is checked as typed, without trimming.
    QTest::keyClicks(field->lineEdit(), u" "_s);
    EXPECT_TRUE(named("continue")->isEnabled());
    QTest::keyClicks(field->lineEdit(), u"git@github.com:me/n.git"_s);
    press("syncOption", "choice", int(SyncChoice::local));
    EXPECT_FALSE(view()->page()->findChild<ZelkField *>(u"remoteField"_s));
    EXPECT_TRUE(named("continue")->isEnabled());
    press("syncOption", "choice", int(SyncChoice::github));
    // The field left the page with the local choice, so the new one has to be looked up; the old
    // pointer can't be used. The typed text comes back with its leading space.
    field = view()->page()->findChild<ZelkField *>(u"remoteField"_s);
    EXPECT_EQ(field->text(), u" git@github.com:me/n.git"_s);
    field->lineEdit()->setFocus();
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(view()->step(), Step::preview);
}

TEST_F(OnboardingTest, GitHubConnectsTheNewVaultToTheTrimmedRemote)
{
    const QString remote = place.file(u"remote.git"_s);
    // A bare repository stands in for GitHub, so the connection works without a network or an
    // account. Its branch is set to main so that git's own default doesn't matter.
    run(u"git"_s, {u"init"_s, u"-q"_s, u"--bare"_s, u"-b"_s, u"main"_s, remote});
    const QString folder = place.file(u"Zelk"_s);
    showRoot();
    choose("startFresh", folder);
    press("continue");
    press("continue");
    press("syncOption", "choice", int(SyncChoice::github));
    // The space and the line break around the path would make it useless to git. The address
    // stored as origin must be without them.
    view()->setRemote(u" "_s + remote + u"\n"_s);
    press("continue");
    createVault();
    // Connecting and the first sync go on after the main window has opened, so both conditions are
    // awaited.
    ASSERT_TRUE(waitFor([&] { return model->sync().isConnected && !model->sync().isSyncing; }, 60000));
    EXPECT_EQ(git(folder, {u"remote"_s, u"get-url"_s, u"origin"_s}), remote);
    // A commit in the bare repository proves that the vault was pushed, not just connected.
    EXPECT_FALSE(git(remote, {u"log"_s, u"--oneline"_s, u"-1"_s}).isEmpty());
}

TEST_F(OnboardingTest, ICloudMovesTheVaultUnlessItIsInsideOrARepository)
{
    const QString drive = ICloudDrive::directory();
    // The folder's existence is what makes iCloud Drive available, so it is made before the
    // window.
    QDir().mkpath(drive);
    // A folder outside moves in.
    showRoot();
    choose("startFresh", place.file(u"Zelk"_s));
    press("continue");
    press("continue");
    ASSERT_TRUE(named("syncOption", "choice", int(SyncChoice::icloud)));
    EXPECT_EQ(named("syncOption", "choice", int(SyncChoice::icloud))->findChild<Label *>(u"detail"_s)->text(),
              Catalog::tr("The vault moves to iCloud Drive and reaches your iPhone and iPad."));
    press("syncOption", "choice", int(SyncChoice::icloud));
    EXPECT_EQ(view()->syncChoice(), SyncChoice::icloud);
    press("continue");
    createVault();
    // The vault is first created where the user chose and then moved, so its root changes after
    // the main window is up.
    ASSERT_TRUE(waitFor([&] { return model->vault() && model->vault()->root() == drive + u"/Zelk"_s; }, 60000));
    // The old folder must be gone: the vault is moved, not copied.
    EXPECT_FALSE(QFileInfo::exists(place.file(u"Zelk"_s)));
    EXPECT_TRUE(QFileInfo(drive + u"/Zelk/.zelk/organization.json"_s).isFile());
}

TEST_F(OnboardingTest, ICloudLeavesAFolderInsideAndRoutesARepositoryToSync)
{
    QDir().mkpath(ICloudDrive::directory());
    const QString inside = ICloudDrive::directory() + u"/Notes"_s;
    showRoot();
    view()->setSyncChoice(SyncChoice::icloud);
    // Called directly on a path, without creating a vault. This folder already lies in iCloud
    // Drive, so there is nothing to move and no vault is opened from it.
    view()->applySync(inside);
    settle();
    EXPECT_FALSE(model->vault());
    const QString repository = place.mkdir(u"Repo"_s);
    run(u"git"_s, {u"init"_s, u"-q"_s, repository});
    view()->applySync(repository);
    // A git repository isn't moved into iCloud Drive. The app shows the sync page instead, and the
    // folder stays where it is.
    EXPECT_EQ(model->route(), Route(Route::sync));
    EXPECT_TRUE(QFileInfo(repository).isDir());
}

TEST_F(OnboardingTest, WithoutICloudDriveTheCardCannotBeChosen)
{
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"onboardingStep"_s, u"sync"_s);
    showRoot();
    QAbstractButton *card = named("syncOption", "choice", int(SyncChoice::icloud));
    EXPECT_EQ(card->findChild<Label *>(u"detail"_s)->text(), Catalog::tr("Turn on iCloud Drive in System Settings first."));
    // Clicks directly because press would fail on a disabled button, and here the click is meant
    // to have no effect.
    QTest::mouseClick(card, Qt::LeftButton);
    settle();
    EXPECT_EQ(view()->syncChoice(), SyncChoice::local);
}

// --- The structure tree ---

struct TreeCase
{
    const char *name;
    Method method;
    QList<Life> life;
    // In the form treeTexts gives: headers plain, areas with two spaces in front.
    QStringList rows;
};

class OnboardingTree : public OnboardingTest, public ::testing::WithParamInterface<TreeCase>
{
};

TEST_P(OnboardingTree, HeadersAreasAndInboxLast)
{
    showRoot();
    choose("startFresh", place.file(u"Zelk"_s));
    view()->setMethod(GetParam().method);
    // toggleLife flips a choice, so it is called only where the current state differs from the
    // wanted one. For the study case that turns work and personal off and study on.
    for (const Life each : Life::allCases())
        if (view()->life().contains(each) != GetParam().life.contains(each))
            view()->toggleLife(each);
    view()->setStep(Step::preview);
    settle();
    EXPECT_EQ(treeTexts(), GetParam().rows);
}

// Areas appear only under PARA; the Zelk and ideas cases have choices that suggest areas but no
// place for them.
INSTANTIATE_TEST_SUITE_P(Methods, OnboardingTree,
    ::testing::Values(
        TreeCase{"zelk", Method::zelk, {Life::work, Life::personal},
                 {u"Sources"_s, u"Knowledge"_s, u"In progress"_s, u"Done"_s, u"Inbox"_s}},
        TreeCase{"para", Method::para, {Life::work, Life::personal},
                 {u"Projects"_s, u"Areas"_s, u"  Work"_s, u"  Health"_s, u"  Finances"_s, u"Resources"_s, u"Archive"_s, u"Inbox"_s}},
        TreeCase{"paraStudy", Method::para, {Life::study},
                 {u"Projects"_s, u"Areas"_s, u"  Learning"_s, u"Resources"_s, u"Archive"_s, u"Inbox"_s}},
        TreeCase{"ideas", Method::ideas, {Life::work}, {u"Sources"_s, u"Ideas"_s, u"Archive"_s, u"Inbox"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
