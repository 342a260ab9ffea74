// The lesson screen over real vaults: paging by Return and clicks, Back, the progress bar's
// label, the practice gate, the done page's ways on, the finished record, and every guide
// driven to its end in English, Portuguese and Spanish (each in a process of its own).
#include "LessonSupport.h"
#include "app/InLanguage.h"
#include "app/HoverRing.h"

#include "model/GuideProgress.h"
#include "views/guides/GuidesView.h"

#include <QProcess>
#include <QTranslator>

namespace zelk::test {
namespace {

using Stage = GuideLessonContent::Stage;

// Drives the lesson screen as a reader would and checks where it stands after each press. A lesson
// runs through its steps, bullet by bullet, then a practice page that holds Continue back until
// the exercise is finished, then a done page that records the guide and offers ways on. Most tests
// open a fixture vault, call lesson with a guide's id and work on the content it returns. The
// record of finished guides lives in the settings, so it outlasts any one screen. The language
// test starts this same program again for each language and reads what the worker test prints.
QString barLabel(GuideLessonContent *content)
{
    return content->progress()->accessibleName();
}

// Entering a step shows its first bullet at once, so a step with three bullets takes two presses
// to fill and a third to leave. The scene's focus follows the newest bullet, counted from 0.
TEST_F(LessonTest, BulletsAppearOnePerPressThenTheNextStep)
{
    open(str("zelk"));
    GuideLessonContent *content = lesson(str("zelk-method"))->content();
    ASSERT_NE(content, nullptr);
    const QList<Guide::Step> steps = Guide::named(u"zelk-method", Guide::Language::english)->steps();
    // Guards the count of presses: with bullets on the first step, one Return would not reach the
    // second.
    ASSERT_TRUE(steps[0].bullets().isEmpty());
    const qsizetype bullets = steps[1].bullets().size();
    ASSERT_GE(bullets, 3);
    pressReturn(content);
    ASSERT_EQ(content->stage(), (Stage{Stage::step, 1}));
    for (int shown = 1; shown <= bullets; ++shown) {
        EXPECT_EQ(content->page()->findChildren<QWidget *>(str("bullet")).size(), shown);
        EXPECT_EQ(content->scene()->focus(), shown - 1);
        if (shown < bullets)
            pressReturn(content);
    }
    EXPECT_EQ(content->stage(), (Stage{Stage::step, 1}));
    pressReturn(content);
    EXPECT_EQ(content->stage(), (Stage{Stage::step, 2}));
    EXPECT_EQ(content->revealed(), 1);
}

// No bullet means no focus at all, not focus 0, and the step still costs one press.
TEST_F(LessonTest, ABulletlessStepMovesInOnePressWithItsSceneUnfocused)
{
    open(str("para"));
    GuideLessonContent *content = lesson(str("weekly-review"))->content();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->scene()->focus(), std::nullopt);
    click(content->continueButton());
    EXPECT_EQ(content->stage(), (Stage{Stage::step, 1}));
}

TEST_F(LessonTest, BackShowsThePreviousStepWhole)
{
    open(str("para"));
    GuideLessonContent *content = lesson(str("para"))->content();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->backButton()->isHidden());
    const QList<Guide::Step> steps = Guide::named(u"para", Guide::Language::english)->steps();
    // A step takes as many presses as it has bullets, or one if it has none: the first bullet is
    // there on arrival, and the last press moves on.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < std::max<qsizetype>(1, steps[i].bullets().size()); ++k)
            click(content->continueButton());
    ASSERT_EQ(content->stage(), (Stage{Stage::step, 2}));
    EXPECT_FALSE(content->backButton()->isHidden());
    click(content->backButton());
    EXPECT_EQ(content->stage(), (Stage{Stage::step, 1}));
    // A step without bullets still counts as 1 revealed, hence the lower bound.
    const int all = std::max<int>(1, int(steps[1].bullets().size()));
    EXPECT_EQ(content->revealed(), all);
    // Back undoes one bullet at a time down to the first, and only the next Back leaves the step.
    // With three bullets that is 3, 2, 1, then the previous step, which again appears whole.
    for (int k = all; k > 1; --k) {
        click(content->backButton());
        EXPECT_EQ(content->revealed(), k - 1);
    }
    click(content->backButton());
    EXPECT_EQ(content->stage(), (Stage{Stage::step, 0}));
    EXPECT_EQ(content->revealed(), std::max<int>(1, int(steps[0].bullets().size())));
    // No Back on the first step, however many of its bullets show.
    EXPECT_TRUE(content->backButton()->isHidden());
}

