#include "support/Errors.h"
#include "support/Json.h"
#include "support/TextFile.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zelk;

TEST(TextFile, StrictUtf8)
{
    test::TempFolder dir;
    dir.write(QStringLiteral("good.md"), "caf\xc3\xa9");
    dir.write(QStringLiteral("latin1.md"), "caf\xe9");
    EXPECT_EQ(TextFile::read(dir.file(QStringLiteral("good.md"))), QStringLiteral("café"));
    EXPECT_THROW(TextFile::read(dir.file(QStringLiteral("latin1.md"))), FileError);
    EXPECT_FALSE(TextFile::tryRead(dir.file(QStringLiteral("latin1.md"))));
    EXPECT_FALSE(TextFile::tryRead(dir.file(QStringLiteral("missing.md"))));
    EXPECT_THROW(TextFile::read(dir.file(QStringLiteral("missing.md"))), FileError);
    EXPECT_FALSE(TextFile::decode("\xed\xa0\x80")); // an encoded surrogate is not UTF-8
}

TEST(TextFile, AtomicWriteModes)
{
    test::TempFolder dir;
    const QString secret = dir.file(QStringLiteral("secret.json"));
    TextFile::write(secret, QStringLiteral("{}"), TextFile::ownerOnly);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QString shared = dir.writeText(QStringLiteral("shared.txt"), QStringLiteral("old"));
    ::chmod(QFile::encodeName(shared).constData(), 0640);
    TextFile::write(shared, QStringLiteral("new"), TextFile::ownerOnly);
    ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // an existing file keeps its mode
    EXPECT_EQ(dir.read(QStringLiteral("shared.txt")), "new");

    EXPECT_THROW(TextFile::write(dir.file(QStringLiteral("no/such/folder/x")), QStringLiteral("x")), FileError);
}

TEST(TextFile, ModeForAnyFileReplacesTheOldMode)
{
    test::TempFolder dir;
    const QString settings = dir.writeText(QStringLiteral("settings.json"), QStringLiteral("old"));
    for (const int mode : {0400, 0640, 0604}) {
        ::chmod(QFile::encodeName(settings).constData(), 0666);
        const mode_t umask = ::umask(0);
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
    EXPECT_THROW(TextFile::modeOf(dir.file(QStringLiteral("missing"))), FileError);
}

TEST(Json, Layouts)
{
    QJsonObject inner{{QStringLiteral("b"), 1}, {QStringLiteral("a"), QJsonArray{1.5, true, QJsonValue()}}};
    QJsonObject root{{QStringLiteral("path"), QStringLiteral("a/b")}, {QStringLiteral("inner"), inner},
                     {QStringLiteral("empty"), QJsonObject()}, {QStringLiteral("list"), QJsonArray()}};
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
    EXPECT_EQ(Json::number(3.0), "3");
    EXPECT_EQ(Json::number(-120.0), "-120");
    EXPECT_EQ(Json::number(0.1), "0.1");
    EXPECT_EQ(Json::number(1.0 / 3.0), "0.3333333333333333");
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
    for (const char *good : {"{}", " [ ] ", "0", "-0.5e+10", "1E3", "\"a\\u00e9\\n\\/\"", "null", "true",
                             "{\"a\":[1,{\"b\":false}],\"c\":\"x\"}", "\r\n\t{ \"a\" : 1 }\n", "\"\xc3\xa9\"",
                             "\"\\ud83d\\uDE00\""})
        EXPECT_TRUE(Json::isWellFormed(good)) << good;
    for (const char *bad : {"", "   ", "{", "{\"a\":1,}", "[1,]", "{'a':1}", "01", ".5", "1.", "+1", "-", "1e",
                            "NaN", "\"a\tb\"", "\"\\x\"", "\"\\u12\"", "\"open", "{\"a\" 1}", "{1:2}", "[1 2]",
                            "{} {}", "tru", "nulls", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800x\"",
                            "\"\\ud800\\u0041\"", "\"\\ude00\\ud83d\"", "\"\\ud83d\\\""})
        EXPECT_FALSE(Json::isWellFormed(bad)) << bad;
    EXPECT_FALSE(Json::isWellFormed(QByteArray("{}\0", 3)));
    EXPECT_FALSE(Json::isWellFormed(QByteArray("\"a\0b\"", 5)));
    // Nesting deep enough to exhaust the stack is refused, not followed.
    EXPECT_FALSE(Json::isWellFormed(QByteArray(1000000, '[') + QByteArray(1000000, ']')));
    EXPECT_TRUE(Json::isWellFormed(QByteArray(100, '[') + QByteArray(100, ']')));
}

TEST(Json, StrictReading)
{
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
    EXPECT_FALSE(Json::parseObject("[1,2]"));
    EXPECT_EQ(Json::parseObject("\xEF\xBB\xBF{\"a\":\"b\"}")->value(QStringLiteral("a")).toString(), QStringLiteral("b"));
}

// One row per member read leniently: what each typed read gives for it.
struct MemberCase
{
    const char *name;
    const char *json;
    std::optional<QString> text;
    std::optional<double> number;
    std::optional<bool> flag;
    // Of the optional read of a text: nothing for another type, an empty value for missing or null.
    std::optional<std::optional<QString>> optionalText;
};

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
    EXPECT_EQ(Json::member<QJsonArray>(object, key).has_value(), QByteArray(c.json).startsWith('['));
    EXPECT_EQ(Json::member<QJsonObject>(object, key).has_value(), QByteArray(c.json).startsWith('{'));
}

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
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->has_value());
    EXPECT_TRUE(Json::isAbsent(object.value(QStringLiteral("m"))));
}

TEST(Json, ElementsAllOfOneTypeOrNothing)
{
    const auto parsed = [](const char *json) { return QJsonDocument::fromJson(json).array(); };
    EXPECT_EQ(Json::elements<QString>(parsed(R"(["a","b"])")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(Json::elements<double>(parsed("[1,2.5]")), (QList<double>{1, 2.5}));
    EXPECT_EQ(Json::elements<double>(parsed("[]")), QList<double>());
    EXPECT_FALSE(Json::elements<QString>(parsed(R"(["a",1])")));
    EXPECT_FALSE(Json::elements<double>(QJsonValue(QStringLiteral("1"))));
}
