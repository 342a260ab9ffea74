// The task check, facts, row and card over the fixture vault: real clicks on the widgets,
// the lines they write, what each shows for which task, and the card's drag.
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "TaskViewsFixture.h"
#include "views/tasks/TaskMenu.h"
#include "views/tasks/TaskViews.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QVBoxLayout>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Puts task rows and cards into a window, sends them mouse, key and context-menu events, and
// checks the outcome: a rewritten line, a new route, a popup or a drag. What they display is read
// from their own accessors, such as title() and checkRect(), and not from pixels. show() is for
// tests that need a laid-out widget; others construct the view and read it without showing it.
// written() wraps an action that changes the vault, so the file is compared only after the model
// has reloaded.
const QString weekPlan = u"Projects/Week plan.md"_s;

class TaskViews : public TaskViewTest
{
protected:
    // The layout is created with the window as its parent, which installs it; show() then reaches
    // it through window.layout().
    void SetUp() override
    {
        TaskViewTest::SetUp();
        open();
        window.resize(900, 400);
        new QVBoxLayout(&window);
    }
    void TearDown() override
    {
        // A menu still open when a test stops early would be the active popup of the next one, and
        // it refers to this test's model. Without a popup this deletes null, which does nothing.
        delete QApplication::activePopupWidget();
        TaskViewTest::TearDown();
    }

    // The window becomes the owner, so tests hold plain pointers, and a second call adds its view
    // below the first. Click positions depend on the layout, hence the wait until the window is
    // exposed.
    template<typename View>
    View *show(const QString &title)
    {
        auto *view = new View(&model, task(title), &window);
        window.layout()->addWidget(view);
        window.show();
        // An ASSERT would not compile here: it leaves the function without a value, and this one
        // returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return view;
    }

    // Being a member of the derived class, the window is destroyed before the model in the base
    // class, so the views go before the model they point to.
    QWidget window;
};

// --- The check ---

class TaskViewsCheck : public TaskViews, public ::testing::WithParamInterface<QStringList> {};

TEST_P(TaskViewsCheck, AClickCompletesOrReopensTheTask)
{
    const QString title = GetParam().at(0);
    // The line is located before the click, because the click changes the very text it is searched
    // by.
    const qsizetype index = QString::fromUtf8(vault.read(weekPlan)).split(u'\n').indexOf(task(title).rawLine);
    TaskRow *row = show<TaskRow>(title);
    // Nine pixels right and down from the corner lies inside the circle, where the click belongs
    // to the check and not to the row.
    ASSERT_TRUE(written([&] { QTest::mouseClick(row, Qt::LeftButton, {}, row->checkRect().topLeft() + QPoint(9, 9)); }));
    EXPECT_EQ(line(weekPlan, index), GetParam().at(1));
}

// A row of checks.txt gives a title and the line expected after one click on its check.
INSTANTIATE_TEST_SUITE_P(TaskViews, TaskViewsCheck, ::testing::ValuesIn(goldenRows(u"checks.txt"_s)),
                         [](const auto &info) { return caseName(info.param.at(0)); });

// The row takes the focus its check had, and Space there completes the task.
TEST_F(TaskViews, SpaceOnAFocusedRowCompletesTheTask)
{
    const qsizetype index = QString::fromUtf8(vault.read(weekPlan)).split(u'\n').indexOf(task(u"Call Ana"_s).rawLine);
    TaskRow *row = show<TaskRow>(u"Call Ana"_s);
    // With this policy the row is reached with the Tab key, while a click does not move the focus
    // to it.
    EXPECT_EQ(row->focusPolicy(), Qt::TabFocus);
    row->setFocus();
    ASSERT_TRUE(written([&] { QTest::keyClick(row, Qt::Key_Space); }));
    EXPECT_TRUE(line(weekPlan, index).startsWith(u"- [x] Call Ana"_s)) << line(weekPlan, index).toStdString();
    // Completing a task must not open it as well, so the route stays where it was.
    EXPECT_EQ(model.route(), Route(Route::today));
}

