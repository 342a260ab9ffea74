// Draws the guide lessons at 1280 by 800 in the main window over a copy of the PARA fixture
// vault, light and dark: the first step of every guide, each exercise midway and done, the
// done page with its confetti 0.6 s in, and the thirteen scenes at 0.5 s and at rest, six to a
// sheet. The painted motion runs on a clock this program moves.
#include "../../screenshots/ScreenshotSupport.h"

#include "design/Appearance.h"
#include "design/Motion.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "views/guides/GuideLessonView.h"
#include "views/guides/GuidePractice.h"
#include "views/guides/GuideScenes.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QPainter>
#include <QSettings>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

// Saves pictures of the lesson pages and the scenes, once in light and once in dark. For each
// guide main sets the model's route, advances the content to a chosen step and on to the exercise,
// and grabs the window at each stop; sheets draws the scenes without the window. This variable is
// what Motion reads as the time, and it moves only when rest adds seconds to it. Each grab of the
// window therefore comes after a rest, which also puts the page's animations at their end.
double now = 1000;

// Asks the active window first; if there is none, or it holds no lesson, goes through the
// top-level widgets and stops at the first lesson found. Returns null when there is none, and main
// then skips the guide.
GuideLessonContent *lessonOf(AppModel &model, const QString &id)
{
    model.setRoute(Route::guideWith(id));
    settle();
    auto *view = QApplication::activeWindow() ? QApplication::activeWindow()->findChild<GuideLessonView *>() : nullptr;
    if (!view)
        for (QWidget *top : QApplication::topLevelWidgets())
            if ((view = top->findChild<GuideLessonView *>()))
                break;
    return view ? view->content() : nullptr;
}

// Lets the page's entrance and the scenes' first seconds pass.
void rest(GuideLessonContent *content, double seconds)
{
    // Setting the current time to the duration puts an animation in its end state without waiting
    // for it in real time.
    content->pageAnimation()->setCurrentTime(content->pageAnimation()->duration());
    content->progress()->animation()->setCurrentTime(content->progress()->animation()->duration());
    now += seconds;
    // Comes after the clock has moved, so that the frames are taken for the new time.
    for (AnimatedWidget *widget : content->findChildren<AnimatedWidget *>())
        widget->frame();
    settle();
}

void toPractice(GuideLessonContent *content)
{
    // Ends as soon as the stage is no longer a step. The guard stops after 60 advances, so that a
    // lesson stuck in its steps can't hang the program.
    for (int guard = 0; guard < 60 && content->stage().kind == GuideLessonContent::Stage::step; ++guard)
        content->advance();
}

// Half the exercise (`all` false) or the whole of it.
void work(PracticePage *page, const Guide::Guide &guide, bool all)
{
    const Guide::Practice practice = *guide.practice(ContentLanguage::app());
    if (auto *sorting = qobject_cast<SortingPractice *>(page)) {
        const auto items = std::get<Guide::Practice::Sorting>(practice.exercise).items;
        const int count = all ? int(items.size()) : 1;
        for (int i = 0; i < count; ++i)
            sorting->choose(items[i].answer);
        // After one right answer the midway state gives the second item a wrong one: archive, or
        // projects if archive is right. The exercise must have at least two items.
        if (!all)
            sorting->choose(items[1].answer == Bucket::archive ? Bucket::projects : Bucket::archive);
        // Jumps to the end of the shake, so that the grab doesn't catch it halfway.
        sorting->shake()->setCurrentTime(sorting->shake()->duration());
    } else if (auto *catching = qobject_cast<CatchingPractice *>(page)) {
        const int count = all ? int(catching->thoughtButtons().size()) : 2;
        for (int i = 0; i < count; ++i)
            catching->catchAt(i);
    } else if (auto *checklist = qobject_cast<ChecklistPractice *>(page)) {
        const int count = all ? int(checklist->rows().size()) : 2;
        for (int i = 0; i < count; ++i)
            checklist->toggle(i);
    } else if (auto *layers = qobject_cast<LayersPractice *>(page)) {
        layers->tap(0);
        layers->tap(1);
        if (all)
            for (int i : layers->keys())
                layers->tap(i);
    }
}

