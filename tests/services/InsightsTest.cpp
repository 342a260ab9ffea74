/*
 * Checks the calendar arithmetic of Insights and the summaries built on it: quiet days, the next
 * review, stalled projects, untouched areas and notes saved per day. Most dates are Berlin
 * wall-clock times placed around the clock changes of 2024, where counting hours and counting
 * calendar days give different answers. The day and review tests call the functions directly,
 * while most of the later ones write notes with set times into a fixture vault, scan it and
 * compare the summaries against a fixed "now". Where a call is given no zone and the count depends
 * on it, the test sets the system zone first.
 */
#include "ServicesFixture.h"
#include "services/Insights.h"

#include <gtest/gtest.h>


using namespace zelk;
using namespace zelk::test;

namespace {

// Must stay above the other file-level constants: "now" is built from it, and within one file such
// objects are initialised in the order they are written.
const QTimeZone berlin("Europe/Berlin");

// Takes a wall-clock reading in the zone, so equal readings on two dates can be 23, 24 or 25 hours
// apart.
QDateTime at(int y, int m, int d, int h, int min = 0, const QTimeZone &zone = berlin)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), zone);
}

} // namespace

TEST(InsightsDays, CountsCompleteCalendarDaysAcrossClockChanges)
{
    // Without the zone's data the dates built from it would be invalid and the failures below
    // misleading.
    ASSERT_TRUE(berlin.isValid());
    struct Case { QDateTime from, to; qint64 days; const char *why; };
    // A day is complete once the later date reaches the same wall-clock time. From 26 October
    // 12:00 to 27 October 11:30 is 24.5 hours, yet noon has not come round, so the count is 0.
    // Negative spans round towards zero: 25 hours ahead gives -1, 23 hours ahead gives 0.
    const Case cases[] = {
        {at(2024, 1, 10, 1), at(2024, 1, 11, 0), 0, "23 hours across midnight"},
        {at(2024, 1, 10, 12), at(2024, 1, 11, 12), 1, "one plain day"},
        {at(2024, 3, 30, 12), at(2024, 3, 31, 12), 1, "the 23-hour spring day counts as one"},
        {at(2024, 3, 30, 12), at(2024, 3, 31, 11, 59), 0, "short of noon on the spring day"},
        {at(2024, 10, 26, 12), at(2024, 10, 27, 12), 1, "the 25-hour autumn day counts as one"},
        {at(2024, 10, 26, 12), at(2024, 10, 27, 11, 30), 0, "24.5 hours, yet short of the wall-clock day"},
        {at(2024, 3, 20, 12), at(2024, 4, 3, 12), 14, "two weeks over the spring change"},
        {at(2024, 3, 20, 12), at(2024, 4, 3, 11), 13, "an hour short of two weeks"},
        {at(2024, 1, 11, 13), at(2024, 1, 10, 12), -1, "a day and an hour in the future"},
        {at(2024, 1, 11, 11), at(2024, 1, 10, 12), 0, "23 hours in the future"},
        {at(2024, 1, 20, 12), at(2024, 1, 10, 12), -10, "ten days in the future"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Insights::wholeDays(c.from, c.to, berlin), c.days) << c.why;
}

TEST(InsightsDays, SameMomentsInUtcGiveOtherCountsThanInBerlin)
{
    // 2024-03-30 12:00 CET to 2024-03-31 12:00 CEST is 23 hours: a day in Berlin, none in UTC.
    EXPECT_EQ(Insights::wholeDays(at(2024, 3, 30, 12), at(2024, 3, 31, 12), QTimeZone::utc()), 0);
    EXPECT_EQ(Insights::wholeDays(at(2024, 3, 30, 12), at(2024, 3, 31, 12), berlin), 1);
}

TEST(InsightsDays, DefaultsToTheUsersCurrentZone)
{
    SystemZone zone("Europe/Berlin");
    EXPECT_EQ(QTimeZone::systemTimeZone().id(), QByteArray("Europe/Berlin"));
    // No zone is passed. The answer 1 shows that the system zone was used, as UTC would give 0 for
    // these 23 hours.
    EXPECT_EQ(Insights::wholeDays(at(2024, 3, 30, 12), at(2024, 3, 31, 12)), 1);
}

TEST(InsightsDays, InvalidMomentGivesZero)
{
    // A default-constructed QDateTime is invalid. The result is the same 0 as for a span of less
    // than a day.
    EXPECT_EQ(Insights::wholeDays(QDateTime(), at(2024, 1, 1, 0), berlin), 0);
}

TEST(InsightsReview, NextSundayStart)
{
    struct Case { QDateTime after; QDateTime review; const char *why; };
    // On a Sunday the result is that day's own start, so it can lie before the moment given: 18:00
    // on 31 March leads back to 00:00. From the other weekdays it lies ahead.
    const Case cases[] = {
        {at(2024, 3, 31, 18), at(2024, 3, 31, 0), "on a Sunday evening: that Sunday's start"},
        {at(2024, 3, 30, 23, 59), at(2024, 3, 31, 0), "Saturday 23:59: the next day"},
        {at(2024, 3, 25, 9), at(2024, 3, 31, 0), "a Monday: six days later"},
        {at(2024, 10, 21, 9), at(2024, 10, 27, 0), "Sunday of the autumn change"},
    };
    for (const Case &c : cases) {
        const QDateTime review = Insights::nextReview(c.after, berlin);
        EXPECT_EQ(review, c.review) << c.why;
        EXPECT_EQ(review.toTimeZone(berlin).time(), QTime(0, 0)) << c.why;
    }
}

TEST(InsightsReview, MidnightSkippedByTheClockGivesTheFirstExistingMoment)
{
    // Santiago moved its clocks from 00:00 to 01:00 on Sunday 2023-09-03.
    const QTimeZone santiago("America/Santiago");
    ASSERT_TRUE(santiago.isValid());
    // 30 August 2023 is a Wednesday, so the review falls on 3 September, a day with no 00:00 in
    // Santiago. The date must hold and the time become 01:00, not slip back to Saturday evening.
    const QDateTime review = Insights::nextReview(QDateTime(QDate(2023, 8, 30), QTime(12, 0), santiago), santiago);
    EXPECT_EQ(review.toTimeZone(santiago).date(), QDate(2023, 9, 3));
    EXPECT_EQ(review.toTimeZone(santiago).time(), QTime(1, 0));
}

namespace {

// The user's calendar is Berlin's; "now" lies after the spring clock change.
const QDateTime now = at(2024, 4, 3, 12);

// Keeps the order of the summaries, so comparing the names also checks the sorting.
QStringList names(const QList<CollectionSummary> &summaries)
{
    QStringList out;
    for (const CollectionSummary &summary : summaries)
        out << summary.name();
    return out;
}

} // namespace

TEST(Insights, StalledProjectsAndTheirStatus)
{
    // The calls below take no zone. In UTC, Fourteen would have only 13 complete days and would
    // count as active.
    SystemZone zone("Europe/Berlin");
    FixtureVault vault;
    vault.note(QStringLiteral("Projects/Alpha/Plan.md"), QStringLiteral("Plan\n"), at(2024, 3, 14, 12));
    vault.note(QStringLiteral("Projects/Beta/Plan.md"), QStringLiteral("Plan\n"), at(2024, 3, 19, 12));
    vault.note(QStringLiteral("Projects/Gamma/Plan.md"), QStringLiteral("Plan\n"), at(2024, 2, 23, 12));
    vault.folder(QStringLiteral("Projects/Delta"));
    // 13 days and 23 hours of wall-clock time: still active.
    vault.note(QStringLiteral("Projects/Epsilon/Plan.md"), QStringLiteral("Plan\n"), at(2024, 3, 20, 13));
    // 14 calendar days, though only 335 hours passed over the clock change: stalled.
    vault.note(QStringLiteral("Projects/Fourteen/Plan.md"), QStringLiteral("Plan\n"), at(2024, 3, 20, 12));
    // With all its tasks ticked the project is done, and 124 quiet days do not make it stalled.
    vault.note(QStringLiteral("Projects/Zeta/Plan.md"), QStringLiteral("- [x] a\n- [x] b\n- [x] c\n"), at(2023, 12, 1, 12));
    // A note dated two days after "now" gives a negative count and keeps the project active.
    vault.note(QStringLiteral("Projects/Eta/Plan.md"), QStringLiteral("- [ ] soon\n"), at(2024, 4, 5, 12));
    const VaultSnapshot snapshot = vault.scan();

    // Sorted by quiet days, shortest first: 14, 15, 20 and 40, then Delta, which has no notes.
    // Epsilon and Eta are active and Zeta is done, so they are left out.
    EXPECT_EQ(names(Insights::stalledProjects(snapshot, now)),
              (QStringList{QStringLiteral("Fourteen"), QStringLiteral("Beta"), QStringLiteral("Alpha"),
                           QStringLiteral("Gamma"), QStringLiteral("Delta")}));

    QHash<QString, CollectionSummary> byName;
    for (const CollectionSummary &summary : Insights::collections(Bucket::projects, snapshot))
        byName.insert(summary.name(), summary);
    // Has to hold before the lookups below, because QHash::value returns a default summary for a
    // missing name instead of failing.
    ASSERT_EQ(byName.size(), 8);
    // A project without activity reports the largest qint64 as its quiet days, which makes it
    // stalled and puts it last in the sorted list.
    const struct { const char *name; ProjectStatus status; qint64 quiet; } cases[] = {
        {"Alpha", ProjectStatus::stalled, 20},
        {"Epsilon", ProjectStatus::active, 13},
        {"Fourteen", ProjectStatus::stalled, 14},
        {"Zeta", ProjectStatus::done, 124},
        {"Eta", ProjectStatus::active, -2},
        {"Delta", ProjectStatus::stalled, std::numeric_limits<qint64>::max()},
    };
    for (const auto &c : cases) {
        const CollectionSummary summary = byName.value(QLatin1String(c.name));
        EXPECT_EQ(summary.status(now), c.status) << c.name;
        EXPECT_EQ(summary.daysQuiet(now), c.quiet) << c.name;
    }
    EXPECT_FALSE(byName.value(QStringLiteral("Delta")).lastActivity.has_value());
    EXPECT_EQ(byName.value(QStringLiteral("Zeta")).totalTasks(), 3);
}

TEST(Insights, CollectionSummaryWalksTheWholeSubtree)
{
    FixtureVault vault;
    vault.note(QStringLiteral("Projects/Site/Context.md"), QStringLiteral("---\nzelk: true\n---\n- [ ] from context\n"),
               at(2024, 1, 1, 9));
    vault.note(QStringLiteral("Projects/Site/Plan.md"), QStringLiteral("- [ ] one\n- [x] done\n- [ ] two\n"),
               at(2024, 1, 2, 9));
    vault.note(QStringLiteral("Projects/Site/Sub/Deep.md"), QStringLiteral("- [ ] three\n- [x] also done\n"),
               at(2024, 2, 1, 9));
    // Newer than the project's notes, so counting it by mistake would also shift the last
    // activity.
    vault.note(QStringLiteral("Inbox/Other.md"), QStringLiteral("- [ ] not counted\n"), at(2024, 3, 1, 9));
    const QList<CollectionSummary> summaries = Insights::collections(Bucket::projects, vault.scan());
    // Stops the test before summaries[0] is read from an empty list.
    ASSERT_EQ(summaries.size(), 1);
    const CollectionSummary &site = summaries[0];
    EXPECT_EQ(site.id(), QStringLiteral("Projects/Site"));
    EXPECT_EQ(site.noteCount(), 3);
    // The newest note lies in the subfolder, so the date shows that the walk goes below the top
    // level.
    EXPECT_EQ(site.lastActivity, std::optional<QDateTime>(at(2024, 2, 1, 9)));
    // Tasks keep their order within a note, and the notes of the folder come before those of its
    // subfolder. The four open and two done tasks make the total of six.
    EXPECT_EQ(site.openTasks, (QStringList{QStringLiteral("from context"), QStringLiteral("one"),
                                           QStringLiteral("two"), QStringLiteral("three")}));
    EXPECT_EQ(site.doneTasks, 2);
    EXPECT_EQ(site.totalTasks(), 6);

    EXPECT_TRUE(Insights::collections(Bucket::areas, vault.scan()).isEmpty());
    EXPECT_TRUE(Insights::stalledProjects(VaultSnapshot::empty(), now).isEmpty());
    EXPECT_TRUE(Insights::untouchedAreas(VaultSnapshot::empty(), now).isEmpty());
}

TEST(Insights, UntouchedAreas)
{
    SystemZone zone("Europe/Berlin");
    FixtureVault vault;
    // 30 calendar days over the clock change (719 hours).
    vault.note(QStringLiteral("Areas/Health/Log.md"), QStringLiteral("Log\n"), at(2024, 3, 4, 12));
    vault.note(QStringLiteral("Areas/Home/Log.md"), QStringLiteral("Log\n"), at(2024, 3, 5, 12));
    vault.folder(QStringLiteral("Areas/Garden"));
    vault.note(QStringLiteral("Areas/Finished/Log.md"), QStringLiteral("- [x] all done\n"), at(2024, 2, 3, 12));
    // The limit is 30 complete days: Health has exactly 30 and is listed, Home has 29 and is not.
    // Unlike a finished project, an area with only ticked tasks is still listed, here after 60
    // days. Garden has no notes and comes last.
    EXPECT_EQ(names(Insights::untouchedAreas(vault.scan(), now)),
              (QStringList{QStringLiteral("Health"), QStringLiteral("Finished"), QStringLiteral("Garden")}));
}

TEST(Insights, SavedPerDayCountsLocalDays)
{
    FixtureVault vault;
    const QStringList created{
        QStringLiteral("2024-03-14T12:00"), // 20 days ago: outside the window
        QStringLiteral("2024-03-30T00:10"), QStringLiteral("2024-03-30T23:50"),
        QStringLiteral("2024-03-31T00:30"), // Berlin's short day; still 30 March in UTC
        QStringLiteral("2024-04-03T08:00"),
    };
    for (int i = 0; i < created.size(); ++i)
        vault.note(QStringLiteral("Inbox/n%1.md").arg(i), QStringLiteral("x\n"), now);
    // Creation dates cannot be pinned on disk: give them as Berlin wall-clock times.
    const VaultSnapshot pinned = withCreated(vault.scan(), [&](const Note &note) {
        // The number after the "n" in the file name is the note's index in the list above. The
        // strings carry no offset, so the parsed date and time are taken over unchanged and read
        // as Berlin time.
        const QDateTime local = QDateTime::fromString(created[note.fileName().mid(1).toInt()], Qt::ISODate);
        return QDateTime(local.date(), local.time(), berlin);
    });

    const QList<DayCount> days = Insights::savedPerDay(pinned, 15, now, berlin);
    ASSERT_EQ(days.size(), 15);
    // The window includes today: 15 days ending on 3 April begin on 20 March.
    EXPECT_EQ(days.front().date, at(2024, 3, 20, 0));
    EXPECT_EQ(days.back().date, at(2024, 4, 3, 0));
    QHash<QDate, int> counts;
    int total = 0;
    for (const DayCount &entry : days) {
        // Each entry carries the moment its day starts in the requested zone, so it has to be
        // converted back before its date is read.
        EXPECT_EQ(entry.date.toTimeZone(berlin).time(), QTime(0, 0));
        counts.insert(entry.date.toTimeZone(berlin).date(), entry.count);
        total += entry.count;
    }
    EXPECT_EQ(counts.value(QDate(2024, 3, 30)), 2);
    EXPECT_EQ(counts.value(QDate(2024, 3, 31)), 1);
    EXPECT_EQ(counts.value(QDate(2024, 4, 3)), 1);
    // Five notes were made, but the one of 14 March lies before the window.
    EXPECT_EQ(total, 4);

    // In UTC, 00:10 on 30 March is still 29 March, and 00:30 on 31 March is still 30 March.
    const QList<DayCount> utc = Insights::savedPerDay(pinned, 15, now, QTimeZone::utc());
    ASSERT_EQ(utc.size(), 15);
    // Index 0 is 20 March, so index 9 is 29 March. The 30 March notes of 00:10 and 23:50 now fall
    // on different days, and the latter shares its day with the note of 00:30.
    EXPECT_EQ(utc[9].date, QDateTime(QDate(2024, 3, 29), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(utc[9].count, 1);
    EXPECT_EQ(utc[10].count, 2);
    EXPECT_EQ(utc[11].count, 0);

    EXPECT_TRUE(Insights::savedPerDay(pinned, 0, now, berlin).isEmpty());
}

TEST(Insights, ProjectStatusRawValues)
{
    // Each status must survive the trip to text and back.
    for (ProjectStatus status : {ProjectStatus::active, ProjectStatus::stalled, ProjectStatus::done})
        EXPECT_EQ(projectStatusFromRawValue(rawValue(status)), status);
    EXPECT_EQ(rawValue(ProjectStatus::stalled), QStringLiteral("Stalled"));
    // Reading is exact: neither a different case nor a trailing space is accepted.
    EXPECT_FALSE(projectStatusFromRawValue(u"active").has_value());
    EXPECT_FALSE(projectStatusFromRawValue(u"Done ").has_value());
}
