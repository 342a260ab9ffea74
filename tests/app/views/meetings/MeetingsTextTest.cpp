// The Meetings screen's short texts: lengths, the starts-in wording, the people line, day
// names in two languages, names read from addresses and their initials, the status chip of an
// event and the key of an event's occurrence.
#include "TestSupport.h"

#include "views/meetings/MeetingsText.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace zelk::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Holds the text helpers of MeetingsText to exact expected strings, without a window or a
// calendar. One fixed instant plays the present and is passed in wherever a helper needs it, so no
// result hangs on the machine's clock; locales are passed in the same way. Lengths, countdowns and
// attendee names run from tables, one test per row, while the remaining helpers have plain tests
// that build their input in place.
const QDateTime now(QDate(2027, 1, 11), QTime(9, 0));

// Shared by two suites: the seconds run from now to a meeting's end in the length rows, and from
// now to its start in the countdown rows.
struct SecondsCase
{
    // Becomes the end of the test's name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char *name;
    double seconds;
    const char *expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const SecondsCase &row, std::ostream *out) { *out << row.name; }

class MeetingsTextLength : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(MeetingsTextLength, CountsWholeMinutes)
{
    // Scaled to milliseconds before the cast, so a fraction of a second is kept: 59.9 * 60 lands
    // at about 3,594,000 ms, or 59 min 54 s.
    const QDateTime end = now.addMSecs(qint64(GetParam().seconds * 1000));
    EXPECT_EQ(MeetingsText::length(now, end).toStdString(), GetParam().expected);
}

// The rows sit on both sides of the hour. A zero minutes part is dropped once there are hours (60
// gives 1h), yet a zero length still reads 0m, and 59 min 54 s is cut to 59m, not rounded up to
// 1h.
INSTANTIATE_TEST_SUITE_P(MeetingsText, MeetingsTextLength,
                         ::testing::Values(SecondsCase{"zero", 0, "0m"}, SecondsCase{"fiftyNine", 59 * 60, "59m"},
                                           SecondsCase{"sixty", 60 * 60, "1h"}, SecondsCase{"sixtyOne", 61 * 60, "1h 1m"},
                                           SecondsCase{"hundredNineteen", 119 * 60, "1h 59m"},
                                           SecondsCase{"twoHours", 120 * 60, "2h"},
                                           SecondsCase{"almostSixty", 59.9 * 60, "59m"}),
                         [](const auto &info) { return std::string(info.param.name); });

class MeetingsTextStartsIn : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(MeetingsTextStartsIn, ReadsMinutesHoursThenDays)
{
    EXPECT_EQ(MeetingsText::startsIn(now.addSecs(qint64(GetParam().seconds)), now).toStdString(), GetParam().expected);
}