TEST_F(TaskViews, TheCheckAnswersOnlyInsideItsCircle)
{
    TaskCard *card = show<TaskCard>(u"Call Ana"_s);
    const QPoint check = card->checkRect().topLeft();
    // Close to the top of the circle but still inside, and the card does not open the task. The
    // wait also lets the reload finish before the bytes are taken for the second click.
    EXPECT_TRUE(written([&] { QTest::mouseClick(card, Qt::LeftButton, {}, check + QPoint(9, 3)); }));
    EXPECT_EQ(model.route(), Route(Route::today));
    // The square's corner lies outside the circle: the click is the card's, which opens the task.
    const QByteArray bytes = vault.read(weekPlan);
    QTest::mouseClick(card, Qt::LeftButton, {}, check + QPoint(1, 1));
    EXPECT_EQ(vault.read(weekPlan), bytes);
    EXPECT_EQ(model.route(), Route::noteWith(weekPlan));
}

TEST_F(TaskViews, TheCheckIsFilledWhenDoneAndAmberOnlyForUnfinishedHighPriority)
{
    const TaskCheck done(&model, task(u"Send invoice"_s));
    EXPECT_EQ(done.fillColor(), Theme::accent());
    EXPECT_EQ(done.ringColor(), Theme::accent());
    const TaskCheck high(&model, task(u"Book flights"_s));
    EXPECT_EQ(high.ringColor(), Theme::amber.color());
    // An alpha of 0 means the circle is not filled: high priority colours the ring alone.
    EXPECT_EQ(high.fillColor().alpha(), 0);
    const TaskCheck plain(&model, task(u"Call Ana"_s));
    EXPECT_EQ(plain.ringColor(), Theme::ink3.color());
}

// --- The facts ---

struct DueCase
{
    const char *name;
    QString task;
    bool overdue;
};

class TaskViewsDue : public TaskViews, public ::testing::WithParamInterface<DueCase> {};

// Both conditions are needed. "Call Ana" and "Send invoice" are due on the same earlier day, and
// the finished one keeps the normal weight and colour. The text is compared with what DisplayText
// gives, so its wording is not fixed here.
TEST_P(TaskViewsDue, AnUnfinishedTaskOfAnEarlierDayIsMediumAmber)
{
    const TaskItem item = task(GetParam().task);
    const TaskFacts facts(item, model.now());
    ASSERT_TRUE(facts.due());
    EXPECT_EQ(facts.due()->text, DisplayText::dueText(*item.due, model.now()));
    EXPECT_EQ(facts.due()->font.weight(), GetParam().overdue ? QFont::Medium : QFont::Normal);
    EXPECT_EQ(facts.due()->color, GetParam().overdue ? Theme::amber : Theme::ink2);
}

