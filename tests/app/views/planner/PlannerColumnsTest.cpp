// The planner's day and backlog columns over a real vault: planned time against the work hours
// in the label and the dots, quick entries with a duration, past days without a field, and drops
// between the days and the backlog written into the task lines.
#include "PlannerFixture.h"
#include "design/Controls.h"
#include "design/PageElements.h"
#include "design/Paged.h"
#include "views/planner/PlannerCards.h"
#include "views/planner/PlannerColumns.h"

#include <QLineEdit>
#include <QListView>
#include <QThreadPool>

namespace zelk::test {
namespace {

class PlannerColumnsTest : public PlannerTest
{
protected:
    PlannerDay *day(const QDate &date, const QList<AgendaEvent> &events = {}, int workHours = 8)
    {
        auto *column = shown(new PlannerDay(model.get(), date), QSize(300, 600));
        column->refresh(TaskDay::string(now), date == model->plannerDay(), events, workHours);
        return column;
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
            if (auto *card = qobject_cast<PlannerCard *>(paged->view()->indexWidget(paged->model()->index(row, 0))))
                out << card->task().title;
        return out;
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

    thursday->refresh(TaskDay::string(now), false, {}, 8);
    EXPECT_EQ(titles(thursday->cards()), (QStringList{u"Filed"_s}));
    PlannerBacklog *left = backlog();
    ASSERT_EQ(titles(left->cards()), (QStringList{u"Call Bob"_s}));
    auto *card = qobject_cast<PlannerCard *>(left->cards()->view()->indexWidget(left->cards()->model()->index(0, 0)));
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

} // namespace
} // namespace zelk::test
