// The decoders of single values: encoded words, transfer encodings, character sets by their
// IANA names and aliases, RFC 2231 values and the five date layouts.
#include "TestSupport.h"

#include "mail/MIMEDecoders.h"

#include <QLocale>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace zelk;
using namespace zelk::test;

namespace {

// One row of the table: the name becomes part of the test's name, so it must be unique and made of
// letters and digits. The texts are UTF-8 literals that str() turns into QString.
struct Words
{
    const char *name;
    const char *input;
    const char *expected;
};

class EncodedWords : public ::testing::TestWithParam<Words> {};

} // namespace

TEST_P(EncodedWords, Decode)
{
    EXPECT_EQ(MIME::decodeWords(str(GetParam().input)), str(GetParam().expected));
}

// White space between two encoded words is dropped, while the space before ordinary text stays.
// With an unknown character set the bytes are tried as UTF-8 first: C3 A9 is a valid é, but E9
// alone is not valid and is read as Latin-1, again é.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodedWords,
    ::testing::Values(
        Words{"AdjacentWordsJoin", "=?UTF-8?B?SGVsbG8=?= =?UTF-8?B?IFdvcmxk?=", "Hello World"},
        Words{"QWithUnderscoresInLatin1", "=?ISO-8859-1?Q?Caf=E9_cr=E8me?=", "Café crème"},
        Words{"SpaceBeforeOrdinaryTextStays", "=?utf-8?q?Ol=C3=A1?= mundo", "Olá mundo"},
        Words{"AliasOfACharset", "=?latin1?Q?=E9?= =?WINDOWS-1252?Q?=80?=", "é€"},
        Words{"UnknownCharsetFallsBack", "=?x-nothing?Q?=C3=A9?= =?x-nothing?Q?=E9?=", "éé"},
        Words{"BrokenWordStays", "=?UTF-8?B?no end", "=?UTF-8?B?no end"},
        Words{"NoWords", "Plain subject", "Plain subject"},
        Words{"ShiftJIS", "=?Shift_JIS?B?k/qWe4zq?=", "日本語"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TransferEncodings, Base64IsTolerant)
{
    // Line breaks and the space are skipped, leaving 15 characters without the closing "=": three
    // full groups give 9 bytes and the last "bGQ" gives 2, together the 11 of "Hello World".
    EXPECT_EQ(MIME::base64("SGVs\r\nbG8g\r\nV29y bGQ"), QByteArray("Hello World"));
    EXPECT_EQ(MIME::base64("SGVsbG8=!!"), QByteArray("Hello"));
    EXPECT_EQ(MIME::base64("SGVsbG8hX"), QByteArray("Hello!")); // one stray last character
    // The name of the encoding is compared without regard to case or surrounding spaces.
    EXPECT_EQ(MIME::decode("SGk=", QStringLiteral(" BASE64 ")), QByteArray("Hi"));
    // 8bit is no encoding to undo, so text that looks like an escape passes through.
    EXPECT_EQ(MIME::decode("=41", QStringLiteral("8bit")), QByteArray("=41"));
}

TEST(TransferEncodings, QuotedPrintable)
{
    // "=3D" gives "=", and "=" before CRLF or bare LF is a soft break that vanishes. "=zz" is not
    // hexadecimal and the final "=4" is cut short, so both stay as written.
    EXPECT_EQ(MIME::quotedPrintable("a=3Db=\r\nc=\nd=zz=4", false), QByteArray("a=bcd=zz=4"));
    // With true the rules for header words apply, where "_" means a space; decode() for bodies,
    // below, leaves it alone.
    EXPECT_EQ(MIME::quotedPrintable("=c3=a9_x=", true), QByteArray("é x="));
    EXPECT_EQ(MIME::decode("a_b", QStringLiteral("Quoted-Printable")), QByteArray("a_b"));
}

TEST(BodyText, FollowsTheDeclaredCharsetElseUTF8ElseLatin1)
{
    EXPECT_EQ(MIME::text("caf\xe9", QStringLiteral("iso-8859-1")), str("café"));
    // The length is given because the text holds NUL bytes, at which a plain literal would end. FE
    // FF marks big-endian order and is not part of the text.
    EXPECT_EQ(MIME::text(QByteArray("\xfe\xff\x00h\x00\xe9", 6), QStringLiteral("UTF-16")), str("hé"));
    EXPECT_EQ(MIME::text(QByteArray("h\x00\xe9\x00", 4), QStringLiteral(" utf-16le ")), str("hé"));
    EXPECT_EQ(MIME::text("\x80", QStringLiteral("cp1252")), str("€"));
    EXPECT_EQ(MIME::text("caf\xc3\xa9", QStringLiteral("x-unknown")), str("café"));
    EXPECT_EQ(MIME::text("caf\xe9", QStringLiteral("x-unknown")), str("café"));
    // Bytes that do not fit the declared set are read by the fallbacks.
    EXPECT_EQ(MIME::text("caf\xc3\xa9", QStringLiteral("us-ascii")), str("café"));
    EXPECT_EQ(MIME::text("caf\xe9", std::nullopt), str("café"));
}

TEST(ExtendedValues, DropCharsetAndLanguage)
{
    EXPECT_EQ(MIME::extended(QStringLiteral("UTF-8''r%C3%A9sum%C3%A9.pdf")), str("résumé.pdf"));
    EXPECT_EQ(MIME::extended(QStringLiteral("utf-8'en'a%20b")), QStringLiteral("a b"));
    EXPECT_EQ(MIME::extended(QStringLiteral("a%20b")), QStringLiteral("a b"));
    // A "%" without two hexadecimal digits after it is kept as it stands.
    EXPECT_EQ(MIME::extended(QStringLiteral("UTF-8''100%")), QStringLiteral("100%"));
    // E9 alone is not valid UTF-8, so the value is returned undecoded and no replacement character
    // appears.
    EXPECT_EQ(MIME::extended(QStringLiteral("UTF-8''%E9")), QStringLiteral("%E9"));
}

namespace {

struct DateCase
{
    const char *name;
    const char *input;
    const char *utc; // ISO text, "" for none
};

class DateField : public ::testing::TestWithParam<DateCase> {};

} // namespace

TEST_P(DateField, Reads)
{
    const std::optional<QDateTime> date = MIME::date(str(GetParam().input));
    // A null QString equals an empty one in Qt, so an unreadable date matches the rows that expect
    // none.
    EXPECT_EQ(date ? date->toUTC().toString(Qt::ISODate) : QString(), str(GetParam().utc));
}

// Results are compared in UTC: 10:00 at -0330 is 13:30. A wrong weekday is ignored, but a day,
// hour, second or zone minute out of range gives no date, as does a missing zone. In JulianYears
// the day is read in the Julian calendar, which in year 1 is two days off the Gregorian one: 1
// March becomes 27 February.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DateField,
    ::testing::Values(DateCase{"Full", "Tue, 3 Mar 2026 09:05:07 +0100", "2026-03-03T08:05:07Z"},
                      DateCase{"TwoDigitDay", "Fri, 26 Dec 2025 10:00:00 -0330", "2025-12-26T13:30:00Z"},
                      DateCase{"TrailingComment", " Tue, 3 Mar 2026 09:05:07 +0000 (UTC)\r\n", "2026-03-03T09:05:07Z"},
                      DateCase{"NoWeekday", "3 Mar 2026 09:05:07 +0000", "2026-03-03T09:05:07Z"},
                      DateCase{"NoSeconds", "Tue, 3 Mar 2026 09:05 +0000", "2026-03-03T09:05:00Z"},
                      DateCase{"NoWeekdayNoSeconds", "3 Mar 2026 09:05 +0200", "2026-03-03T07:05:00Z"},
                      DateCase{"IMAPLayout", "03-Mar-2026 09:05:07 +0000", "2026-03-03T09:05:07Z"},
                      DateCase{"WrongWeekday", "Wed, 3 Mar 2026 09:05:07 +0000", "2026-03-03T09:05:07Z"},
                      DateCase{"LowerCaseNames", "tue, 3 mar 2026 09:05:07 +0000", "2026-03-03T09:05:07Z"},
                      DateCase{"OneDigitHour", "Tue, 3 Mar 2026 9:05:07 +0000", "2026-03-03T09:05:07Z"},
                      DateCase{"NoDay", "Tue, 31 Feb 2026 09:05:07 +0000", ""},
                      DateCase{"HourPastTheDay", "Tue, 3 Mar 2026 24:05:07 +0000", ""},
                      DateCase{"LeapSecond", "Wed, 31 Dec 2025 23:59:60 +0000", ""},
                      DateCase{"OffsetMinutesPastTheHour", "Tue, 3 Mar 2026 09:05:07 +0099", ""},
                      DateCase{"GMT", "Tue, 3 Mar 2026 09:05:07 GMT", "2026-03-03T09:05:07Z"},
                      DateCase{"JulianYears", "1 Mar 0001 09:05:07 +0000", "0001-02-27T09:05:07Z"},
                      DateCase{"NoZone", "Tue, 3 Mar 2026 09:05:07", ""},
                      DateCase{"Garbage", "yesterday", ""},
                      DateCase{"Empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The usual layout at instants across two centuries, with and without the day's name, in zones
// east and west of UTC.
TEST(DateField, ReadsTheUsualLayoutAtAnyInstant)
{
    // The fixed seed gives the same 2000 dates on every run, so a failure can be repeated.
    QRandomGenerator random(32);
    // Starting a day late keeps the local year at 1900 or later even at twelve hours west of UTC.
    const qint64 first = QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() + 86400;
    const qint64 last = QDateTime(QDate(2100, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    for (int round = 0; round < 2000; ++round) {
        // Two centuries are about 6.3 billion seconds, more than 32 bits hold, so the double
        // overload is used; it represents such whole numbers exactly.
        const qint64 seconds = first + qint64(random.bounded(double(last - first)));
        // bounded gives 0 to 1619 minutes; less 720 that is -12:00 to +14:59, then turned into
        // seconds.
        const int offset = (random.bounded(27 * 60) - 12 * 60) * 60;
        const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, offset);
        // The sign is written separately, since minus 30 minutes would lose it in the whole hours.
        // An offset of -12600 seconds gives 210 minutes and so "-0330".
        const int minutes = std::abs(offset) / 60;
        const QString zone = QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
        const QString layout = round % 2 ? QStringLiteral("ddd, d MMM yyyy HH:mm:ss") : QStringLiteral("dd MMM yyyy HH:mm:ss");
        // The C locale writes English day and month names whatever the machine's language.
        const QString text = QLocale::c().toString(local, layout) + u' ' + zone;
        SCOPED_TRACE(text.toStdString());
        const std::optional<QDateTime> read = MIME::date(text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->toSecsSinceEpoch(), seconds);
    }
}
