/*
 * Feeds the planner task lists and calendar blocks built in memory and compares complete results,
 * order included. The first tests cover single steps: reading a typed duration, choosing and
 * sorting tasks, adding up minutes, turning a local day and time into an instant. The later ones
 * take the blocks that tasks ask for and reconcile them with the calendar's events and the blocks
 * known before, which gives a list of changes. Day, zone and events are plain arguments, so the
 * tests need no clock and no calendar.
 */
#include "vault/Planner.h"

#include "TestSupport.h"
#include <gtest/gtest.h>

using namespace zelk;

namespace {

QString str(const char *text) { return QString::fromUtf8(text); }

// Rows are filled by position, so reaching a field means writing out those before it, as in {"D",
// nullptr, nullptr, TaskStatus::done}. A new field belongs at the end, or the existing rows shift.
// The defaults make {"A"} an undated task to do without priority, duration or block id.
struct T
{
    const char *title;
    const char *due = nullptr;
    const char *start = nullptr;
    TaskStatus status = TaskStatus::todo;
    std::optional<TaskPriority> priority = std::nullopt;
    std::optional<qint64> duration = std::nullopt;
    const char *block = nullptr;
};

TaskItem task(const T &t)
{
    TaskItem item;
    item.noteID = QStringLiteral("Inbox/Tasks.md");
    item.title = item.text = str(t.title);
    if (t.due)
        item.due = str(t.due);
    if (t.start)
        item.start = str(t.start);
    if (t.block)
        item.block = str(t.block);
    item.status = t.status;
    item.priority = t.priority;
    item.duration = t.duration;
    return item;
}

template<typename Tasks>
QStringList titles(const Tasks &tasks) { return test::pluck(tasks, &TaskItem::title); }

QStringList list(std::initializer_list<const char *> parts) { return test::strings(parts); }

QDateTime utc(const char *iso) { return QDateTime::fromString(str(iso), Qt::ISODate).toUTC(); }

} // namespace