// Presses Continue until the practice page.
void toPractice(GuideLessonContent *content)
{
    // The limit of 50 turns a lesson that stops moving into a failed check instead of an endless
    // loop. On a page that is not a step it does nothing.
    for (int guard = 0; guard < 50 && content->stage().kind == Stage::step; ++guard)
        click(content->continueButton());
}

// The bar counts the practice and done pages as well: this guide has five steps, so practice is 6
// of 7 and done is 7 of 7.
TEST_F(LessonTest, TheBarCountsStepsAndContinueWaitsForThePractice)
{
    open(str("para"));
    GuideLessonView *view = lesson(str("para"));
    GuideLessonContent *content = view->content();
    EXPECT_EQ(barLabel(content), str("Step 1 of 7"));
    toPractice(content);
    EXPECT_EQ(barLabel(content), str("Step 6 of 7"));
    // Jumps the fill animation to its end, since the lit segments are read from its current state
    // and would lag behind the label.
    content->progress()->animation()->setCurrentTime(content->progress()->animation()->duration());
    EXPECT_EQ(content->progress()->litSegments(), 6);
    EXPECT_FALSE(content->continueButton()->isEnabled());
    // Return must be held back as well as the button, or the keyboard would skip the exercise.
    pressReturn(content);
    EXPECT_EQ(content->stage().kind, Stage::practice);
    finish(content->practicePage(), *Guide::named(u"para", Guide::Language::english));
    EXPECT_TRUE(content->continueButton()->isEnabled());
    // Back and return: the exercise is new, Continue is on at once.
    click(content->backButton());
    click(content->continueButton());
    EXPECT_EQ(content->stage().kind, Stage::practice);
    EXPECT_TRUE(content->continueButton()->isEnabled());
    pressReturn(content);
    EXPECT_EQ(content->stage().kind, Stage::done);
    EXPECT_EQ(barLabel(content), str("Step 7 of 7"));
    EXPECT_FALSE(content->continueButton()->isVisible());
}

// One segment fewer than the seven above, so the total comes from the guide and is not fixed.
TEST_F(LessonTest, TheCaptureGuideHasSixSegments)
{
    open(str("para"));
    GuideLessonContent *content = lesson(str("capture"))->content();
    EXPECT_EQ(barLabel(content), str("Step 1 of 6"));
}

// The finished record before the lesson, the guide taken to its end, and the record expected
// afterwards, both as comma-separated ids.
struct RecordCase
{
    const char *name;
    const char *stored;
    const char *id;
    const char *expected;
};

class LessonRecord : public LessonTest, public ::testing::WithParamInterface<RecordCase>
{
};

TEST_P(LessonRecord, ReachingTheDonePageRecordsTheGuide)
{
    QSettings settings(str("Zelk"), str("Zelk"));
    // Stored and synced before the screen opens, so the lesson adds to this record and not to an
    // empty one.
    settings.setValue(str("completedGuides"), str(GetParam().stored));
    settings.sync();
    open(str("para"));
    GuideLessonContent *content = lesson(str(GetParam().id))->content();
    toPractice(content);
    finish(content->practicePage(), *Guide::named(str(GetParam().id), Guide::Language::english));
    click(content->continueButton());
    EXPECT_EQ(GuideProgress::read(), str(GetParam().expected));
}

