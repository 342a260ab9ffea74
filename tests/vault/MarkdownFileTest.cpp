#include "NoteModelPrinting.h"
#include "TestSupport.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/MarkdownFile.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

QString fixtureText(const QString &name)
{
    return *TextFile::decode(test::fixture(QStringLiteral("notes/") + name));
}

QString s(const char16_t *text) { return QString::fromUtf16(text); }

} // namespace

TEST(MarkdownFile, SplitsFrontmatterAndWritesItBackUnchanged)
{
    const MarkdownFile file = MarkdownFile::parse(fixtureText(QStringLiteral("simple.md")));
    EXPECT_EQ(file.frontmatter, QStringList{QStringLiteral("title: A")});
    EXPECT_EQ(file.body, QStringLiteral("Body\n"));
    EXPECT_EQ(file.serialized(), fixtureText(QStringLiteral("simple.md")));
    EXPECT_EQ(file.value(u"title"), QStringLiteral("A"));
}

TEST(MarkdownFile, FilesWithoutRecognisedFrontmatterKeepTheirWholeText)
{
    // Each of these is all body: the text must come back byte for byte.
    for (const char *name : {"crlf.md", "leading-empty-line.md", "unclosed.md", "four-dashes.md"}) {
        SCOPED_TRACE(name);
        const QString text = fixtureText(QString::fromLatin1(name));
        const MarkdownFile file = MarkdownFile::parse(text);
        EXPECT_TRUE(file.frontmatter.isEmpty());
        EXPECT_EQ(file.body, text);
        EXPECT_EQ(file.serialized(), text);
        EXPECT_FALSE(file.value(u"title").has_value());
    }
}

TEST(MarkdownFile, BlanksAroundDelimitersAreAcceptedAndUnknownLinesSurvive)
{
    const QString text = fixtureText(QStringLiteral("blank-delimiters.md"));
    MarkdownFile file = MarkdownFile::parse(text);
    ASSERT_EQ(file.frontmatter.size(), 3);
    EXPECT_EQ(file.frontmatter[1], QStringLiteral("unknown:   kept  as is  "));
    EXPECT_EQ(file.value(u"title"), QStringLiteral("Trip: Lisbon"));
    EXPECT_EQ(file.value(u"unknown"), QStringLiteral("kept  as is"));
    // Delimiters come back as plain "---"; everything else as it was.
    EXPECT_EQ(file.serialized(), QStringLiteral("---\ntitle: \"Trip: Lisbon\"\nunknown:   kept  as is  \n"
                                                "# a comment line\n---\nBody\n"));
    file.setTags({QStringLiteral("travel")});
    EXPECT_EQ(file.serialized(), QStringLiteral("---\ntitle: \"Trip: Lisbon\"\nunknown:   kept  as is  \n"
                                                "# a comment line\ntags: [travel]\n---\nBody\n"));
}

TEST(MarkdownFile, ClosingDelimiterWithoutBodyGetsItsLineFeed)
{
    const MarkdownFile file = MarkdownFile::parse(fixtureText(QStringLiteral("no-body.md")));
    EXPECT_EQ(file.frontmatter, QStringList{QStringLiteral("title: A")});
    EXPECT_EQ(file.body, QString());
    EXPECT_EQ(file.serialized(), QStringLiteral("---\ntitle: A\n---\n"));
}

TEST(MarkdownFile, EmptyFrontmatterDisappearsOnWriting)
{
    const MarkdownFile file = MarkdownFile::parse(fixtureText(QStringLiteral("empty-frontmatter.md")));
    EXPECT_TRUE(file.frontmatter.isEmpty());
    EXPECT_EQ(file.body, QStringLiteral("Only body\n"));
    EXPECT_EQ(file.serialized(), QStringLiteral("Only body\n"));
}

