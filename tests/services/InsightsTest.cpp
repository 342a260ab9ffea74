#include "services/Insights.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace zelk;

namespace {

const QTimeZone berlin("Europe/Berlin");

QDateTime at(int y, int m, int d, int h, int min = 0, const QTimeZone &zone = berlin)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), zone);
}

// Runs the test in a zone with daylight saving, as the user's current zone.
class SystemZone
{
public:
    explicit SystemZone(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~SystemZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace

TEST(InsightsDays, CountsCompleteCalendarDaysAcrossClockChanges)
{
    ASSERT_TRUE(berlin.isValid());
    struct Case { QDateTime from, to; qint64 days; const char *why; };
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
    EXPECT_EQ(Insights::wholeDays(at(2024, 3, 30, 12), at(2024, 3, 31, 12)), 1);
}

TEST(InsightsDays, InvalidMomentGivesZero)
{
    EXPECT_EQ(Insights::wholeDays(QDateTime(), at(2024, 1, 1, 0), berlin), 0);
}

TEST(InsightsReview, NextSundayStart)
{
    struct Case { QDateTime after; QDateTime review; const char *why; };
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
    const QDateTime review = Insights::nextReview(QDateTime(QDate(2023, 8, 30), QTime(12, 0), santiago), santiago);
    EXPECT_EQ(review.toTimeZone(santiago).date(), QDate(2023, 9, 3));
    EXPECT_EQ(review.toTimeZone(santiago).time(), QTime(1, 0));
}