// The result is sorted, without duplicates or empty entries. The messy record ",para,,capture"
// loses its two empty parts, gains weekly-review and comes out in alphabetical order; finishing
// capture a second time changes nothing.
INSTANTIATE_TEST_SUITE_P(GuideLesson, LessonRecord,
                         ::testing::Values(RecordCase{"empty", "", "capture", "capture"},
                                           RecordCase{"alreadyThere", "capture,para", "capture", "capture,para"},
                                           RecordCase{"messy", ",para,,capture", "weekly-review", "capture,para,weekly-review"}),
                         [](const auto &info) { return std::string(info.param.name); });

// An unquoted comma in an ini file makes QSettings return a list instead of a string, so read has
// to accept both forms. The new id is put in its sorted place, between capture and para, not at
// the end.
TEST_F(LessonTest, AHandWrittenListReadsBackJoined)
{
    // "capture,para" written by hand in the settings file reads back as a list.
    QSettings(str("Zelk"), str("Zelk")).setValue(str("completedGuides"), QStringList{str("capture"), str("para")});
    EXPECT_EQ(GuideProgress::read(), str("capture,para"));
    EXPECT_EQ(GuideProgress::adding(str("layered-summary"), GuideProgress::read()), str("capture,layered-summary,para"));
}

// The list is opened straight after the done page, with no rescan or restart, so it has to take
// the new record from the settings. Cards are told apart by their guideID property.
TEST_F(LessonTest, TheGuidesListShowsAFinishAtOnce)
{
    open(str("para"));
    GuideLessonContent *content = lesson(str("capture"))->content();
    toPractice(content);
    finish(content->practicePage(), *Guide::named(u"capture", Guide::Language::english));
    click(content->continueButton());
    model->setRoute(Route::guides);
    settle();
    auto *list = screen<GuidesView>();
    ASSERT_NE(list, nullptr);
    for (Button *card : list->cards()) {
        if (card->property("guideID").toString() == str("capture")) {
            EXPECT_EQ(labelText(card, str("statusText")), str("Done"));
        }
    }
}

// A missing button gives a text that no guide expects, so the comparison fails with a readable
// message instead of following a null pointer.
QString onwardText(GuideLessonContent *content)
{
    auto *button = content->page()->findChild<Button *>(str("onwardButton"));
    return button ? button->text() : str("<none>");
}

// Walks the vault's own list in order: a guide that has a successor offers its title and leads to
// it, and the last one offers the whole list.
TEST_F(LessonTest, TheDonePageOffersTheNextGuideOrAllGuides)
{
    open(str("zelk"));
    // Has to ask for the method of the vault opened above, because order and contents of the list
    // depend on it.
    const QList<Guide::Guide> list = Guide::all(Guide::Language::english, Organization::Method::zelk);
    for (int i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].id.toStdString());
        GuideLessonContent *content = lesson(list[i].id)->content();
        toPractice(content);
        finish(content->practicePage(), list[i]);
        click(content->continueButton());
        const QString expected = i + 1 < list.size() ? str("Next: ") + list[i + 1].title : str("All guides");
        EXPECT_EQ(onwardText(content), expected);
        click(content->page()->findChild<Button *>(str("onwardButton")));
        EXPECT_EQ(model->route(), i + 1 < list.size() ? Route::guideWith(list[i + 1].id) : Route(Route::guides));
    }
    // The PARA guide is not in a zelk vault's list.
    GuideLessonContent *content = lesson(str("para"))->content();
    toPractice(content);
    finish(content->practicePage(), *Guide::named(u"para", Guide::Language::english));
    click(content->continueButton());
    // A guide opened from outside the list has no position in it and so no successor, which is why
    // it falls back to the full list.
    EXPECT_EQ(onwardText(content), str("All guides"));
}

class LessonInLanguage : public InLanguage<LessonTest>
{
};

// Runs once per language because the label's length changes the button's width. An empty answer
// from ringCut is the passing one; anything else describes the cut.
TEST_P(LessonInLanguage, ContinuesRingShowsWhole)
{
    open(str("zelk"));
    GuideLessonContent *content = lesson(str("zelk-method"))->content();
    ASSERT_NE(content, nullptr);
    auto *next = qobject_cast<FilledButton *>(content->continueButton());
    ASSERT_TRUE(next);
    EXPECT_EQ(ringCut(next), QString());
}