TEST(MarkdownFile, LocateAgreesWithParse)
{
    for (const char *name : {"simple.md", "no-body.md", "blank-delimiters.md", "crlf.md", "unclosed.md",
                             "empty-frontmatter.md", "list-tags.md", "tasks.md"}) {
        SCOPED_TRACE(name);
        const QString text = fixtureText(QString::fromLatin1(name));
        const MarkdownFile file = MarkdownFile::parse(text);
        const MarkdownFile::Split split = MarkdownFile::locate(text);
        EXPECT_EQ(split.frontmatterLines, file.frontmatter.size());
        EXPECT_EQ(text.mid(split.bodyStart), file.body);
    }
}

TEST(MarkdownFile, ValueIsCaseSensitiveTrimmedAndUnquoted)
{
    const MarkdownFile file({QStringLiteral("Title: Upper"), QStringLiteral("no colon here"),
                             QStringLiteral("empty:"), QStringLiteral("quoted: 'It's'"),
                             QStringLiteral("  spaced key  :  v  "), QStringLiteral("empty: second")},
                            QString());
    EXPECT_FALSE(file.value(u"title").has_value());
    EXPECT_EQ(file.value(u"Title"), QStringLiteral("Upper"));
    EXPECT_EQ(file.value(u"empty"), QStringLiteral(""));
    EXPECT_TRUE(file.value(u"empty")->isEmpty());
    EXPECT_EQ(file.value(u"quoted"), QStringLiteral("It's"));
    EXPECT_EQ(file.value(u"spaced key"), QStringLiteral("v"));
}