TEST(Planner, QuickEntryDurations)
{
    // A duration at the end becomes a tag in whole minutes: "1h90" is 60 + 90 = 150, so the
    // minutes may pass 59. The entry comes back as typed when no title is left ("45m"), the total
    // is zero, the H is a capital, a space splits hours from minutes or the digits are not ASCII.
    // "12345m" and "100h" are left alone too.
    const struct { const char *typed; const char *stored; } cases[] = {
        {"Write report 1h30", "Write report #dur/90"},
        {"Call Anna 45 min", "Call Anna #dur/45"},
        {"Gym 2h", "Gym #dur/120"},
        {"Read 1h90", "Read #dur/150"},
        {"Run 1h15min", "Run #dur/75"},
        {"Run 1h5m", "Run #dur/65"},
        {"Walk 20m", "Walk #dur/20"},
        {"Walk  \t 20 m", "Walk #dur/20"},
        {"Talk 1h0", "Talk #dur/60"},
        {"  Tidy desk 15min \n", "Tidy desk #dur/15"},
        {"45m", "45m"},
        {"Stretch 0h", "Stretch 0h"},
        {"Break 0 min", "Break 0 min"},
        {"Plan 1H30", "Plan 1H30"},
        {"Plan 1h 30", "Plan 1h 30"},
        {"Count 12345m", "Count 12345m"},
        {"Read 100h", "Read 100h"},
        {"Eat \u0664\u0665 min", "Eat \u0664\u0665 min"},
        {"Meet at 10", "Meet at 10"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Planner::entry(str(c.typed)), str(c.stored)) << c.typed;
}

TEST(Planner, BacklogHoldsUnfinishedUndatedAndOverdueTasks)
{
    // Seen from 2024-05-10, C is due that very day and F later, so both are out, and D is done.
    // Overdue tasks come first by day, E before B, then the undated ones by title. The input has b
    // ahead of B, so list order is not what puts the capital first.
    const QList<TaskItem> tasks = {
        task({"A"}), task({"B", "2024-05-09"}), task({"C", "2024-05-10"}),
        task({"D", nullptr, nullptr, TaskStatus::done}), task({"E", "2024-05-01", nullptr, TaskStatus::doing}),
        task({"b"}), task({"B"}), task({"F", "2024-05-11"}),
    };
    EXPECT_EQ(titles(Planner::backlog(tasks, str("2024-05-10"))), list({"E", "B", "A", "B", "b"}));
    // The backlog reads the very tasks of the list it was chosen from.
    const TaskList all = tasks;
    const TaskList backlog = Planner::backlog(all, str("2024-05-10"));
    ASSERT_EQ(backlog.size(), 5);
    EXPECT_EQ(&backlog.at(0), &all.at(4));
    EXPECT_EQ(&backlog.at(2), &all.at(0));

    // Titles compare as Unicode text: a decomposed "é" is the same key as a precomposed one.
    const QList<TaskItem> spellings = {task({"Cafe\u0301 2"}), task({"Caf\u00e9"}), task({"Cafz"}), task({"Cafe\u0301"})};
    // The accented letter sorts by its code point U+00E9, which is above z, so "Cafz" comes first.
    // Comparing raw characters would put the decomposed titles ahead of it, because their plain e
    // is U+0065.
    const QStringList expected = list({"Cafz", "Caf\u00e9", "Cafe\u0301", "Cafe\u0301 2"});
    EXPECT_EQ(titles(Planner::backlog(spellings, str("2024-05-10"))), expected);
    QList<TaskItem> dated = spellings;
    for (TaskItem &item : dated)
        item.due = str("2024-05-10");
    EXPECT_EQ(titles(Planner::tasks(dated, str("2024-05-10"), str("2024-05-10"))), expected);
}

TEST(Planner, TasksOfADayInDisplayOrder)
{
    // Timed tasks come first by time, then untimed ones by title. At 13:30 the priority decides,
    // and a task without one ranks between high and low. A done task stays in its day, unlike in
    // the backlog.
    const QList<TaskItem> tasks = {
        task({"untimed", "2024-05-10"}),
        task({"late low", "2024-05-10", "13:30", TaskStatus::todo, TaskPriority::low}),
        task({"late plain", "2024-05-10", "13:30"}),
        task({"late high", "2024-05-10", "13:30", TaskStatus::todo, TaskPriority::high}),
        task({"early", "2024-05-10", "08:00", TaskStatus::done}),
        task({"other day", "2024-05-11", "07:00"}),
        task({"Alpha", "2024-05-10"}),
    };
    const QStringList all = list({"early", "late high", "late plain", "late low", "Alpha", "untimed"});
    EXPECT_EQ(titles(Planner::tasks(tasks, str("2024-05-10"), str("2024-05-10"))), all);
    // The third argument decides whether the day has passed. If it is the same or earlier, the day
    // lists everything; if it is later (05-11 against 05-10), the unfinished tasks drop out and
    // the done "early" remains. By then the backlog rule for overdue tasks covers the others.
    EXPECT_EQ(titles(Planner::tasks(tasks, str("2024-05-10"), str("2024-05-01"))), all);
    EXPECT_EQ(titles(Planner::tasks(tasks, str("2024-05-10"), str("2024-05-11"))), list({"early"}));
}

TEST(Planner, PlannedMinutesLeaveOutDoneTasks)
{
    // A task without a duration counts as 30 minutes: 45 for b plus 30 for c is 75.
    EXPECT_EQ(Planner::minutes({task({"a", nullptr, nullptr, TaskStatus::done, std::nullopt, 60}),
                                task({"b", nullptr, nullptr, TaskStatus::todo, std::nullopt, 45}),
                                task({"c"})}),
              75);
}

TEST(Planner, StartInstantsAcrossClockChanges)
{
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone saoPaulo("America/Sao_Paulo");
    ASSERT_TRUE(berlin.isValid());
    const QTimeZone lordHowe("Australia/Lord_Howe");
    ASSERT_TRUE(saoPaulo.isValid());
    ASSERT_TRUE(lordHowe.isValid());
    // Berlin's 02:30 on 2024-03-31 falls in the gap and moves to the first instant after it, 03:00
    // at +2, which is 01:00Z. A time that happens twice means its first pass: 02:30 on 2024-10-27
    // at +2 is 00:30Z. An impossible day rolls on, 02-30 to 03-01, and "9:5" reads as 09:05. The
    // rows hold the zones by reference, so the zones must outlive the table.
    const struct { const QTimeZone &zone; const char *due; const char *start; const char *utc; } cases[] = {
        {berlin, "2024-01-15", "09:00", "2024-01-15T08:00:00Z"},
        {berlin, "2024-07-15", "09:00", "2024-07-15T07:00:00Z"},
        // Spring forward at 02:00: the hour up to 03:00 does not exist.
        {berlin, "2024-03-31", "01:59", "2024-03-31T00:59:00Z"},
        {berlin, "2024-03-31", "02:00", "2024-03-31T01:00:00Z"},
        {berlin, "2024-03-31", "02:30", "2024-03-31T01:00:00Z"},
        {berlin, "2024-03-31", "03:00", "2024-03-31T01:00:00Z"},
        {berlin, "2024-03-31", "03:01", "2024-03-31T01:01:00Z"},
        // Fall back at 03:00: 02:00 to 02:59 happen twice, the first time in summer time.
        {berlin, "2024-10-27", "02:30", "2024-10-27T00:30:00Z"},
        {berlin, "2024-10-27", "01:59", "2024-10-26T23:59:00Z"},
        {berlin, "2024-10-27", "03:00", "2024-10-27T02:00:00Z"},
        // Sao Paulo sprang forward at midnight: the day began at 01:00.
        {saoPaulo, "2018-11-04", "00:00", "2018-11-04T03:00:00Z"},
        {saoPaulo, "2018-11-04", "00:45", "2018-11-04T03:00:00Z"},
        {saoPaulo, "2018-11-04", "09:00", "2018-11-04T11:00:00Z"},
        // ... and fell back at midnight: 23:00 to 23:59 of the day before happened twice.
        {saoPaulo, "2019-02-16", "23:30", "2019-02-17T01:30:00Z"},
        {saoPaulo, "2019-02-17", "00:30", "2019-02-17T03:30:00Z"},
        {saoPaulo, "2024-03-10", "09:05", "2024-03-10T12:05:00Z"},
        // Lord Howe shifts by half an hour: 02:00 becomes 02:30 in October, 02:00 becomes 01:30 in April.
        {lordHowe, "2024-10-06", "01:59", "2024-10-05T15:29:00Z"},
        {lordHowe, "2024-10-06", "02:15", "2024-10-05T15:30:00Z"},
        {lordHowe, "2024-10-06", "02:30", "2024-10-05T15:30:00Z"},
        {lordHowe, "2024-04-07", "01:45", "2024-04-06T14:45:00Z"},
        {lordHowe, "2024-04-07", "02:00", "2024-04-06T15:30:00Z"},
        {berlin, "2024-02-30", "10:00", "2024-03-01T09:00:00Z"},
        {berlin, "2024-06-01", "9:5", "2024-06-01T07:05:00Z"},
    };
    for (const auto &c : cases) {
        const auto at = Planner::start(task({"t", c.due, c.start}), c.zone);
        // An empty result has to end the test here, because the next line dereferences it.
        ASSERT_TRUE(at) << c.due << " " << c.start;
        EXPECT_EQ(at->toUTC(), utc(c.utc)) << c.due << " " << c.start << " gave "
                                           << at->toUTC().toString(Qt::ISODate).toStdString();
    }
}

TEST(Planner, NoStartWithoutDayAndTime)
{
    const QTimeZone berlin("Europe/Berlin");
    // The time must be two numbers around one colon, both in range. 10:60 gives no start and is
    // not carried over to 11:00, whereas 02-30 in the test above is carried into March.
    const T cases[] = {
        {"no day", nullptr, "09:00"}, {"no time", "2024-05-10"}, {"bad day", "2024-05", "09:00"},
        {"one number", "2024-05-10", "0900"}, {"three numbers", "2024-05-10", "09:00:00"},
        {"hour out of range", "2024-05-10", "99:99"}, {"minute out of range", "2024-05-10", "10:60"},
        {"words", "2024-05-10", "ab:cd"},
    };
    for (const T &c : cases)
        EXPECT_FALSE(Planner::start(task(c), berlin)) << c.title;
}

TEST(Planner, WantedBlocksOfTheWindow)
{
    const QTimeZone berlin("Europe/Berlin");
    // Both ends of the window count: 05-01 and 05-31 are in, 04-30 and 06-01 are out. A block also
    // needs a day, a time and a block id. Being done does not cost a task its block.
    const QList<TaskItem> tasks = {
        task({"first day", "2024-05-01", "09:00", TaskStatus::todo, std::nullopt, 45, "0000000a"}),
        task({"no day", nullptr, "09:00", TaskStatus::todo, std::nullopt, 45, "0000000b"}),
        task({"no block", "2024-05-02", "09:00"}),
        task({"before", "2024-04-30", "09:00", TaskStatus::todo, std::nullopt, std::nullopt, "0000000c"}),
        task({"after", "2024-06-01", "09:00", TaskStatus::todo, std::nullopt, std::nullopt, "0000000d"}),
        task({"no time", "2024-05-03", nullptr, TaskStatus::todo, std::nullopt, std::nullopt, "0000000e"}),
        task({"last day done", "2024-05-31", "17:15", TaskStatus::done, std::nullopt, std::nullopt, "0000000f"}),
    };
    const QList<TaskBlock> blocks = Planner::blocks(tasks, str("2024-05-01"), str("2024-05-31"), berlin);
    // Berlin is at +2 in May, so 09:00 becomes 07:00Z and 17:15 becomes 15:15Z. The second task
    // has no duration and gets 30 minutes.
    const QList<TaskBlock> expected = {
        {str("0000000a"), str("first day"), utc("2024-05-01T07:00:00Z"), 45, std::nullopt},
        {str("0000000f"), str("last day done"), utc("2024-05-31T15:15:00Z"), 30, std::nullopt},
    };
    EXPECT_EQ(blocks, expected);
}

namespace {

// Blocks made here share one id, which is what pairs a wanted block with an event. Tests that need
// separate blocks overwrite the id afterwards.
TaskBlock block(const char *title, const char *start, qint64 minutes, const char *event = nullptr)
{
    TaskBlock b{str("1234abcd"), str(title), utc(start), minutes, std::nullopt};
    if (event)
        b.eventID = str(event);
    return b;
}

} // namespace

TEST(Planner, ReconcileDecisions)
{
    const TaskBlock at9 = block("Write", "2024-05-10T09:00:00Z", 30);
    const TaskBlock at10 = block("Write", "2024-05-10T10:00:00Z", 30);
    const TaskBlock event9 = block("Write", "2024-05-10T09:00:00Z", 30, "E1");
    const TaskBlock event11 = block("Write", "2024-05-10T11:00:00Z", 30, "E1");
    const TaskBlock event9Long = block("Write", "2024-05-10T09:00:00Z", 60, "E1");
    const TaskBlock renamed = block("Write draft", "2024-05-10T09:00:00Z", 30);
    const TaskBlock eventNoID = block("Write", "2024-05-10T11:00:00Z", 30);
    const TaskBlock eventNoIDTitle = block("Old", "2024-05-10T09:00:00Z", 30);
    // Canonically equivalent titles are equal: "é" precomposed and decomposed.
    const TaskBlock cafeWanted = block("Caf\u00e9", "2024-05-10T09:00:00Z", 30);
    const TaskBlock cafeEvent = block("Cafe\u0301", "2024-05-10T09:00:00Z", 30, "E1");

    using K = QHash<QString, TaskBlock>;
    const K none;
    // The known block tells which side changed. Wanted at 10:00 against known 9:00 means the task
    // moved, so the event is updated; an event at 11:00 against known 9:00 is adopted. With
    // nothing known the event's time wins, but a differing title is still taken from the task. An
    // update needs an event id, so without one nothing happens. A missing event means release if
    // the task still equals the known block, otherwise create.
    const struct {
        const char *name;
        TaskBlock wanted;
        std::optional<TaskBlock> calendar;
        K known;
        QList<BlockChange> changes;
    } cases[] = {
        {"in step", at9, event9, K{{at9.id, at9}}, {}},
        {"in step, nothing known", at9, event9, none, {}},
        {"equivalent titles", cafeWanted, cafeEvent, none, {}},
        {"task moved", at10, event9, K{{at9.id, at9}}, {BlockChange::update(str("E1"), at10)}},
        {"event moved", at9, event11, K{{at9.id, at9}}, {BlockChange::adopt(event11)}},
        {"event resized", at9, event9Long, K{{at9.id, at9}}, {BlockChange::adopt(event9Long)}},
        {"both moved: the task wins", at10, event11, K{{at9.id, at9}}, {BlockChange::update(str("E1"), at10)}},
        {"differs, nothing known", at10, event9, none, {BlockChange::adopt(event9)}},
        {"title changed", renamed, event9, K{{at9.id, at9}}, {BlockChange::update(str("E1"), renamed)}},
        {"title changed, nothing known", renamed, event9, none, {BlockChange::update(str("E1"), renamed)}},
        {"update without event id", at10, eventNoID, K{{at9.id, at9}}, {}},
        {"title update without event id", at9, eventNoIDTitle, none, {}},
        {"adopt without event id", at9, eventNoID, none, {BlockChange::adopt(eventNoID)}},
        {"event deleted", at9, std::nullopt, K{{at9.id, at9}}, {BlockChange::release(at9.id)}},
        {"event deleted, nothing known", at9, std::nullopt, none, {BlockChange::create(at9)}},
        {"event deleted, task moved", at10, std::nullopt, K{{at9.id, at9}}, {BlockChange::create(at10)}},
        {"event deleted, task renamed", renamed, std::nullopt, K{{at9.id, at9}}, {BlockChange::create(renamed)}},
    };
    for (const auto &c : cases) {
        QList<TaskBlock> existing;
        if (c.calendar)
            existing << *c.calendar;
        EXPECT_EQ(Planner::reconcile({c.wanted}, existing, c.known), c.changes) << c.name;
    }
}

TEST(Planner, ReconcileDuplicateAndUnwantedEvents)
{
    TaskBlock wanted = block("Write", "2024-05-10T09:00:00Z", 30);
    const TaskBlock event = block("Write", "2024-05-10T09:00:00Z", 30, "E1");
    const TaskBlock duplicate = block("Write", "2024-05-10T09:00:00Z", 30, "E2");
    const TaskBlock duplicateNoID = block("Write", "2024-05-10T12:00:00Z", 30);
    const QHash<QString, TaskBlock> known{{wanted.id, wanted}};

    // One event listed twice is recognised by its id E1 and not removed as its own duplicate.
    EXPECT_EQ(Planner::reconcile({wanted}, {event, event}, known), QList<BlockChange>{});
    // The first event listed keeps the block and E2 goes. The third has no event id to remove it
    // by, and its 12:00 is not taken for a move.
    EXPECT_EQ(Planner::reconcile({wanted}, {event, duplicate, duplicateNoID}, known),
              QList<BlockChange>{BlockChange::remove(str("E2"))});

    // A known block that no task wants any more loses its event; an unknown one is left alone.
    TaskBlock gone = block("Gone", "2024-05-11T09:00:00Z", 30, "E3");
    gone.id = str("99999999");
    TaskBlock stranger = block("Stranger", "2024-05-12T09:00:00Z", 30, "E4");
    stranger.id = str("88888888");
    // The known copy has no event id, so the E3 in the expected removal comes from the calendar's
    // block.
    TaskBlock goneKnown = gone;
    goneKnown.eventID.reset();
    QHash<QString, TaskBlock> knownBoth = known;
    knownBoth.insert(gone.id, goneKnown);
    EXPECT_EQ(Planner::reconcile({wanted}, {gone, event, stranger}, knownBoth),
              QList<BlockChange>{BlockChange::remove(str("E3"))});
    // With nothing known, even an event that no task wants stays: being known is what allows its
    // removal.
    EXPECT_EQ(Planner::reconcile({}, {gone, stranger}, QHash<QString, TaskBlock>{}), QList<BlockChange>{});
}

TEST(Planner, ReconcileGivesACopiedLineNoSayOverTheEvent)
{
    // A copied task line repeats the block id: only the first task of an id has the event, so
    // the copy neither moves it nor hands its time to the original.
    const TaskBlock original = block("Write", "2024-05-10T09:00:00Z", 30);
    const TaskBlock copy = block("Write", "2024-05-12T15:00:00Z", 30);
    const TaskBlock event = block("Write", "2024-05-10T09:00:00Z", 30, "E1");
    // If the copy counted, its 05-12 15:00 would differ from the known 05-10 09:00 and move E1.
    // Without any event, it would ask for a second create.
    EXPECT_EQ(Planner::reconcile({original, copy}, {event}, {{original.id, original}}), QList<BlockChange>{});
    EXPECT_EQ(Planner::reconcile({original, copy}, {event}, {}), QList<BlockChange>{});
    EXPECT_EQ(Planner::reconcile({original, copy}, {}, {}), QList<BlockChange>{BlockChange::create(original)});
}

TEST(Planner, ReconcileKeepsPassOrder)
{
    TaskBlock a = block("A", "2024-05-10T09:00:00Z", 30);
    a.id = str("aaaaaaaa");
    TaskBlock b = block("B", "2024-05-10T10:00:00Z", 30);
    b.id = str("bbbbbbbb");
    TaskBlock stale = block("Stale", "2024-05-10T11:00:00Z", 30, "E9");
    stale.id = str("cccccccc");
    TaskBlock dupA = a;
    dupA.eventID = str("E8");
    TaskBlock dupA2 = a;
    dupA2.eventID = str("E7");
    // Stale is known but not wanted. Its event stands first in the calendar list, yet its removal
    // comes last, and the comparison is sensitive to that order.
    const QHash<QString, TaskBlock> known{{stale.id, stale}};
    // Pass 1 (duplicate), then pass 2 in wanted order, then pass 3.
    EXPECT_EQ(Planner::reconcile({b, a}, {stale, dupA, dupA2}, known),
              (QList<BlockChange>{BlockChange::remove(str("E7")), BlockChange::create(b), BlockChange::remove(str("E9"))}));
}
