/*
 * Checks text files and JSON against the exact bytes, values and permission bits they must give.
 * File tests work inside a temporary folder of their own and set refused input beside accepted
 * input. The UTF-8 reader is compared with Qt's decoder over generated bytes, so the expected
 * answers there are computed, not listed. The JSON tests go from written layouts to the grammar
 * check, strict parsing, and typed reads of members and elements. Those typed reads build their
 * objects with Qt's own parser, so they don't depend on the strict one.
 */
#include "support/Errors.h"
#include "support/Json.h"
#include "support/TextFile.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zelk;

TEST(TextFile, StrictUtf8)
{
    test::TempFolder dir;
    dir.write(QStringLiteral("good.md"), "caf\xc3\xa9");
    // A lone 0xE9 opens a three-byte sequence in UTF-8, and here nothing follows it, so the bytes
    // are malformed, not merely a different letter.
    dir.write(QStringLiteral("latin1.md"), "caf\xe9");
    EXPECT_EQ(TextFile::read(dir.file(QStringLiteral("good.md"))), QStringLiteral("café"));
    EXPECT_THROW(TextFile::read(dir.file(QStringLiteral("latin1.md"))), FileError);
    // tryRead gives nothing both for malformed bytes and for a missing file, where read throws
    // FileError; a caller of tryRead can't tell the two apart.
    EXPECT_FALSE(TextFile::tryRead(dir.file(QStringLiteral("latin1.md"))));
    EXPECT_FALSE(TextFile::tryRead(dir.file(QStringLiteral("missing.md"))));
    EXPECT_THROW(TextFile::read(dir.file(QStringLiteral("missing.md"))), FileError);
    EXPECT_FALSE(TextFile::decode("\xed\xa0\x80")); // an encoded surrogate is not UTF-8
}

// The reader's own decoder against Qt's strict one: the same text for well-formed bytes (an
// opening byte-order mark dropped), a refusal for any other, whatever the runs of ASCII around
// a character and wherever the sixteen-byte blocks fall.
TEST(TextFile, DecodeIntoAnswersAsQtsStrictDecoder)
{
    // The reference answer. Stateless makes a sequence cut short at the end an error; a decoder
    // that kept state would hold the bytes back for a next call and report nothing wrong.
    auto qtDecoded = [](const QByteArray &bytes) -> std::optional<QString> {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    };
    // Well-formed and malformed forms of every length, at the edges of their ranges.
    const QList<QByteArray> pieces{
        "a", "\x7f", "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf", "\xee\x80\x80", "\xef\xbf\xbf",
        "\xef\xb7\x90", "\xef\xbb\xbf", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf", "\xf3\xbf\xbf\xbf",
        "\xc3\xa9", "\xe2\x80\x94", "\xf0\x9f\x98\x80",
        // malformed: lone continuations, overlongs, surrogates, past U+10FFFF, bad leads, cut short
        "\x80", "\xbf", "\xc0\x80", "\xc1\xbf", "\xe0\x9f\xbf", "\xed\xa0\x80", "\xed\xbf\xbf",
        "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xff", "\xfe", "\xc3", "\xe2\x80",
        "\xf0\x9f\x98", "\xc3\x28", "\xe2\x28\xa1", "\xf0\x28\x8c\xbc"};
    // The first sixteen pieces are the well-formed ones, up to the four-byte emoji. The random
    // mixtures below draw from this prefix, so a new well-formed piece must go before the
    // malformed ones and raise this number.
    constexpr int wellFormed = 16;
    // Edge cases of the byte-order mark: no bytes at all, a mark alone, two marks of which only
    // the first is dropped, and a mark cut short.
    QList<QByteArray> cases{QByteArray(), "\xef\xbb\xbf", "\xef\xbb\xbf\xef\xbb\xbfx", "\xef\xbb"};
    // The run before the piece decides where it falls in a block: after 15 letters a two-byte
    // piece takes bytes 15 and 16, so it straddles the first sixteen-byte edge. The run after it
    // shows whether a piece cut short is noticed when ASCII follows and when the input ends.
    for (const QByteArray &piece : pieces)
        for (int before : {0, 1, 15, 16, 17, 31})
            for (int after : {0, 1, 16})
                cases << QByteArray(before, 'x') + piece + QByteArray(after, 'y');
    // Random mixtures of the pieces and ASCII runs.
    quint64 state = 11;
    // A small generator with a fixed start, so a failing case comes back on each run. It takes the
    // high bits of the state because the low bits of such a generator repeat after short periods.
    auto next = [&](int bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % quint64(bound));
    };
    // A round joins one to twelve parts, about a third of them well-formed pieces and the others
    // runs of 0 to 39 equal capital letters.
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        for (int part = next(12); part >= 0; --part)
            bytes += next(3) == 0 ? pieces[next(wellFormed)] : QByteArray(next(40), char('A' + next(26)));
        // About one round in eight ends with a piece from the whole list, which may be malformed.
        // Most mixtures thus stay well-formed and compare whole texts, not just refusals.
        if (next(8) == 0)
            bytes += pieces[next(int(pieces.size()))];
        cases << bytes;
    }
    // One string serves all the cases, so anything decodeInto left over from an earlier text would
    // show up in the comparison.
    QString text = QStringLiteral("storage kept from an earlier text");
    for (const QByteArray &bytes : std::as_const(cases)) {
        const std::optional<QString> expected = qtDecoded(bytes);
        ASSERT_EQ(TextFile::decodeInto(bytes, text), expected.has_value()) << bytes.toHex().toStdString();
        // After a refusal the text must be empty, not half decoded: value_or turns the missing
        // answer into an empty string.
        EXPECT_EQ(text, expected.value_or(QString())) << bytes.toHex().toStdString();
    }
}