// Under a minute still reads 1 min, never 0. Later values are cut down, so 59 min 59 s stays at 59
// min, and hours run on to 47 h 59 min before days take over at 48 h.
INSTANTIATE_TEST_SUITE_P(
    MeetingsText, MeetingsTextStartsIn,
    ::testing::Values(SecondsCase{"halfAMinute", 30, "starts in 1 min"},
                      SecondsCase{"underAnHour", 59 * 60 + 59, "starts in 59 min"},
                      SecondsCase{"anHour", 60 * 60 + 30, "starts in 1 h"},
                      SecondsCase{"anHourAndAHalf", 90 * 60 + 30, "starts in 1 h 30 min"},
                      SecondsCase{"underTwoDays", 47 * 3600 + 59 * 60 + 30, "starts in 47 h 59 min"},
                      SecondsCase{"twoDays", 48 * 3600 + 30, "starts in 2 days"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MeetingsText, PeopleUseTheListPatternUpToThree)
{
    const QLocale en(u"en_US"_s);
    EXPECT_EQ(MeetingsText::people({u"A"_s}, en), u"A"_s);
    EXPECT_EQ(MeetingsText::people({u"A"_s, u"B"_s}, en), u"A and B"_s);
    EXPECT_EQ(MeetingsText::people({u"A"_s, u"B"_s, u"C"_s}, en), u"A, B, and C"_s);
    // From four names on, two are shown and the rest counted: 4 - 2 = 2 more.
    EXPECT_EQ(MeetingsText::people({u"A"_s, u"B"_s, u"C"_s, u"D"_s}, en), u"A, B and 2 more"_s);
    EXPECT_EQ(MeetingsText::people({u"Ana"_s, u"Bia"_s, u"Caio"_s}, QLocale(u"pt_BR"_s)), u"Ana, Bia e Caio"_s);
}

TEST(MeetingsText, DayNamesCarryTheirPrefixElseACapital)
{
    const QLocale en(u"en_US"_s);
    const QLocale pt(u"pt_BR"_s);
    EXPECT_EQ(MeetingsText::dayName(now, now, en), u"Today, Mon, Jan 11"_s);
    EXPECT_EQ(MeetingsText::dayName(now.addDays(1), now, en), u"Tomorrow, Tue, Jan 12"_s);
    EXPECT_EQ(MeetingsText::dayName(now.addDays(-1), now, en), u"Yesterday, Sun, Jan 10"_s);
    EXPECT_EQ(MeetingsText::dayName(now.addDays(3), now, en), u"Thu, Jan 14"_s);
    // Portuguese writes day and month names in lower case, so only the first letter of the line is
    // raised and "jan." stays as it is.
    EXPECT_EQ(MeetingsText::dayName(now.addDays(3), now, pt), u"Qui., 14 de jan."_s);
}

struct NameCase
{
    const char *name;
    const char *attendee;
    const char *shown;
};

void PrintTo(const NameCase &row, std::ostream *out) { *out << row.name; }

class MeetingsTextNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(MeetingsTextNames, AnAddressGivesTheNameItsLocalPartSpells)
{
    // The table holds UTF-8 bytes, which the row with Arabic digits depends on.
    EXPECT_EQ(MeetingsText::displayName(QString::fromUtf8(GetParam().attendee)).toStdString(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(MeetingsText, MeetingsTextNames,
                         ::testing::Values(NameCase{"dotted", "first.last@x.com", "First Last"},
                                           NameCase{"underscore", "sales_team@x.com", "Sales Team"},
                                           NameCase{"plus", "ops+alerts@x.com", "Ops Alerts"},
                                           NameCase{"capitals", "MARY-ANN@x.com", "Mary Ann"},
                                           NameCase{"year", "team.2024@x.com", "Team"},
                                           NameCase{"digitsOnly", "2024@x.com", "2024@x.com"},
                                           NameCase{"leadingAt", "@bob", "Bob"},
                                           NameCase{"arabicDigits", "team.٢٠٢٤@x.com", "Team"},
                                           NameCase{"withASpace", "Ada Lovelace <ada@x.com>", "Ada Lovelace <ada@x.com>"},
                                           NameCase{"plainName", "Grace Hopper", "Grace Hopper"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MeetingsText, InitialsTakeTheFirstTwoPieces)
{
    EXPECT_EQ(MeetingsText::initials(u"First Last"_s), u"FL"_s);
    EXPECT_EQ(MeetingsText::initials(u"Sales Team Lead"_s), u"ST"_s);
    EXPECT_EQ(MeetingsText::initials(u"Ops"_s), u"O"_s);
    EXPECT_EQ(MeetingsText::initials(u"ada.king@x.com"_s), u"AK"_s);
    EXPECT_EQ(MeetingsText::initials(QString()), QString());
}

TEST(MeetingsText, StatusPrefersTheRecordedMeetingThenNowThenTheExactBrief)
{
    AgendaEvent standup;
    standup.id = u"standup"_s;
    standup.title = u"Weekly Sync"_s;
    // Began 10 minutes ago and ends in 20, so the recorded note and the running event both apply
    // and the note has to win.
    standup.start = now.addSecs(-600);
    standup.end = now.addSecs(1200);
    MeetingEntry recorded;
    // Differs from the event's title in case and by its suffix, and must still match.
    recorded.note.title = u"Weekly sync - Summary"_s;
    recorded.note.created = now.addSecs(-300);
    const QString brief = u"What to ask"_s;

    const std::optional<StatusChip> noted = MeetingsText::status(standup, {recorded}, std::nullopt, std::nullopt, now);
    ASSERT_TRUE(noted);
    EXPECT_EQ(noted->text, u"Summary ready"_s);
    recorded.note.tags = {u"meeting"_s, u"meeting-transcript"_s};
    EXPECT_EQ(MeetingsText::status(standup, {recorded}, std::nullopt, std::nullopt, now)->text, u"Transcript saved"_s);
    EXPECT_EQ(MeetingsText::status(standup, {}, std::nullopt, std::nullopt, now)->text, u"Happening now"_s);

    AgendaEvent later = standup;
    // Moved an hour ahead, so the running state no longer hides the brief.
    later.start = now.addSecs(3600);
    later.end = now.addSecs(7200);
    EXPECT_EQ(MeetingsText::status(later, {}, u"Weekly Sync"_s, brief, now)->text, u"Brief ready"_s);
    // Unlike the note's title above, the brief's title is compared with its case.
    EXPECT_FALSE(MeetingsText::status(later, {}, u"weekly sync"_s, brief, now));
    EXPECT_FALSE(MeetingsText::status(later, {}, u"Weekly Sync"_s, std::nullopt, now));
}

TEST(MeetingsText, TheKeyTellsOccurrencesApart)
{
    AgendaEvent daily;
    daily.id = u"daily"_s;
    daily.start = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
    EXPECT_EQ(MeetingsText::selectionKey(daily), u"daily|1800000000.0"_s);
    AgendaEvent next = daily;
    // One day is 86,400 s, and the extra 500 ms show as the decimal: 1800000000.0 becomes
    // 1800086400.5 under the same id.
    next.start = daily.start.addDays(1).addMSecs(500);
    EXPECT_EQ(MeetingsText::selectionKey(next), u"daily|1800086400.5"_s);
}

} // namespace
} // namespace zelk::test
