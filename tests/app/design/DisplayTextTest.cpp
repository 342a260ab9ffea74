// The breadcrumb of a folder path, the clock text, the relative day label and the spans of time,
// in English and with ICU's own forms for Portuguese and Spanish.
#include "TestSupport.h"
#include "design/DisplayText.h"

#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::str;

namespace {

// Table-driven checks of DisplayText, each table a struct of inputs and expected strings run
// through one parameterised test; only the clock is checked by a plain test. The tests of days and
// spans pass in a fixed "now" and a locale, so their results depend neither on the day of the run
// nor on the machine's language. Expected strings are kept as plain literals and converted with
// str at the comparison. To cover a new case, add a row.
struct CrumbCase
{
    const char *name;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
    // instead of its raw bytes.
    friend void PrintTo(const CrumbCase &c, std::ostream *os) { *os << c.name; }
    const char *path;
    const char *expected;
};

class ThemeTextBreadcrumb : public ::testing::TestWithParam<CrumbCase> {};

TEST_P(ThemeTextBreadcrumb, JoinsThePieces)
{
    EXPECT_EQ(DisplayText::breadcrumb(str(GetParam().path)), str(GetParam().expected));
}

// A path is cut at its slashes and the pieces that are not empty are joined with " / ". So "a//b/"
// gives a, nothing, b, nothing, and ends as "a / b", while "/" has only empty pieces and gives an
// empty text. GoogleTest needs row names that are unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, ThemeTextBreadcrumb, ::testing::Values(
    CrumbCase{"empty", "", ""},
    CrumbCase{"loneSlash", "/", ""},
    CrumbCase{"emptyPiecesDropped", "a//b/", "a / b"},
    CrumbCase{"projectPath", "Projects/Website redesign/Assets", "Projects / Website redesign / Assets"},
    CrumbCase{"oneFolder", "Área", "Área"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ThemeText, ClockHasTwoDigitsOnATwentyFourHourClock)
{
    const QDate day(2026, 3, 5);
    EXPECT_EQ(DisplayText::clock(QDateTime(day, QTime(21, 5))), QStringLiteral("21:05"));
    // Seconds are cut, not rounded: 07:05:59 still reads 07:05.
    EXPECT_EQ(DisplayText::clock(QDateTime(day, QTime(7, 5, 59))), QStringLiteral("07:05"));
    EXPECT_EQ(DisplayText::clock(QDateTime(day, QTime(0, 0))), QStringLiteral("00:00"));
}

struct LabelCase
{
    const char *name;
    friend void PrintTo(const LabelCase &c, std::ostream *os) { *os << c.name; }
    QDateTime date;
    const char *locale;
    const char *expected;
};

class ThemeTextRelativeLabel : public ::testing::TestWithParam<LabelCase> {};

// "Now" is 10:00 on 12 March 2026, local time.
TEST_P(ThemeTextRelativeLabel, NamesTheDay)
{
    const QDateTime now(QDate(2026, 3, 12), QTime(10, 0));
    const LabelCase &c = GetParam();
    EXPECT_EQ(DisplayText::relativeLabel(c.date, now, QLocale(str(c.locale))), str(c.expected));
}

// The calendar day decides, not the hours between: 23:59 on the 11th is only 10 hours and 1 minute
// before now, yet it is "Yesterday", and 23:59 on the 12th is still ahead but "Today". Tomorrow
// gets no word of its own, just its date.
INSTANTIATE_TEST_SUITE_P(Cases, ThemeTextRelativeLabel, ::testing::Values(
    LabelCase{"midnightToday", QDateTime(QDate(2026, 3, 12), QTime(0, 0)), "en_US", "Today"},
    LabelCase{"lateToday", QDateTime(QDate(2026, 3, 12), QTime(23, 59)), "en_US", "Today"},
    LabelCase{"lastMinuteOfYesterday", QDateTime(QDate(2026, 3, 11), QTime(23, 59)), "en_US", "Yesterday"},
    LabelCase{"earlier", QDateTime(QDate(2026, 3, 5), QTime(9, 0)), "en_US", "Mar 5"},
    LabelCase{"tomorrow", QDateTime(QDate(2026, 3, 13), QTime(9, 0)), "en_US", "Mar 13"},
    LabelCase{"anotherYearHasNoYear", QDateTime(QDate(2024, 12, 24), QTime(9, 0)), "en_US", "Dec 24"},
    // ICU's own month-and-day forms, day first.
    LabelCase{"portuguese", QDateTime(QDate(2026, 3, 5), QTime(9, 0)), "pt_BR", "5 de mar."},
    LabelCase{"spanish", QDateTime(QDate(2026, 3, 5), QTime(9, 0)), "es_ES", "5 mar"}),
    [](const auto &info) { return std::string(info.param.name); });

struct SpanCase
{
    const char *name;
    friend void PrintTo(const SpanCase &c, std::ostream *os) { *os << c.name; }
    QDateTime date;
    const char *locale;
    const char *relative;
    // The span without a direction, so a date ahead of now reads like one behind it.
    const char *elapsed;
};

class ThemeTextSpans : public ::testing::TestWithParam<SpanCase> {};

// The same largest unit for both texts; the elapsed one adds the next unit unless it is zero.
TEST_P(ThemeTextSpans, NameTheLargestUnits)
{
    const QDateTime now(QDate(2026, 3, 12), QTime(10, 0));
    const SpanCase &c = GetParam();
    EXPECT_EQ(DisplayText::relativeTime(c.date, now, QLocale(str(c.locale))), str(c.relative));
    EXPECT_EQ(DisplayText::elapsed(c.date, now, QLocale(str(c.locale))), str(c.elapsed));
}

// Units past the second are dropped, not rounded. From 20 December two whole months reach 20
// February; the 20 days left to 12 March are 2 weeks, and the other 6 days go unsaid. From 1
// November 2024 one year and four months reach 1 March 2026, and 11 days are dropped.
INSTANTIATE_TEST_SUITE_P(Cases, ThemeTextSpans, ::testing::Values(
    SpanCase{"seconds", QDateTime(QDate(2026, 3, 12), QTime(9, 59, 15)), "en_US", "45 seconds ago", "45 seconds"},
    SpanCase{"minutesAndSeconds", QDateTime(QDate(2026, 3, 12), QTime(9, 54, 50)), "en_US", "5 minutes ago", "5 minutes, 10 seconds"},
    SpanCase{"hoursAndMinutes", QDateTime(QDate(2026, 3, 12), QTime(7, 55)), "en_US", "2 hours ago", "2 hours, 5 minutes"},
    SpanCase{"wholeHours", QDateTime(QDate(2026, 3, 12), QTime(7, 0)), "en_US", "3 hours ago", "3 hours"},
    SpanCase{"daysAndHours", QDateTime(QDate(2026, 3, 9), QTime(6, 0)), "en_US", "3 days ago", "3 days, 4 hours"},
    SpanCase{"weeksAndDays", QDateTime(QDate(2026, 2, 20), QTime(10, 0)), "en_US", "2 weeks ago", "2 weeks, 6 days"},
    // Months by the calendar, then the weeks after the last whole month.
    SpanCase{"monthsAndWeeks", QDateTime(QDate(2025, 12, 20), QTime(10, 0)), "en_US", "2 months ago", "2 months, 2 weeks"},
    SpanCase{"yearsAndMonths", QDateTime(QDate(2024, 11, 1), QTime(10, 0)), "en_US", "last year", "1 year, 4 months"},
    SpanCase{"ahead", QDateTime(QDate(2026, 3, 12), QTime(11, 30)), "en_US", "in 1 hour", "1 hour, 30 minutes"},
    SpanCase{"portuguese", QDateTime(QDate(2026, 3, 12), QTime(7, 55)), "pt_BR", "há 2 horas", "2 horas e 5 minutos"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