TEST(MarkdownFile, FrontmatterTagsInBothForms)
{
    struct Case { QStringList lines; QStringList tags; };
    const Case cases[] = {
        {{QStringLiteral("tags: [work, 'a b', #x]")}, {QStringLiteral("work"), QStringLiteral("a b"), QStringLiteral("x")}},
        {{QStringLiteral("tags: work, home")}, {QStringLiteral("work"), QStringLiteral("home")}},
        {{QStringLiteral("tags: []")}, {}},
        {{QStringLiteral("tags: [Work, work, Work]")}, {QStringLiteral("Work"), QStringLiteral("work"), QStringLiteral("Work")}},
        {{QStringLiteral(" tags: [indented]")}, {}},
        {{QStringLiteral("Tags: [upper]")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(MarkdownFile(c.lines, QString()).frontmatterTags(), c.tags);
    }
    const MarkdownFile list = MarkdownFile::parse(fixtureText(QStringLiteral("list-tags.md")));
    EXPECT_EQ(list.frontmatterTags(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

TEST(MarkdownFile, SetTagsReplacesBothFormsInPlace)
{
    MarkdownFile file({QStringLiteral("title: A"), QStringLiteral("tags:"), QStringLiteral("- x"),
                       QStringLiteral("  - y"), QStringLiteral("date: 1")},
                      QStringLiteral("Body"));
    MarkdownFile cleared = file;
    cleared.setTags({});
    EXPECT_EQ(cleared.frontmatter, (QStringList{QStringLiteral("title: A"), QStringLiteral("date: 1")}));
    file.setTags({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(file.frontmatter, (QStringList{QStringLiteral("title: A"), QStringLiteral("tags: [a, b]"),
                                             QStringLiteral("date: 1")}));
    EXPECT_EQ(file.frontmatterTags(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // Every dash line after a one-line tags entry counts as one of its items.
    MarkdownFile oneLine({QStringLiteral("tags: [a]"), QStringLiteral("- stray")}, QString());
    oneLine.setTags({QStringLiteral("c")});
    EXPECT_EQ(oneLine.frontmatter, QStringList{QStringLiteral("tags: [c]")});
}

TEST(MarkdownFile, SetTagsOnFileWithoutFrontmatterCreatesOne)
{
    MarkdownFile file = MarkdownFile::parse(QStringLiteral("# Note\n"));
    file.setTags({});
    EXPECT_EQ(file.serialized(), QStringLiteral("# Note\n"));
    file.setTags({QStringLiteral("idea")});
    EXPECT_EQ(file.serialized(), QStringLiteral("---\ntags: [idea]\n---\n# Note\n"));
}

TEST(MarkdownFile, SplitAndJoinHeading)
{
    using Split = MarkdownFile::HeadingSplit;
    EXPECT_EQ(MarkdownFile::splitHeading(QStringLiteral("\n\n# Title  \n\n\nBody")),
              (Split{QStringLiteral("Title"), QStringLiteral("Body")}));
    EXPECT_EQ(MarkdownFile::splitHeading(QStringLiteral("Intro\n# Title")),
              (Split{std::nullopt, QStringLiteral("Intro\n# Title")}));
    EXPECT_EQ(MarkdownFile::splitHeading(QStringLiteral("\n## Two")), (Split{std::nullopt, QStringLiteral("\n## Two")}));
    EXPECT_EQ(MarkdownFile::splitHeading(QStringLiteral(" # Lead")), (Split{std::nullopt, QStringLiteral(" # Lead")}));
    EXPECT_EQ(MarkdownFile::splitHeading(QStringLiteral("#Tag")), (Split{std::nullopt, QStringLiteral("#Tag")}));
    EXPECT_EQ(MarkdownFile::splitHeading(QStringLiteral("# ")), (Split{QString(), QString()}));
    // CR LF ends the heading line like LF does.
    EXPECT_EQ(MarkdownFile::splitHeading(QStringLiteral("# Title\r\n\r\nBody\r\n")),
              (Split{QStringLiteral("Title"), QStringLiteral("Body\r\n")}));
    // A lone CR ends a line too: the heading is the one firstHeading finds.
    EXPECT_EQ(MarkdownFile::splitHeading(QStringLiteral("\r# Title\r\rBody")),
              (Split{QStringLiteral("Title"), QStringLiteral("Body")}));
    EXPECT_EQ(MarkdownFile::splitHeading(QStringLiteral("# Title\r")), (Split{QStringLiteral("Title"), QString()}));

    EXPECT_EQ(MarkdownFile::joinHeading(QStringLiteral("Title"), QString()), QStringLiteral("# Title\n"));
    EXPECT_EQ(MarkdownFile::joinHeading(QStringLiteral("Title"), QStringLiteral("Body")), QStringLiteral("# Title\n\nBody"));
    EXPECT_EQ(MarkdownFile::joinHeading(std::nullopt, QStringLiteral("Body")), QStringLiteral("Body"));
}

TEST(MarkdownScanner, ProseDropsFencesAndCodeSpans)
{
    const QString body = QStringLiteral("Text `code #no` more #yes\n```cpp\n#inside [[Hidden]]\n```\nAfter `a\nb` end\n");
    EXPECT_EQ(MarkdownScanner::prose(body), QStringLiteral("Text  more #yes\nAfter `a\nb` end\n"));
    EXPECT_EQ(MarkdownScanner::prose(QStringLiteral("a\n```\nnever closed #x\n")), QStringLiteral("a"));
    EXPECT_EQ(MarkdownScanner::prose(QStringLiteral("  ````  \ncode\n````\nz")), QStringLiteral("z"));
    EXPECT_EQ(MarkdownScanner::prose(QStringLiteral("plain #tag\n")), QStringLiteral("plain #tag\n"));
    // CR LF lines are lines: the fence is recognised.
    EXPECT_EQ(MarkdownScanner::prose(QStringLiteral("a\r\n```\r\n#x\r\n```\r\nb")), QStringLiteral("a\nb"));
}

TEST(MarkdownScanner, FirstHeading)
{
    EXPECT_EQ(MarkdownScanner::firstHeading(QStringLiteral("intro\n\n## Two\n#  One  \n# Later")), QStringLiteral("One"));
    EXPECT_EQ(MarkdownScanner::firstHeading(QStringLiteral(" # indented\n#nospace")), std::nullopt);
    EXPECT_EQ(MarkdownScanner::firstHeading(QStringLiteral("# \nx")), QStringLiteral(""));
    EXPECT_EQ(MarkdownScanner::firstHeading(fixtureText(QStringLiteral("crlf.md"))), QStringLiteral("Heading"));
}

TEST(MarkdownScanner, LinksAreTrimmedTargets)
{
    const QString text = QStringLiteral("[[ Plan ]] [[Plan|the plan]] [[Guide#Setup]] ![[Map.canvas]] [[]] [[  ]] "
                                        "[[a|b|c]] [[x#y|z]] [[open [[Inner]] [[unclosed");
    EXPECT_EQ(MarkdownScanner::links(text),
              (QStringList{QStringLiteral("Plan"), QStringLiteral("Plan"), QStringLiteral("Guide"),
                           QStringLiteral("Map.canvas"), QString(), QStringLiteral("a"), QStringLiteral("x"),
                           QStringLiteral("open [[Inner")}));
}

TEST(MarkdownScanner, InlineTagRules)
{
    struct Case { QString text; QStringList tags; };
    const Case cases[] = {
        {QStringLiteral("#a/b-c_d end"), {QStringLiteral("a/b-c_d")}},
        {QStringLiteral("C# and a/#b and ##c"), {}},
        {QStringLiteral("#1st #_x #-x"), {}},
        {s(u"#café."), {s(u"café")}},
        {s(u"e\u0301#tag"), {}},                   // a combining mark is a word character
        {s(u"#e\u0301"), {s(u"e")}},               // marks are no letters or numbers: the tag stops
        {s(u"#año2024 #日本語"), {s(u"año2024"), s(u"日本語")}},
        {s(u"#x²"), {s(u"x²")}},                  // any number, not only decimal digits
        {s(u"(#paren) [#br] #end"), {QStringLiteral("paren"), QStringLiteral("br"), QStringLiteral("end")}},
        {s(u"#a#b"), {QStringLiteral("a")}},
        {s(u"\U0001D400#math #\U0001D400b"), {s(u"\U0001D400b")}},
        {QStringLiteral("#"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(MarkdownScanner::inlineTags(c.text), c.tags);
        EXPECT_EQ(MarkdownScanner::matches(MarkdownScanner::inlineTag(), c.text), c.tags);
    }
}

namespace {

// Random texts over pieces rich in what the patterns care about.
QString randomText(QRandomGenerator &random, int length)
{
    static const QStringList pieces = {
        QStringLiteral("#"), QStringLiteral("#"), QStringLiteral("[["), QStringLiteral("]]"), QStringLiteral("["),
        QStringLiteral("]"), QStringLiteral("|"), QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("_"),
        QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("a"), QStringLiteral("Z"),
        QStringLiteral("7"), QString::fromUtf16(u"é"), QString::fromUtf16(u"́"), QString::fromUtf16(u"²"),
        QString::fromUtf16(u"٣"), QString::fromUtf16(u"‍"), QString::fromUtf16(u"‌"),
        QString::fromUtf16(u"日"), QString::fromUtf16(u"𝐀"), QString::fromUtf16(u"😀"),
        QStringLiteral("!"), QStringLiteral("`"), QStringLiteral("."), QString::fromUtf16(u" "),
        QString::fromUtf16(u" "), QStringLiteral("\t"),
        // Word characters that are no letters (circled A, a connector), a letter number, a
        // supplementary digit, and unpaired surrogates.
        QString::fromUtf16(u"\u24B6"), QString::fromUtf16(u"\uFF3F"), QString::fromUtf16(u"\u216B"),
        QString::fromUtf16(u"\U0001D7D8"), QString(QChar(0xD800)), QString(QChar(0xDC00))};
    QString out;
    for (int i = 0; i < length; ++i)
        out += pieces[random.bounded(int(pieces.size()))];
    return out;
}

} // namespace

TEST(MarkdownScanner, HandScannersGiveThePatternsResults)
{
    QRandomGenerator random(20240501);
    qsizetype tagsSeen = 0, linksSeen = 0;
    for (int round = 0; round < 4000; ++round) {
        const QString text = randomText(random, 1 + random.bounded(40));
        SCOPED_TRACE(text.toStdString());
        QStringList expectedTags;
        MarkdownScanner::inlineTag().forEachMatch(text, [&](const RegexMatch &m) {
            expectedTags << m.captured(1);
            return true;
        });
        ASSERT_EQ(MarkdownScanner::inlineTags(text), expectedTags);
        QStringList expectedLinks;
        for (const RegexMatch &m : MarkdownScanner::wikilink().allMatches(text)) {
            QString target = m.captured(1);
            expectedLinks << Text::trimBlanks(target);
        }
        ASSERT_EQ(MarkdownScanner::links(text), expectedLinks);
        tagsSeen += expectedTags.size();
        linksSeen += expectedLinks.size();
    }
    // The alphabet must actually produce matches for the comparison to mean anything.
    EXPECT_GT(tagsSeen, 200);
    EXPECT_GT(linksSeen, 100);
}

TEST(MarkdownScanner, HandWrittenProseGivesTheAlgorithmsResult)
{
    // The prose is built by hand in three ways (untouched, LF runs, any line break); each must
    // equal the plain algorithm: cut into lines, drop fences, join with LF, remove code spans.
    static const Regex codeSpan(QStringLiteral("`[^`\\n]*`"));
    static const QStringList pieces = {
        QStringLiteral("`"), QStringLiteral("```"), QStringLiteral("```"), QStringLiteral("\n"), QStringLiteral("\n"),
        QStringLiteral("\r"), QStringLiteral("\r\n"), QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("a"),
        QStringLiteral("#x"), QString::fromUtf16(u"\u00a0"), QString::fromUtf16(u"\u00e9"), QStringLiteral("-")};
    QRandomGenerator random(97);
    int fencesSeen = 0, spansSeen = 0;
    for (int round = 0; round < 20000; ++round) {
        QString body;
        const int length = random.bounded(14);
        for (int i = 0; i < length; ++i)
            body += pieces[random.bounded(int(pieces.size()))];
        SCOPED_TRACE(body.toStdString());
        QStringList kept;
        bool fenced = false;
        for (const QString &line : Text::splitLinesAnyBreak(body)) {
            if (Text::trimBlanks(line).startsWith(QLatin1String("```"))) {
                fenced = !fenced;
                ++fencesSeen;
            } else if (!fenced) {
                kept << line;
            }
        }
        const QString joined = kept.join(QLatin1Char('\n'));
        spansSeen += int(codeSpan.allMatches(joined).size());
        ASSERT_EQ(MarkdownScanner::prose(body), codeSpan.replaceAll(joined, [](const RegexMatch &) { return QString(); }));
    }
    EXPECT_GT(fencesSeen, 1000);
    EXPECT_GT(spansSeen, 1000);
}

TEST(MarkdownScanner, BodyLinesCutLikeTheSharedHelper)
{
    for (const QString &text : {QStringLiteral("a\r\nb\rc\n\nd"), QStringLiteral("\n"), QString(),
                                QStringLiteral("x\r\n\r\n"), QStringLiteral("\r"), QStringLiteral("\r\r\n\n\r"),
                                QStringLiteral("a\rb"), QStringLiteral("\n\r\nend")}) {
        QStringList views;
        for (QStringView line : MarkdownScanner::bodyLines(text, true))
            views << line.toString();
        EXPECT_EQ(views, Text::splitLinesAnyBreak(text));
    }
    EXPECT_EQ(MarkdownScanner::bodyLines(QStringLiteral("\na\r\n\r\nb\n"), false).size(), 2);
}