INSTANTIATE_TEST_SUITE_P(Languages, LessonInLanguage, ::testing::ValuesIn(languages), languageName);

// The view stays in place and holds the list as a child, with the route unchanged. Code that calls
// content must therefore expect null for an id that names no guide.
TEST_F(LessonTest, AnUnknownIdShowsTheGuidesList)
{
    open(str("para"));
    GuideLessonView *view = lesson(str("nope"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->content(), nullptr);
    EXPECT_NE(view->findChild<GuidesView *>(), nullptr);
    EXPECT_EQ(model->route(), Route::guideWith(str("nope")));
}

// Pairs a guide with the kind of screen its "try it" action must lead to.
struct TryCase
{
    const char *id;
    Route::Kind kind;
};

class LessonTry : public LessonTest, public ::testing::WithParamInterface<TryCase>
{
};

TEST_P(LessonTry, TryItOpensThePlaceOfTheMethod)
{
    open(str("para"));
    GuideLessonView *view = lesson(str(GetParam().id));
    ASSERT_NE(view, nullptr);
    GuideLessonContent *content = view->content();
    toPractice(content);
    finish(content->practicePage(), *Guide::named(str(GetParam().id), Guide::Language::english));
    click(content->continueButton());
    // Starts from a folder other than the expected one, so Inbox below can only come from the
    // action. The search text is set for the same reason: it has to be cleared.
    model->setNewNoteFolder(str("Projects"));
    if (GetParam().kind == Route::newNote) {
        // A search shows its results over the screen, so the capture case runs the action itself.
        model->setSearchText(str("something"));
        view->tryIt();
    } else {
        click(content->page()->findChild<Button *>(str("tryButton")));
    }
    // Only the kind is compared; what else a route carries is left out.
    EXPECT_EQ(model->route().kind, GetParam().kind);
    if (GetParam().kind == Route::newNote) {
        EXPECT_EQ(model->newNoteFolder(), str("Inbox"));
        EXPECT_EQ(model->searchText(), QString());
    }
}

INSTANTIATE_TEST_SUITE_P(GuideLesson, LessonTry,
                         ::testing::Values(TryCase{"para", Route::projects}, TryCase{"zelk-method", Route::inbox},
                                           TryCase{"capture", Route::newNote}, TryCase{"weekly-review", Route::review},
                                           TryCase{"layered-summary", Route::allNotes}),
                         [](const auto &info) {
                             std::string name = info.param.id;
                             // Test names may not contain hyphens, so "zelk-method" becomes
                             // "zelk_method".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Builds on SceneTest and not LessonTest, because here the motion setting itself changes from
// round to round.
class GuideLessonMotion : public SceneTest
{
};

TEST_F(GuideLessonMotion, APageChangeAnimatesUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        // Set before the screen is opened, so the lesson is built under the setting being tested.
        MotionScope motion(reduced);
        open(str("para"));
        model->setRoute(Route::guideWith(str("capture")));
        settle();
        GuideLessonContent *content = screen<GuideLessonView>()->content();
        click(content->continueButton());
        // Read straight after the click: a settle in between would give the animation time to end.
        EXPECT_EQ(content->pageAnimation()->state() == QAbstractAnimation::Running, !reduced);
        EXPECT_EQ(content->page()->graphicsEffect() != nullptr, !reduced);
        // The bar fills in both cases.
        EXPECT_EQ(content->progress()->animation()->state(), QAbstractAnimation::Running);
        toPractice(content);
        finish(content->practicePage(), *Guide::named(u"capture", Guide::Language::english));
        click(content->continueButton());
        auto *confetti = content->page()->findChild<GuideConfetti *>();
        // The confetti widget exists in both cases; reduced motion hides it and keeps its timer
        // from running.
        ASSERT_NE(confetti, nullptr);
        EXPECT_EQ(confetti->isVisible(), !reduced);
        EXPECT_EQ(confetti->isTicking(), !reduced);
        model->setRoute(Route::guides);
        settle();
        // The screens point to the model, so they are destroyed first. Both go before the next
        // round opens its own.
        root.reset();
        model.reset();
        settle();
    }
}

// Worker mode: every guide of the pinned language driven to its done page by Return and clicks.
TEST(GuideLessonChild, DriveEveryGuide)
{
    // The pinned language must be in the settings before InterfaceLanguage::start runs, as that is
    // where it is picked up.
    QSettings(str("Zelk"), str("Zelk")).setValue(str("AppleLanguages"), qEnvironmentVariable("ZELK_TEST_PINNED"));
    InterfaceLanguage::start();
    AppEntry::registerScreens();
    MotionScope motion(true);
    TempFolder vault;
    // Works on a copy, so nothing the lessons do can change the fixture.
    copyFolder(fixturePath(str("para")), vault.path());
    AppModel model;
    model.setVault(Vault(vault.path()));
    model.rescan();
    const Guide::Language language = ContentLanguage::app();
    for (const Guide::Guide &guide : Guide::all(language)) {
        GuideLessonView view(&model, guide.id);
        view.resize(1000, 800);
        view.show();
        view.activateWindow();
        GuideLessonContent *content = view.content();
        // Return is sent as a key press, so the shown and activated view also needs its content
        // focused.
        content->setFocus();
        settle();
        int presses = 0;
        // Sixty presses is the ceiling; a lesson that gets stuck is reported below as not done
        // instead of hanging the worker.
        while (content->stage().kind == GuideLessonContent::Stage::step && presses < 60) {
            pressReturn(content);
            ++presses;
        }
        finish(content->practicePage(), guide);
        pressReturn(content);
        // One line per guide for the parent: id, 1 if the done page was reached or 0 if not, and
        // the title shown there, for example "capture|1|You got it".
        std::printf("%s|%d|%s\n", guide.id.toUtf8().constData(), content->stage().kind == GuideLessonContent::Stage::done,
                    content->findChild<Label *>(str("doneTitle")) ? content->findChild<Label *>(str("doneTitle"))->text().toUtf8().constData() : "");
    }
    std::printf("record|%s\n", GuideProgress::read().toUtf8().constData());
}

// The language is chosen once as the program starts, so each one gets a fresh process, which runs
// only the worker test and reports through its output.
TEST(GuideLessonLanguages, EveryGuideRunsToTheEndInEveryLanguage)
{
    // The done title is compared only where one is given, here for English; the other two
    // languages are checked for reaching the end.
    for (const auto &[pinned, language, done] : {std::tuple{"en", Guide::Language::english, "You got it"},
                                                 std::tuple{"pt-BR", Guide::Language::portuguese, ""},
                                                 std::tuple{"es", Guide::Language::spanish, ""}}) {
        SCOPED_TRACE(pinned);
        QProcess child;
        // Starts from the parent's environment so the child keeps its display and library
        // settings, with the pinned language added.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(str("ZELK_TEST_PINNED"), str(pinned));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {str("--gtest_filter=GuideLessonChild.DriveEveryGuide")});
        ASSERT_TRUE(child.waitForFinished(120000));
        QStringList ids;
        QStringList lines;
        // The test framework prints to the same output, so only lines with the separator are kept.
        for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.contains(QLatin1Char('|')))
                lines.append(line);
        for (const Guide::Guide &guide : Guide::all(language)) {
            ids.append(guide.id);
            // Ends after the 1, so the translated title that follows does not matter.
            const QString prefix = guide.id + str("|1|");
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); })) << guide.id.toStdString();
        }
        if (*done) {
            EXPECT_TRUE(lines.contains(str("capture|1|") + str(done)));
        }
        // The record is kept in alphabetical order while the guides come in list order, so the ids
        // are sorted before joining. The match is on the whole line: an id left over from an
        // earlier run would make it fail.
        ids.sort();
        EXPECT_TRUE(lines.contains(str("record|") + ids.join(QLatin1Char(','))));
    }
}

} // namespace
} // namespace zelk::test