TEST(TextFile, AtomicWriteModes)
{
    test::TempFolder dir;
    const QString secret = dir.file(QStringLiteral("secret.json"));
    TextFile::write(secret, QStringLiteral("{}"), TextFile::ownerOnly);
    struct stat st {};
    // An assertion that ends the test, because st stays zeroed when stat fails and the mode check
    // would then say nothing useful.
    ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The same ownerOnly argument as above, now on a file that exists: it sets the mode of new
    // files only.
    const QString shared = dir.writeText(QStringLiteral("shared.txt"), QStringLiteral("old"));
    ::chmod(QFile::encodeName(shared).constData(), 0640);
    TextFile::write(shared, QStringLiteral("new"), TextFile::ownerOnly);
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // an existing file keeps its mode
    EXPECT_EQ(dir.read(QStringLiteral("shared.txt")), "new");

    // Missing parent folders are not created; the write throws instead.
    EXPECT_THROW(TextFile::write(dir.file(QStringLiteral("no/such/folder/x")), QStringLiteral("x")), FileError);
}

TEST(TextFile, ModeForAnyFileReplacesTheOldMode)
{
    test::TempFolder dir;
    const QString settings = dir.writeText(QStringLiteral("settings.json"), QStringLiteral("old"));
    // 0400 denies even the owner writing, so opening such a file in place would fail for an
    // ordinary user. The second write must succeed all the same and leave the file at 0400.
    for (const int mode : {0400, 0640, 0604}) {
        ::chmod(QFile::encodeName(settings).constData(), 0666);
        // With no mask, the bits asked for are the bits a new file gets; a usual mask of 022 would
        // turn 0666 into 0644. The mask belongs to the whole process, so it is put back before the
        // round ends. The local variable hides the function's name, hence the leading colons in
        // the later call.
        const mode_t umask = ::umask(0);
        // The first write passes on the file's present 0666, which gives the round a known wide
        // mode to narrow from.
        TextFile::write(settings, QStringLiteral("new"), TextFile::modeOf(dir.file(QStringLiteral("settings.json"))),
                        TextFile::ModeFor::anyFile);
        EXPECT_EQ(test::modeOf(settings), 0666);
        ::chmod(QFile::encodeName(settings).constData(), mode_t(mode));
        // modeOf reads the bits themselves, not what this user may do (root may write anything).
        TextFile::write(settings, QStringLiteral("newer"), TextFile::modeOf(settings), TextFile::ModeFor::anyFile);
        ::umask(umask);
        EXPECT_EQ(test::modeOf(settings), mode);
        EXPECT_EQ(dir.read(QStringLiteral("settings.json")), "newer");
    }
    // A missing file has no mode to report, so modeOf throws and doesn't fall back to a default.
    EXPECT_THROW(TextFile::modeOf(dir.file(QStringLiteral("missing"))), FileError);
}

TEST(Json, Layouts)
{
    // The keys are given out of order on purpose: both layouts must list them sorted. The default
    // QJsonValue is a JSON null.
    QJsonObject inner{{QStringLiteral("b"), 1}, {QStringLiteral("a"), QJsonArray{1.5, true, QJsonValue()}}};
    QJsonObject root{{QStringLiteral("path"), QStringLiteral("a/b")}, {QStringLiteral("inner"), inner},
                     {QStringLiteral("empty"), QJsonObject()}, {QStringLiteral("list"), QJsonArray()}};
    // The pretty layout puts a space on both sides of the colon, indents by two and closes an
    // empty object or array on its own line.
    EXPECT_EQ(Json::write(root, Json::pretty),
              "{\n"
              "  \"empty\" : {},\n"
              "  \"inner\" : {\n"
              "    \"a\" : [\n"
              "      1.5,\n"
              "      true,\n"
              "      null\n"
              "    ],\n"
              "    \"b\" : 1\n"
              "  },\n"
              "  \"list\" : [],\n"
              "  \"path\" : \"a/b\"\n"
              "}");
    EXPECT_EQ(Json::write(root, Json::compactEscapingSlash),
              R"({"empty":{},"inner":{"a":[1.5,true,null],"b":1},"list":[],"path":"a\/b"})");
}