INSTANTIATE_TEST_SUITE_P(TaskViews, TaskViewsDue,
                         ::testing::Values(DueCase{"ToDoYesterday", u"Call Ana"_s, true},
                                           DueCase{"DoneYesterday", u"Send invoice"_s, false},
                                           DueCase{"DoingToday", u"Book flights"_s, false},
                                           DueCase{"Later", u"Review slides"_s, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TaskViews, FactsShowTheFirstTwoTagsAndThePriority)
{
    // Low priority has its word but no dot, and a task without a due date gives no due fact.
    const TaskFacts low(task(u"Plan offsite"_s), model.now());
    ASSERT_EQ(low.tags().size(), 2);
    EXPECT_EQ(low.tags().at(0), u"one"_s);
    EXPECT_EQ(low.tags().at(1), u"two"_s);
    ASSERT_TRUE(low.priority());
    EXPECT_EQ(low.priority()->text, u"Low"_s);
    EXPECT_EQ(low.priority()->color, Theme::ink3);
    EXPECT_FALSE(low.priorityDot());
    EXPECT_FALSE(low.due());

    const TaskFacts high(task(u"Book flights"_s), model.now());
    // In the distance check below, right() is the last pixel column inside the dot, since QRect
    // counts it as left + width - 1. The added 1 steps to the edge, and the 4 is the gap.
    ASSERT_TRUE(high.priorityDot());
    EXPECT_EQ(high.priority()->text, u"High"_s);
    EXPECT_EQ(high.priority()->color, Theme::ink2);
    EXPECT_TRUE(high.tags().isEmpty());
    // The dot before the word, 4 apart, on one line with it.
    EXPECT_EQ(high.priorityDot()->right() + 1 + 4, high.priority()->rect.left());
    EXPECT_EQ(high.priorityDot()->center().y(), high.priority()->rect.center().y());

    const TaskFacts none(task(u"Water the plants"_s), model.now());
    EXPECT_FALSE(none.priority());
    EXPECT_FALSE(none.priorityDot());
    EXPECT_FALSE(none.due());
    // A task with no due date, tags or priority has no facts to lay out.
    EXPECT_TRUE(none.isEmpty());
}

// --- Rows and cards ---

TEST_F(TaskViews, DoingShowsOnlyWhileTheTaskIsDoing)
{
    // doing() is read without showing the row, so it needs no layout.
    const TaskRow doing(&model, task(u"Book flights"_s));
    ASSERT_TRUE(doing.doing());
    EXPECT_EQ(doing.doing()->text, u"Doing"_s);
    EXPECT_EQ(doing.doing()->font.weight(), QFont::Medium);
    EXPECT_FALSE(TaskRow(&model, task(u"Call Ana"_s)).doing());
    EXPECT_FALSE(TaskRow(&model, task(u"Send invoice"_s)).doing());
}

struct DescriptionCase
{
    const char *name;
    QString task;
    // `icon` follows from the note's existence, `preview` from text in it: a note with headings
    // only has the first without the second.
    bool icon;
    bool preview;
};

class TaskViewsDescription : public TaskViews, public ::testing::WithParamInterface<DescriptionCase> {};

TEST_P(TaskViewsDescription, TheIconAndThePreviewNeedTheDescriptionNote)
{
    TaskRow *row = show<TaskRow>(GetParam().task);
    // A row without the icon reports an empty rectangle for it.
    EXPECT_EQ(!row->descriptionIconRect().isEmpty(), GetParam().icon);
    if (GetParam().icon) {
        EXPECT_EQ(row->toolTipAt(row->descriptionIconRect().center()), u"Has a description"_s);
    }
    // The tooltip belongs to the icon's area; the title beside it gives none, whether or not there
    // is an icon.
    EXPECT_EQ(row->toolTipAt(row->title().rect.center()), QString());
    const TaskCard card(&model, task(GetParam().task));
    EXPECT_EQ(!card.preview().isEmpty(), GetParam().preview);
}

INSTANTIATE_TEST_SUITE_P(TaskViews, TaskViewsDescription,
                         ::testing::Values(DescriptionCase{"NoteWithText", u"Choose a venue"_s, true, true},
                                           DescriptionCase{"OnlyHeadings", u"Headings only"_s, true, false},
                                           DescriptionCase{"NoSuchNote", u"Missing note"_s, false, false},
                                           DescriptionCase{"NoLink", u"Call Ana"_s, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TaskViews, TheCardsPreviewIsTwoLinesOfTheDescription)
{
    TaskCard *card = show<TaskCard>(u"Choose a venue"_s);
    // At this width the description needs more than two lines, so the second has to end in an
    // ellipsis.
    window.resize(320, 400);
    settle();
    ASSERT_FALSE(card->preview().isEmpty());
    // The card takes the text from the note that the task links to. The check for asterisks at the
    // end shows that the Markdown marks for bold are already gone from it.
    EXPECT_EQ(card->preview(), model.noteTitled(u"Venue options"_s)->preview());
    const QStringList lines = card->previewLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(u"…"_s)) << lines.last().toStdString();
    EXPECT_FALSE(card->preview().contains(u"**"_s));
}

TEST_F(TaskViews, ALongTitleIsCutInTheRowAndWrapsInTheCard)
{
    const QString title = u"Write the long report on every supplier we met this quarter, with prices, delivery times and the notes from each visit"_s;
    TaskRow *row = show<TaskRow>(title);
    TaskCard *card = show<TaskCard>(title);
    // The size changes after both views are in the window, and settle() runs the events that give
    // them their final rectangles.
    window.resize(700, 500);
    settle();
    EXPECT_TRUE(row->title().text.endsWith(u"…"_s));
    EXPECT_LE(row->note().rect.right(), row->width());
    // The title has to give way to the facts: it ends before they begin instead of running under
    // them.
    EXPECT_LE(row->title().rect.right(), row->factsRect().left());
    // 44 under the divider, also where the window has room to spare.
    EXPECT_EQ(row->height(), 1 + TaskRow::rowHeight);
    // The whole title, on the lines it needs in the card's own font at the card's width: more
    // than one, whatever the machine's fonts make of it.
    const TaskText shown = card->title();
    EXPECT_EQ(shown.text, title);
    const QFontMetrics metrics(shown.font);
    // The width decides where the lines break; 2000 is only enough height for the result.
    const QRect needed = metrics.boundingRect(QRect(0, 0, shown.rect.width(), 2000), Qt::AlignLeft | Qt::TextWordWrap, title);
    // Guards the comparison below, which would also hold for a title on a single line and then say
    // nothing about wrapping.
    ASSERT_GT(needed.height(), metrics.lineSpacing()) << "the title fits one line: too short to show wrapping";
    EXPECT_EQ(shown.rect.height(), needed.height());
}

// A card laid out at the height it asks for its width, as a list lays its rows out, gives its
// title the lines it needs at that width and no more.
TEST_F(TaskViews, ACardIsAsTallAsItsTitleNeedsAtItsWidth)
{
    for (const QString &title : {u"Call Ana"_s, u"Choose a venue"_s}) {
        TaskCard card(&model, task(title));
        ASSERT_TRUE(card.hasHeightForWidth());
        // There is no layout here, so the card gets exactly the height it asked for and has to
        // manage with it.
        card.resize(260, card.heightForWidth(260));
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        const TaskText shown = card.title();
        const QRect needed = QFontMetrics(shown.font).boundingRect(QRect(0, 0, shown.rect.width(), 2000),
                                                                  Qt::AlignLeft | Qt::TextWordWrap, shown.text);
        EXPECT_EQ(shown.rect.height(), needed.height()) << title.toStdString();
        // Both titles are short, so less than two line heights means one line at this width.
        EXPECT_LT(shown.rect.height(), 2 * QFontMetrics(shown.font).lineSpacing()) << title.toStdString();
    }
}

TEST_F(TaskViews, ClickingARowOrACardOpensTheTask)
{
    TaskRow *row = show<TaskRow>(u"Call Ana"_s);
    TaskCard *card = show<TaskCard>(u"Choose a venue"_s);
    // The title lies outside the check, so the click goes to the row.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->title().rect.center() + QPoint(0, 1));
    EXPECT_EQ(model.route(), Route::noteWith(weekPlan));
    // "Call Ana" opened the note its line stands in. This task links to an existing description
    // note, and the card opens that one instead.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 8));
    EXPECT_EQ(model.route(), Route::noteWith(u"Projects/Venue options.md"_s));
}

TEST_F(TaskViews, TheSecondaryClickOpensTheTasksMenu)
{
    TaskRow *row = show<TaskRow>(u"Review slides"_s);
    // QTest has no call for a context-menu event, so it is built by hand, with the position both
    // inside the row and on the screen.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(200, 20), row->mapToGlobal(QPoint(200, 20)));
    QApplication::sendEvent(row, &click);
    auto *menu = qobject_cast<TaskMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->task(), task(u"Review slides"_s));
    // Closing it leaves nothing behind.
    QPointer<TaskMenu> closed(menu);
    // The menu may be deleted only when the event loop gets to it, so settle() delivers the
    // deferred deletions before the pointer is checked.
    QTest::keyClick(menu, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(closed);
}

TEST_F(TaskViews, DraggingACardCarriesThePayload)
{
    TaskCard *card = show<TaskCard>(u"Choose a venue"_s);
    // The caller owns the returned data, so it is held in a unique_ptr.
    const std::unique_ptr<QMimeData> data(card->dragData());
    // The payload names the note that holds the task's line, not the description note a click on
    // this card would open. Plain text is its single format.
    EXPECT_EQ(data->text(), u"zelk-task:Projects/Week plan.md#6"_s);
    EXPECT_EQ(data->formats(), QStringList(u"text/plain"_s));

    // The mouse pressed and moved further than the drag distance starts the drag.
    const QPoint from(card->width() / 2, card->height() - 8);
    QTest::mousePress(card, Qt::LeftButton, {}, from);
    // The first button argument is NoButton because no button causes a move; the second says that
    // the left one is held down. The 30 pixels are beyond Qt's default drag distance of 10.
    QMouseEvent move(QEvent::MouseMove, from + QPoint(30, 0), card->mapToGlobal(from + QPoint(30, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &move);
    // The card is the parent of the drag, which is how the test gets hold of it after the event
    // has returned.
    auto *drag = card->findChild<QDrag *>();
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->mimeData()->text(), u"zelk-task:Projects/Week plan.md#6"_s);
    QTest::mouseRelease(card, Qt::LeftButton, {}, from + QPoint(30, 0));
    // A drag is no click.
    EXPECT_EQ(model.route(), Route(Route::today));
}

} // namespace
