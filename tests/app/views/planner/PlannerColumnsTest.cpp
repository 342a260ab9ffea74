// The planner's day and backlog columns over a real vault: planned time against the work hours
// in the label and the dots, quick entries with a duration, past days without a field, drops
// between the days and the backlog written into the task lines, and the painted cards: made only
// for rows in sight, a click, a secondary click, a key or a press on a part of a row acting on
// that row's task, the pointer hovering one card, and only a column's last refresh shown.
#include "PlannerFixture.h"
#include "design/Controls.h"
#include "design/PageElements.h"
#include "design/Paged.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "views/planner/PlannerCards.h"
#include "views/planner/PlannerColumns.h"

#include "views/tasks/TaskMenu.h"

#include <QApplication>
#include <QDrag>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

namespace zelk::test {
namespace {

class PlannerColumnsTest : public PlannerTest
{
protected:
    PlannerDay *day(const QDate &date, const QList<AgendaEvent> &events = {}, int workHours = 8)
    {
        auto *column = shown(new PlannerDay(model.get(), date), QSize(300, 600));
        refresh(column, events, workHours);
        return column;
    }
    // A day's tasks are chosen on a pool thread too.
    void refresh(PlannerDay *column, const QList<AgendaEvent> &events = {}, int workHours = 8)
    {
        column->refresh(TaskDay::string(now), column->day() == model->plannerDay(), events, workHours);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        // The cards the answer brought are laid out.
        QCoreApplication::sendPostedEvents();
    }
    PlannerBacklog *backlog()
    {
        auto *column = shown(new PlannerBacklog(model.get()), QSize(280, 600));
        refresh(column);
        return column;
    }
    // The backlog is worked out on a pool thread; its answer comes back through the event loop.
    void refresh(PlannerBacklog *column)
    {
        column->refresh(TaskDay::string(now));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    static AgendaEvent meeting(const QDate &date, int startHour, int minutes)
    {
        AgendaEvent event;
        event.id = u"meeting"_s;
        event.title = u"Meeting"_s;
        event.start = QDateTime(date, QTime(startHour, 0));
        event.end = event.start.addSecs(minutes * 60);
        return event;
    }
    static QStringList titles(Paged *paged)
    {
        QStringList out;
        for (int row = 0; row < paged->model()->rowCount(); ++row)
            if (auto *card = qobject_cast<PlannerCard *>(paged->rowStamp(paged->model()->index(row, 0))))
                out << card->task().title;
        return out;
    }
    // Where the part of the card of `row` at `inCard` shows in the list's viewport.
    static QPoint onRow(Paged *paged, int row, const QPoint &inCard)
    {
        return paged->view()->visualRect(paged->model()->index(row, 0)).topLeft() + inCard;
    }
    static PlannerCard *cardOf(Paged *paged, int row)
    {
        return qobject_cast<PlannerCard *>(paged->rowStamp(paged->model()->index(row, 0)));
    }
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void type(ZelkField *field, const QString &text)
    {
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), text);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    }
};

struct CapacityCase
{
    const char *name;
    int workHours;
    int eventMinutes;
    const char *tasks;
    const char *label;
    bool amber;
    int dots;
};

class PlannerCapacity : public PlannerColumnsTest, public ::testing::WithParamInterface<CapacityCase>
{
};

TEST_P(PlannerCapacity, ShowsThePlannedTimeAgainstTheWorkHours)
{
    const CapacityCase &row = GetParam();
    vault.writeText(u"Inbox/Plan.md"_s, QString::fromUtf8(row.tasks));
    open();
    const QDate date(2026, 3, 5);
    QList<AgendaEvent> events;
    if (row.eventMinutes > 0)
        events << meeting(date, 9, row.eventMinutes);
    PlannerDay *column = day(date, events, row.workHours);
    if (!*row.label) {
        EXPECT_TRUE(column->usedLabel()->isHidden());
    } else {
        ASSERT_FALSE(column->usedLabel()->isHidden());
        EXPECT_EQ(column->usedLabel()->text(), QString::fromUtf8(row.label));
        EXPECT_EQ(column->usedLabel()->color(), row.amber ? Theme::amber : Theme::ink3);
    }
    EXPECT_EQ(column->meter()->filled(), row.dots);
}

INSTANTIATE_TEST_SUITE_P(
    PlannerColumns, PlannerCapacity,
    ::testing::Values(
        CapacityCase{"event_and_task_without_duration", 8, 90, "- [ ] Write #due/2026-03-05\n", "2h", false, 2},
        CapacityCase{"at_capacity", 1, 30, "- [ ] Write #due/2026-03-05\n", "1h", false, 8},
        CapacityCase{"over_capacity", 1, 60, "- [ ] Write #due/2026-03-05 #dur/15\n", "1h15", true, 8},
        CapacityCase{"done_tasks_do_not_count", 8, 0, "- [x] Write #due/2026-03-05 #dur/60\n", "", false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlannerColumnsTest, TheHeadingNamesTheDayAndFocusesIt)
{
    open();
    PlannerDay *today = day(QDate(2026, 3, 4));
    PlannerDay *thursday = day(QDate(2026, 3, 5));
    EXPECT_EQ(today->weekdayLabel()->text(), u"Wed"_s);
    EXPECT_EQ(today->dayNumber()->text(), u"4"_s);
    EXPECT_EQ(today->dayNumber()->color(), Theme::accentText());
    EXPECT_EQ(thursday->dayNumber()->color(), Theme::ink);
    EXPECT_TRUE(today->isFocused());
    QSignalSpy focus(thursday, &PlannerDay::focusRequested);
    QTest::mouseClick(thursday->heading(), Qt::LeftButton, {}, QPoint(200, 30));
    ASSERT_EQ(focus.size(), 1);
    EXPECT_EQ(focus.first().first().toDate(), QDate(2026, 3, 5));
}

TEST_F(PlannerColumnsTest, ADaysFieldAddsTheTaskWithItsDurationAndPastDaysHaveNone)
{
    open();
    PlannerDay *thursday = day(QDate(2026, 3, 5));
    ASSERT_TRUE(thursday->field()->isVisible());
    EXPECT_EQ(thursday->field()->lineEdit()->placeholderText(), u"New task"_s);
    ASSERT_TRUE(written([&] { type(thursday->field(), u"Call Bob 45m"_s); }));
    EXPECT_TRUE(thursday->field()->text().isEmpty());
    ASSERT_TRUE(written([&] { type(thursday->field(), u"45m"_s); }));
    EXPECT_EQ(note(u"Inbox/Tasks.md"_s).split(u'\n').filter(u"- ["_s),
              (QStringList{u"- [ ] Call Bob #due/2026-03-05 #dur/45"_s, u"- [ ] 45m #due/2026-03-05"_s}));

    // White space alone adds nothing and stays.
    type(thursday->field(), u"   "_s);
    EXPECT_EQ(thursday->field()->text(), u"   "_s);

    PlannerDay *monday = day(QDate(2026, 3, 2));
    EXPECT_FALSE(monday->field()->isVisible());
}

TEST_F(PlannerColumnsTest, ADaysCardDroppedOnTheBacklogLosesItsDayTimeAndBlock)
{
    vault.writeText(u"Inbox/Plan.md"_s, u"- [ ] Plan #due/2026-03-05 #at/09:00 #dur/60 #block/1a2b3c4d\n- [ ] Undated\n"_s);
    open();
    PlannerBacklog *left = backlog();
    EXPECT_EQ(left->countLabel()->text(), u"1"_s);
    EXPECT_FALSE(left->emptyLabel());
    EXPECT_FALSE(dropText(left, u"plain text"_s, QPointF(100, 100)));
    EXPECT_FALSE(left->isTargeted());
    ASSERT_TRUE(written([&] { EXPECT_TRUE(dropText(left, AppModel::dragPayload(task(u"Plan"_s)), QPointF(100, 100))); }));
    EXPECT_EQ(note(), u"- [ ] Plan #dur/60\n- [ ] Undated\n"_s);
    refresh(left);
    EXPECT_EQ(titles(left->cards()), (QStringList{u"Plan"_s, u"Undated"_s}));
    EXPECT_EQ(left->countLabel()->text(), u"2"_s);
}

TEST_F(PlannerColumnsTest, AnOpenCardDroppedOnAPastDayReturnsToTheBacklogLeftFromThatDay)
{
    vault.writeText(u"Inbox/Plan.md"_s, u"- [ ] Call Bob\n- [x] Filed #due/2026-03-05\n"_s);
    open(QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
    PlannerDay *thursday = day(QDate(2026, 3, 5));
    EXPECT_EQ(titles(thursday->cards()), (QStringList{u"Filed"_s}));
    ASSERT_TRUE(written([&] { EXPECT_TRUE(dropText(thursday, AppModel::dragPayload(task(u"Call Bob"_s)), QPointF(100, 300))); }));
    EXPECT_EQ(note().split(u'\n').first(), u"- [ ] Call Bob #due/2026-03-05"_s);

    refresh(thursday);
    EXPECT_EQ(titles(thursday->cards()), (QStringList{u"Filed"_s}));
    PlannerBacklog *left = backlog();
    ASSERT_EQ(titles(left->cards()), (QStringList{u"Call Bob"_s}));
    auto *card = cardOf(left->cards(), 0);
    ASSERT_TRUE(card && card->leftFromLabel());
    EXPECT_EQ(card->leftFromLabel()->text(), u"Left from Mar 5"_s);
    EXPECT_EQ(card->leftFromLabel()->color(), Theme::amber);
}

TEST_F(PlannerColumnsTest, TheBacklogExplainsItselfWhileEmptyAndPagesByThirty)
{
    open();
    PlannerBacklog *empty = backlog();
    ASSERT_TRUE(empty->emptyLabel());
    EXPECT_EQ(empty->countLabel()->text(), u"0"_s);

    QString lines;
    for (int i = 0; i < 31; ++i)
        lines += u"- [ ] Task %1\n- [ ] Due %1 #due/2026-03-05\n"_s.arg(i, 2, 10, QChar(u'0'));
    vault.writeText(u"Inbox/Plan.md"_s, lines);
    model->rescan();
    PlannerBacklog *full = backlog();
    EXPECT_FALSE(full->emptyLabel());
    EXPECT_EQ(full->countLabel()->text(), u"31"_s);
    EXPECT_EQ(full->cards()->model()->rowCount(), 30);
    EXPECT_TRUE(full->cards()->showMoreButton());
    PlannerDay *thursday = day(QDate(2026, 3, 5));
    EXPECT_EQ(thursday->tasks().size(), 31);
    EXPECT_EQ(thursday->cards()->model()->rowCount(), 20);
}

TEST_F(PlannerColumnsTest, TheBacklogShowsOnlyTheAnswerToItsLastRefresh)
{
    vault.writeText(u"Inbox/Plan.md"_s, u"- [ ] Undated\n- [ ] Later #due/2026-03-09\n"_s);
    open();
    PlannerBacklog *left = backlog();
    EXPECT_EQ(titles(left->cards()), (QStringList{u"Undated"_s}));

    // Two refreshes before either answer is back, the second a week on: only the second counts,
    // whichever answer comes back first.
    left->refresh(TaskDay::string(now));
    left->refresh(TaskDay::string(now.addDays(7)));
    // Until then the column shows what it had.
    EXPECT_EQ(left->countLabel()->text(), u"1"_s);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(left->cards()), (QStringList{u"Later"_s, u"Undated"_s}));
    EXPECT_EQ(left->countLabel()->text(), u"2"_s);
}

TEST_F(PlannerColumnsTest, ADayShowsOnlyTheAnswerToItsLastRefresh)
{
    vault.writeText(u"Inbox/Plan.md"_s, u"- [ ] Open #due/2026-03-05\n- [x] Filed #due/2026-03-05\n"_s);
    open();
    PlannerDay *thursday = day(QDate(2026, 3, 5));
    EXPECT_EQ(titles(thursday->cards()), (QStringList{u"Filed"_s, u"Open"_s}));

    // Seen from the day after, then from the day before: only the second counts. Until then
    // the column shows what it had, also once the first answer alone is back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    thursday->refresh(u"2026-03-06"_s, false, {}, 8);
    thursday->refresh(u"2026-03-04"_s, false, {}, 8);
    EXPECT_TRUE(thursday->field()->isVisible());
    QThreadPool::globalInstance()->waitForDone();
    const auto answers = thursday->findChildren<QFutureWatcherBase *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(answers.size(), 2);
    QCoreApplication::sendPostedEvents(answers.first());
    EXPECT_EQ(titles(thursday->cards()), (QStringList{u"Filed"_s, u"Open"_s}));
    EXPECT_EQ(thursday->used(), 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(thursday->cards()), (QStringList{u"Filed"_s, u"Open"_s}));

    // The other way round: the answer for the day after is the one shown.
    thursday->refresh(u"2026-03-04"_s, false, {}, 8);
    thursday->refresh(u"2026-03-06"_s, false, {}, 8);
    EXPECT_FALSE(thursday->field()->isVisible());
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(titles(thursday->cards()), (QStringList{u"Filed"_s}));
    EXPECT_EQ(thursday->used(), 0);
}

TEST_F(PlannerColumnsTest, ADayOfManyTasksMakesCardsOnlyForTheRowsInSight)
{
    QString lines;
    for (int i = 0; i < 200; ++i)
        lines += u"- [ ] Task %1 #due/2026-03-05\n"_s.arg(i, 3, 10, QChar(u'0'));
    vault.writeText(u"Inbox/Plan.md"_s, lines);
    open();
    PlannerDay *thursday = day(QDate(2026, 3, 5));
    while (SecondaryButton *more = thursday->cards()->showMoreButton())
        QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_EQ(thursday->cards()->model()->rowCount(), 200);
    settle();
    thursday->repaint();
    settle();
    const qsizetype made = thursday->findChildren<PlannerCard *>().size();
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 20);

    // Scrolled to the end, the last rows are painted from cards of their own tasks.
    QCoreApplication::sendPostedEvents();
    thursday->scroller()->verticalScrollBar()->setValue(thursday->scroller()->verticalScrollBar()->maximum());
    thursday->repaint();
    settle();
    const QRect sight(thursday->cards()->view()->viewport()->mapFrom(thursday->scroller()->viewport(), QPoint()),
                      thursday->scroller()->viewport()->size());
    const QModelIndex last = thursday->cards()->model()->index(199, 0);
    ASSERT_TRUE(sight.intersects(thursday->cards()->view()->visualRect(last)));
    EXPECT_EQ(cardOf(thursday->cards(), 199)->task().title, u"Task 199"_s);
    EXPECT_LT(thursday->findChildren<PlannerCard *>().size(), 100);
}

TEST_F(PlannerColumnsTest, APaintedRowsClickMenuAndPartsActOnItsOwnTask)
{
    vault.writeText(u"Inbox/A.md"_s, u"- [ ] Alpha #due/2026-03-05\n"_s);
    vault.writeText(u"Inbox/B.md"_s, u"- [ ] Bravo #due/2026-03-05\n"_s);
    vault.writeText(u"Inbox/C.md"_s, u"- [ ] Charlie #due/2026-03-05\n"_s);
    open();
    PlannerDay *thursday = day(QDate(2026, 3, 5));
    Paged *cards = thursday->cards();
    ASSERT_EQ(titles(cards), (QStringList{u"Alpha"_s, u"Bravo"_s, u"Charlie"_s}));
    QWidget *viewport = cards->view()->viewport();

    // A click on the second row, away from its parts, opens the second task's note.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onRow(cards, 1, QPoint(200, 14)));
    EXPECT_EQ(model->route(), Route::noteWith(task(u"Bravo"_s).noteID));

    // The pointer over a row hovers its card alone.
    const auto hovering = [&](int row) { return cardOf(cards, row)->findChild<HoverSurface *>()->tracker()->isHovering(); };
    const auto moveTo = [&](const QPoint &at) {
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
    };
    moveTo(onRow(cards, 0, QPoint(200, 14)));
    EXPECT_TRUE(hovering(0));
    EXPECT_FALSE(hovering(1));
    moveTo(onRow(cards, 1, QPoint(200, 14)));
    EXPECT_FALSE(hovering(0));
    EXPECT_TRUE(hovering(1));

    // A press on the second row dragged past the drag distance carries the second task.
    {
        const QPoint from = onRow(cards, 1, QPoint(200, 14));
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        const QPoint to = from + QPoint(0, 3 * QApplication::startDragDistance());
        QMouseEvent drag(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drag);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        auto *carried = cardOf(cards, 1)->findChild<QDrag *>();
        ASSERT_TRUE(carried);
        EXPECT_EQ(carried->mimeData()->text(), AppModel::dragPayload(task(u"Bravo"_s)));
        EXPECT_FALSE(cardOf(cards, 0)->findChild<QDrag *>());
        EXPECT_EQ(model->route(), Route::noteWith(task(u"Bravo"_s).noteID));
    }

    // A secondary click opens the third task's menu where the pointer is.
    const QPoint menuAt = onRow(cards, 2, QPoint(150, 20));
    QContextMenuEvent secondary(QContextMenuEvent::Mouse, menuAt, viewport->mapToGlobal(menuAt));
    QCoreApplication::sendEvent(viewport, &secondary);
    auto *menu = qobject_cast<TaskMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->task().title, u"Charlie"_s);
    EXPECT_EQ(menu->pos(), viewport->mapToGlobal(menuAt));
    menu->close();
    settle();

    // The first row's duration opens its menu just below the duration as painted, and the
    // choice is the first task's.
    PlannerCard *first = cardOf(cards, 0);
    const QRect duration = first->durationMenu()->geometry();
    const QPoint below = viewport->mapToGlobal(onRow(cards, 0, duration.bottomLeft()));
    QPoint opened;
    QTimer::singleShot(0, [&] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!popup)
            return;
        opened = popup->pos();
        popup->actions().at(3)->trigger();
        popup->close();
    });
    ASSERT_TRUE(written([&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, onRow(cards, 0, duration.center())); }));
    EXPECT_LE((opened - below).manhattanLength(), 2) << opened.x() << "," << opened.y();
    EXPECT_EQ(note(u"Inbox/A.md"_s), u"- [ ] Alpha #due/2026-03-05 #dur/60\n"_s);
    EXPECT_EQ(note(u"Inbox/B.md"_s), u"- [ ] Bravo #due/2026-03-05\n"_s);

    // The third row's box completes the third task.
    refresh(thursday);
    cards = thursday->cards();
    viewport = cards->view()->viewport();
    const QRect box = cardOf(cards, 2)->check()->geometry();
    ASSERT_TRUE(written([&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, onRow(cards, 2, box.center())); }));
    EXPECT_EQ(note(u"Inbox/C.md"_s), u"- [x] Charlie #due/2026-03-05\n"_s);
    EXPECT_EQ(note(u"Inbox/B.md"_s), u"- [ ] Bravo #due/2026-03-05\n"_s);

    // Keys of the current row go to its box.
    refresh(thursday);
    cards = thursday->cards();
    cards->view()->setCurrentIndex(cards->model()->index(1, 0));
    ASSERT_TRUE(written([&] { QTest::keyClick(cards->view(), Qt::Key_Space); }));
    EXPECT_EQ(note(u"Inbox/B.md"_s), u"- [x] Bravo #due/2026-03-05\n"_s);
}

} // namespace
} // namespace zelk::test