void sheets(const QString &suffix)
{
    QList<GuideScene> scenes = {GuideScene::rowsOf(QStringLiteral("archive")), GuideScene::noteAt(2), {GuideScene::folders},
                                {GuideScene::places}, {GuideScene::messy}, {GuideScene::questions}, {GuideScene::cycle},
                                {GuideScene::idea}, {GuideScene::inboxPile}, {GuideScene::filing}, {GuideScene::ring},
                                {GuideScene::picks}, {GuideScene::shrink}};
    const QStringList labels = {QStringLiteral("Inbox"), QStringLiteral("Sources"), QStringLiteral("Knowledge"),
                                QStringLiteral("In progress"), QStringLiteral("Done")};
    // Draws the whole set twice. At 100 s the scenes count as being at rest, and the file name
    // says which of the two times was drawn.
    for (const auto &[time, name] : {std::pair{std::optional<double>(0.5), "scenes-0.5s-"}, std::pair{std::optional<double>(100), "scenes-rest-"}}) {
        // Rounds the number of sheets up: 13 scenes give sheets 0, 1 and 2, because 2 * 6 = 12 is
        // below 13 and 3 * 6 = 18 is not. The last one holds a single scene.
        for (int sheet = 0; sheet * 6 < scenes.size(); ++sheet) {
            QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
            image.fill(Appearance::isDark() ? QColor(0x19191C) : QColor(0xF5F5F7));
            QPainter painter(&image);
            for (int i = 0; i < 6 && sheet * 6 + i < scenes.size(); ++i) {
                // The view is never shown; grab renders it into a pixmap by itself. Its time is
                // fixed before that, so that the picture doesn't follow the clock.
                GuideSceneView view(scenes[sheet * 6 + i], Mascot::Pose::happy, 1, labels);
                view.setFixedTime(time);
                // Three columns 420 apart and two rows 380 apart: i = 4 is column 1 of row 1 and
                // lands at (440, 420).
                painter.drawPixmap(QPoint(20 + (i % 3) * 420, 40 + (i / 3) * 380), view.grab());
            }
            // Painting has to be finished before save reads the image.
            painter.end();
            save(image, QString::fromLatin1(name) + QString::number(sheet + 1) + QLatin1Char('-') + suffix);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Constructed before the application object, and so destroyed after it.
    OwnHome home;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    useOutput(argc, argv);
    Motion::setClock([] { return now; });
    Motion::setReducedOverride(false);

    QTemporaryDir vault;
    // The program works on a copy in a temporary folder, which keeps the fixture as it is.
    copyTree(QStringLiteral(ZELK_TEST_DATA "/para"), vault.path());
    AppEntry::registerScreens();
    for (const bool dark : {false, true}) {
        // Comes before the model and the window, which are built anew for each appearance.
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");

        AppModel model;
        model.setVault(Vault(vault.path()));
        model.rescan();
        // Declared after the model it points to, so that it is destroyed first.
        AppEntry entry(&model, false);
        RootView *window = entry.window();
        window->resize(1280, 800);
        window->show();
        settle();

        for (const Guide::Guide &guide : Guide::all(ContentLanguage::app())) {
            GuideLessonContent *content = lessonOf(model, guide.id);
            if (!content)
                continue;
            // The first step with more than one bullet, two of them shown; else the opening.
            const QList<Guide::Step> steps = guide.steps();
            // Stays 0, the opening step, when no step has more than one bullet.
            int target = 0;
            for (int n = 0; n < steps.size(); ++n)
                if (steps[n].bullets().size() > 1) {
                    target = n;
                    break;
                }
            // Advances until the target step shows enough bullets. The number needed is 2 for a
            // step with four bullets, as min(2, max(1, 4)) = 2, and 1 for a step with one bullet
            // or none.
            while (content->stage() != GuideLessonContent::Stage{GuideLessonContent::Stage::step, target} ||
                   content->revealed() < std::min<int>(2, std::max<int>(1, int(steps[target].bullets().size()))))
                content->advance();
            rest(content, 3);
            save(window->grab().toImage(), QStringLiteral("step-") + guide.id + QLatin1Char('-') + suffix);

            toPractice(content);
            rest(content, 3);
            work(content->practicePage(), guide, false);
            rest(content, 1);
            save(window->grab().toImage(), QStringLiteral("practice-") + guide.id + QStringLiteral("-midway-") + suffix);
            work(content->practicePage(), guide, true);
            rest(content, 1);
            save(window->grab().toImage(), QStringLiteral("practice-") + guide.id + QStringLiteral("-done-") + suffix);

            if (guide.id == QLatin1String("para")) {
                content->advance();
                // Zero seconds end the page's animations and leave the clock alone; the confetti
                // gets its own fixed time below.
                rest(content, 0);
                if (auto *confetti = content->findChild<GuideConfetti *>())
                    confetti->setFixedTime(0.6);
                settle();
                save(window->grab().toImage(), QStringLiteral("done-") + guide.id + QLatin1Char('-') + suffix);
            }
        }
        model.setRoute(Route::guides);
        settle();
        sheets(suffix);
    }
    return failed ? 1 : 0;
}