TEST(Json, NumbersAndStrings)
{
    // A whole double is written without a fraction, and other values with just enough digits to
    // read back as the same double.
    EXPECT_EQ(Json::number(3.0), "3");
    EXPECT_EQ(Json::number(-120.0), "-120");
    EXPECT_EQ(Json::number(0.1), "0.1");
    EXPECT_EQ(Json::number(1.0 / 3.0), "0.3333333333333333");
    // This is 2^53 + 1, which a double can't hold: going through one would give 9007199254740992.
    // Integers must be written from their 64-bit value.
    EXPECT_EQ(Json::write(QJsonValue(qint64(9007199254740993LL)), Json::compact), "9007199254740993");
    EXPECT_EQ(Json::quoted(QStringLiteral("a\"b\\c\n\u0001é/")), "\"a\\\"b\\\\c\\n\\u0001\xc3\xa9/\"");
    // Keys sort by code point, so upper case comes before lower case.
    EXPECT_EQ(Json::write(QJsonObject{{QStringLiteral("b"), 1}, {QStringLiteral("B"), 2}, {QStringLiteral("a"), 3}}, Json::compact),
              R"({"B":2,"a":3,"b":1})");
    // Whatever we write, Qt's reader reads back the same value.
    QJsonObject o{{QStringLiteral("x"), QStringLiteral("\t\u2028😀")}, {QStringLiteral("n"), 1e-7}};
    EXPECT_EQ(QJsonDocument::fromJson(Json::write(o)).object(), o);
}

TEST(Json, WellFormedFollowsTheStandardGrammar)
{
    // A bare scalar counts as a whole document, white space may surround it, and an escaped
    // surrogate pair may mix upper and lower case digits.
    for (const char *good : {"{}", " [ ] ", "0", "-0.5e+10", "1E3", "\"a\\u00e9\\n\\/\"", "null", "true",
                             "{\"a\":[1,{\"b\":false}],\"c\":\"x\"}", "\r\n\t{ \"a\" : 1 }\n", "\"\xc3\xa9\"",
                             "\"\\ud83d\\uDE00\""})
        EXPECT_TRUE(Json::isWellFormed(good)) << good;
    // The surrogate rows show that an escaped high half must be followed at once by an escaped low
    // half. In the last row the backslash after the high half escapes the closing quote, so the
    // string also never ends.
    for (const char *bad : {"", "   ", "{", "{\"a\":1,}", "[1,]", "{'a':1}", "01", ".5", "1.", "+1", "-", "1e",
                            "NaN", "\"a\tb\"", "\"\\x\"", "\"\\u12\"", "\"open", "{\"a\" 1}", "{1:2}", "[1 2]",
                            "{} {}", "tru", "nulls", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800x\"",
                            "\"\\ud800\\u0041\"", "\"\\ude00\\ud83d\"", "\"\\ud83d\\\""})
        EXPECT_FALSE(Json::isWellFormed(bad)) << bad;
    // The explicit length keeps the zero byte in the array; without it the text would end at the
    // NUL and pass as a plain {}.
    EXPECT_FALSE(Json::isWellFormed(QByteArray("{}\0", 3)));
    EXPECT_FALSE(Json::isWellFormed(QByteArray("\"a\0b\"", 5)));
    // Nesting deep enough to exhaust the stack is refused, not followed.
    EXPECT_FALSE(Json::isWellFormed(QByteArray(1000000, '[') + QByteArray(1000000, ']')));
    // A hundred levels must still pass, so a depth limit may not be set below that.
    EXPECT_TRUE(Json::isWellFormed(QByteArray(100, '[') + QByteArray(100, ']')));
}

