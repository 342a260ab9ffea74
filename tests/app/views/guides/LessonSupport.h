// What the lesson tests share: the shell over a fixture vault with motion reduced and a clock
// the test moves, the lesson of a route, and finishing any exercise by clicks.
#pragma once

#include "shell/ScenesSupport.h"

#include "design/Motion.h"
#include "model/InterfaceLanguage.h"
#include "views/guides/GuideLessonView.h"
#include "views/guides/GuidePractice.h"
#include "views/guides/GuideScenes.h"

namespace zelk::test {

// Holds a clock value that tests reach by reference, so that a MotionScope can install it as
// Motion's clock and a test moves time by assigning to it. LessonTest keeps such a scope for its
// whole life, opens a lesson through the model's route and gives its content the focus; finish and
// pressReturn then drive the lesson by mouse and keyboard.
inline double &testClock()
{
    static double now = 0;
    return now;
}

class MotionScope
{
public:
    explicit MotionScope(bool reduced)
    {
        // The static value outlives a test, so each scope sets it back to 1000.
        testClock() = 1000;
        Motion::setClock([] { return testClock(); });
        Motion::setReducedOverride(reduced);
    }
    ~MotionScope()
    {
        // An empty function and nullopt take both overrides back, so the next test doesn't inherit
        // them.
        Motion::setClock({});
        Motion::setReducedOverride(std::nullopt);
    }
};

inline void clickAt(QWidget *widget, QPoint at)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    settle();
}

// Finishes the exercise of `guide` on `page` with clicks, the way a user would.
inline void finish(PracticePage *page, const Guide::Guide &guide)
{
    ASSERT_NE(page, nullptr);
    const Guide::Practice practice = *guide.practice(ContentLanguage::app());
    if (auto *sorting = qobject_cast<SortingPractice *>(page)) {
        // For each item in turn, clicks the button whose role is the item's answer; the break
        // leaves the buttons after that one click.
        for (const Guide::SortItem &item : std::get<Guide::Practice::Sorting>(practice.exercise).items)
            for (PlaceButton *button : sorting->placeButtons())
                if (button->place().role == item.answer) {
                    click(button);
                    break;
                }
    } else if (auto *catching = qobject_cast<CatchingPractice *>(page)) {
        for (Button *thought : catching->thoughtButtons())
            click(thought);
    } else if (auto *checklist = qobject_cast<ChecklistPractice *>(page)) {
        for (Button *row : checklist->rows())
            click(row);
    } else if (auto *layers = qobject_cast<LayersPractice *>(page)) {
        for (int i : layers->keys())
            click(layers->rows()[i]);
    }
}

inline void pressReturn(QWidget *lesson)
{
    // Falls back to the lesson when nothing has the focus or the focused widget lies outside it.
    QWidget *target = QApplication::focusWidget() && lesson->isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : lesson;
    QTest::keyClick(target, Qt::Key_Return);
    settle();
}

class LessonTest : public SceneTest
{
protected:
    GuideLessonView *lesson(const QString &id)
    {
        model->setRoute(Route::guideWith(id));
        settle();
        auto *view = screen<GuideLessonView>();
        if (view && view->content()) {
            // Qt gives keyboard focus only within an active window, so activation comes before
            // setFocus.
            root->activateWindow();
            view->content()->setFocus();
            settle();
        }
        return view;
    }
    // Built with the fixture, before SetUp, and destroyed after TearDown, so motion stays reduced
    // in both.
    MotionScope motion{true};
};

} // namespace zelk::test