TEST(Json, StrictReading)
{
    // skipMark says whether one leading byte-order mark is allowed, and read whether a value
    // should come back at all; the value itself is not compared.
    struct Case { QByteArray bytes; bool skipMark; bool read; };
    const Case cases[] = {
        {R"({"a":"b"})", true, true},
        {"\xEF\xBB\xBF{\"a\":1}", true, true},
        {"\xEF\xBB\xBF{\"a\":1}", false, false},
        {"\xEF\xBB\xBF\xEF\xBB\xBF{}", true, false},  // one mark only
        {"{\"a\":\"\t\"}", true, false},              // raw tab in a string
        {R"({"a":"\q"})", true, false},                // unknown escape
        {R"({"a":.5})", true, false},
        {"{\"a\":\"caf\xe9\"}", true, false},          // not UTF-8
        {"[1,2]", true, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Json::parseStrict(c.bytes, c.skipMark).has_value(), c.read) << c.bytes.toStdString();
    // parseObject takes only an object at the top, though parseStrict accepts the same array
    // above. It also drops a leading mark without being asked.
    EXPECT_FALSE(Json::parseObject("[1,2]"));
    EXPECT_EQ(Json::parseObject("\xEF\xBB\xBF{\"a\":\"b\"}")->value(QStringLiteral("a")).toString(), QStringLiteral("b"));
}

// One row per member read leniently: what each typed read gives for it.
struct MemberCase
{
    // Also the suffix of the generated test's name, so it must be unique and made of letters and
    // digits.
    const char *name;
    // Pasted as it stands after the member's key, so it must be one complete JSON value. A broken
    // one would parse to an empty object and read as a missing member.
    const char *json;
    // In this and the next two fields, nullopt means that the typed read must refuse the value; no
    // conversion is made between types.
    std::optional<QString> text;
    std::optional<double> number;
    std::optional<bool> flag;
    // Of the optional read of a text: nothing for another type, an empty value for missing or null.
    std::optional<std::optional<QString>> optionalText;
};

// Holds no state; it exists so that the rows can be passed to the test as parameters.
class JsonMember : public ::testing::TestWithParam<MemberCase>
{
};

TEST_P(JsonMember, ReadsOnlyItsOwnType)
{
    const MemberCase &c = GetParam();
    const QJsonObject object = QJsonDocument::fromJson(QByteArray("{\"m\":") + c.json + "}").object();
    const QString key = QStringLiteral("m");
    EXPECT_EQ(Json::member<QString>(object, key), c.text);
    EXPECT_EQ(Json::member<double>(object, key), c.number);
    EXPECT_EQ(Json::member<bool>(object, key), c.flag);
    EXPECT_EQ(Json::optionalMember<QString>(object, key), c.optionalText);
    // The row has no field for arrays or objects: the first character of its JSON tells which of
    // them it is.
    EXPECT_EQ(Json::member<QJsonArray>(object, key).has_value(), QByteArray(c.json).startsWith('['));
    EXPECT_EQ(Json::member<QJsonObject>(object, key).has_value(), QByteArray(c.json).startsWith('{'));
}

// The optional texts are wrapped by hand because the two levels mean different things. In the null
// row, an empty inner optional sits in a filled outer one; a plain nullopt would leave the outer
// one empty and mean a wrong type.
INSTANTIATE_TEST_SUITE_P(
    EachType, JsonMember,
    ::testing::Values(
        MemberCase{"text", "\"a\"", QStringLiteral("a"), std::nullopt, std::nullopt, std::optional<QString>(QStringLiteral("a"))},
        MemberCase{"emptyText", "\"\"", QString(), std::nullopt, std::nullopt, std::optional<QString>(QString())},
        MemberCase{"number", "1.5", std::nullopt, 1.5, std::nullopt, std::nullopt},
        MemberCase{"boolean", "false", std::nullopt, std::nullopt, false, std::nullopt},
        MemberCase{"null", "null", std::nullopt, std::nullopt, std::nullopt, std::optional<QString>()},
        MemberCase{"array", "[\"a\"]", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        MemberCase{"object", "{}", std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Json, MissingMemberReadsAsAbsent)
{
    const QJsonObject object;
    EXPECT_FALSE(Json::member<QString>(object, QStringLiteral("m")));
    const std::optional<std::optional<QString>> read = Json::optionalMember<QString>(object, QStringLiteral("m"));
    // Must hold before the next line looks inside: a missing member is a successful read of no
    // value.
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->has_value());
    EXPECT_TRUE(Json::isAbsent(object.value(QStringLiteral("m"))));
}

TEST(Json, ElementsAllOfOneTypeOrNothing)
{
    const auto parsed = [](const char *json) { return QJsonDocument::fromJson(json).array(); };
    EXPECT_EQ(Json::elements<QString>(parsed(R"(["a","b"])")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(Json::elements<double>(parsed("[1,2.5]")), (QList<double>{1, 2.5}));
    // An empty array gives an empty list, which differs from the refusal of a mixed array or of a
    // value that is no array.
    EXPECT_EQ(Json::elements<double>(parsed("[]")), QList<double>());
    EXPECT_FALSE(Json::elements<QString>(parsed(R"(["a",1])")));
    EXPECT_FALSE(Json::elements<double>(QJsonValue(QStringLiteral("1"))));
}
