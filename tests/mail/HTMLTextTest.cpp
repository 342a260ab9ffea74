// HTML to text and snippets from tables of cases, and the one-pass scans held to the patterns
// they stand for on hostile and random markup.
#include "TestSupport.h"

#include "mail/HTMLText.h"
#include "support/Regex.h"
#include "support/Text.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// One row of a table: the input text and the exact output expected for it. The pointers refer to
// string literals, which live as long as the program.
struct Case
{
    // Becomes part of the test's name, so it must be unique within its table and hold only
    // letters, digits and underscores, as gtest demands.
    const char *name;
    const char *input;
    const char *expected;
};

// Names each case by its row; without it gtest would number them, and a failure would show only an
// index.
std::string caseName(const ::testing::TestParamInfo<Case> &info) { return info.param.name; }

// Empty fixtures, one per table, since TEST_P binds a table to its fixture class. The table cases
// run under "Cases/Snippet" and the plain tests below under "Snippet", so the two kinds may share
// the name.
class HTMLToText : public ::testing::TestWithParam<Case> {};
class Snippet : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(HTMLToText, Converts)
{
    EXPECT_EQ(MIME::plainTextFromHTML(str(GetParam().input)), str(GetParam().expected));
}

// Several rows depend on what a step does not match. In "<!-->" no "-->" follows the opening, so
// it goes as an ordinary tag and "c" survives. "<br class=x>" is no line break, only a tag, and
// leaves a space. In "1 < 2\nand 3 > 2" all from "<" to ">" counts as a tag, leaving "1 2", while
// "a < b" has no ">" and stays. A closing "li" ends a line but a closing "td" does not, so the
// cells read "1 2".
INSTANTIATE_TEST_SUITE_P(
    Cases, HTMLToText,
    ::testing::Values(
        Case{"StyleThenParagraph", "<style>p { color: red }</style><p>Hello there</p>", "Hello there"},
        Case{"HeadTitleScript", "<html><head><title>T</title></head><body><script>x<y</script>Body</body></html>", "Body"},
        Case{"HeaderIsNoHead", "<header>Top</header>", "Top"},
        Case{"ClosingMustNameTheElement", "<style>a</script>b</STYLE>c", "c"},
        Case{"Comments", "a<!-- hidden -->b<!-->c", "a b c"},
        Case{"ParagraphEnds", "<p>One</p><p>Two</p>", "One\nTwo"},
        Case{"AtMostOneEmptyLine", "One<br><br><br><br>Two", "One\n\nTwo"},
        Case{"LineBreakTags", "a<br>b<BR/>c<br />d<br class=x>e", "a\nb\nc\nd e"},
        Case{"NoBreakSpaces", "a&nbsp;&nbsp;b&#160;c&#xA0;d", "a b c d"},
        Case{"NamedReferences", "&AMP; &lt;b&gt; &quot;q&quot; &copy; &hellip;&zwnj;x", "& <b> \"q\" \u00A9 \u2026x"},
        Case{"UnknownAndSurrogate", "&bogus; &#xD800; &#x110000; &#12a; &#x; &#65;", "&bogus; &#xD800; &#x110000; &#12a; &#x; A"},
        Case{"LeadingZeros", "&#0000000065;", "A"},
        Case{"ListItemsAndRows", "<ul><li>a</li><li>b</li></ul><table><tr><td>1</td><td>2</td></tr></table>", "a\nb\n1 2"},
        Case{"TextWithoutMarkup", "  plain   text\n\n\n\nnext  ", "plain text\n\nnext"},
        Case{"LessThanRunsToTheNextGreaterThan", "1 < 2\nand 3 > 2", "1 2"},
        Case{"UnclosedLessThanStays", "a < b", "a < b"},
        Case{"CRLFSourceLines", "one\r\n\r\n\r\n\r\ntwo", "one\n\ntwo"}),
    caseName);

TEST_P(Snippet, IsOneCleanLine)
{
    // The limit of 200 is longer than any input in the table, so these cases show the cleaning
    // alone and never the cut.
    EXPECT_EQ(MIME::snippet(str(GetParam().input), 200), str(GetParam().expected));
}

// What is removed does not always leave a space: invisible characters vanish and join their
// neighbours ("abcd"), whereas tags, addresses and empty brackets leave one, which then merges
// with the spaces around it. A link or tag still open at the end of the text is cleaned too.
INSTANTIATE_TEST_SUITE_P(
    Cases, Snippet,
    ::testing::Values(
        Case{"MarkdownLinkKeepsItsLabel", "See [the report](https://example.com/r) now", "See the report now"},
        Case{"UnclosedMarkdownLink", "See [it](mailto:a@b.c", "See it"},
        Case{"EmptyLabelLeavesNothing", "a [](https://x.y) b", "a b"},
        Case{"BareAddressesVanish", "Go to https://example.com/x?y=1 or <www.example.org> now", "Go to or now"},
        Case{"TableMakesItHTML", "Hi <table><tr><td>a</td></tr></table>&amp; more", "Hi a & more"},
        Case{"TagsInPlainText", "x <b>bold</b> <!doctype> y", "x bold y"},
        Case{"UnclosedTagAtTheEnd", "Hello <img src=\"a", "Hello"},
        Case{"InvisibleCharacters", "a\u200Bb\uFEFFc\u00ADd \u034F", "abcd"},
        Case{"EmptyBrackets", "a ( ) [ ] b", "a b"},
        Case{"WhiteSpaceOfAnyKind", "a\n\tb\u2003\u2028c", "a b c"}),
    caseName);

TEST(Snippet, IsCutAtCharactersNotBytes)
{
    // "ação " is five characters and the thumb with its skin tone is the sixth, though it takes
    // four UTF-16 units. A cut by units would split it.
    EXPECT_EQ(MIME::snippet(str("ação 👍🏽 fim"), 6), str("ação 👍🏽"));
    EXPECT_EQ(MIME::snippet(QStringLiteral("short"), 200), QStringLiteral("short"));
    EXPECT_EQ(MIME::snippet(QStringLiteral("text"), 0), QString());
}

// A long text without markup is cleaned only as far as its snippet needs. The result must equal
// the cleaning of the whole text (asked for more characters than the text holds) at every
// length, on texts that mostly clean away (so that the snippet's end comes close to where the
// shorter cleaning cuts) with links, references, addresses, empty brackets, runs of spaces and
// clusters straddling the first cut (at 256 characters for snippets of up to 128).
TEST(Snippet, OfALongTextEqualsTheWholeTextsCleaning)
{
    // Pieces that clean away entirely or shrink to a single space.
    const QStringList removed{QStringLiteral("https://") + QString(30, u'q'), str("www.example.org/path"),
                              QString(8, u' '), str("\n\n"), str("\u200B\u200B"), str("( )"), str("(\t)"),
                              str("&#x200B;"), str("&nbsp;"), str("\u00AD"), str("\u2003 ")};
    // Pieces that leave something visible or change meaning with their neighbours: a lone accent
    // joins the character before it, and "(" and ")" become an empty pair only when nothing but
    // white space lies between them.
    const QStringList kept{str("x "),  str("ação "), str("42"),   str("e\u0301"), str("\u0301"), str("👍🏽"),
                           str("🇵🇹"),  str("("),     str(")"),    str("&amp;"),    str("&"),      str(";"),
                           str("a. "), str("&lt;http://z&gt; "), str("["), str("]"), str("👨\u200D👩"), str("\r\n")};
    // Constructs whose cleaning depends on characters far from their start, such as a bracket
    // closed 300 spaces later. One that is cut in the middle could be cleaned differently from the
    // whole.
    const QStringList straddling{QStringLiteral("(") + QString(300, u' ') + QStringLiteral(")"),
                                 QStringLiteral(" (  )\u0301x"),
                                 QStringLiteral("x (") + QString(80, u'\n') + QStringLiteral(")\u0301"),
                                 QStringLiteral("[") + QString(300, u'y') + QStringLiteral("](https://z)"),
                                 QStringLiteral("[ ") + QString(60, u' ') + QStringLiteral("]"),
                                 QStringLiteral("https://") + QString(400, u'q') + QStringLiteral(">"),
                                 QStringLiteral("&") + QString(40, u'n') + QStringLiteral(";"),
                                 QStringLiteral("&#") + QString(30, u'0') + QStringLiteral("65;"),
                                 QStringLiteral("e") + QString(60, QChar(0x0301)),
                                 str("🇵🇹").repeated(40),
                                 QString(700, u' '),
                                 QStringLiteral("(") + QString(2000, u' ') + QStringLiteral("x"),
                                 str("\u200B").repeated(500) + QStringLiteral(" ")};
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(32);
    for (int round = 0; round < 200; ++round) {
        // From 217 to 256, so that the straddling piece starts at varying distances around the
        // cut.
        const qsizetype at = 256 - random.bounded(40);
        // At least 200 units beyond `at`. No atom is that long, so the loop cannot jump past the
        // end before the straddling piece is placed, exactly once.
        const qsizetype size = at + 200 + random.bounded(4000);
        QString text;
        bool placed = false;
        while (text.size() < size) {
            if (!placed && text.size() >= at) {
                text += straddling[random.bounded(int(straddling.size()))];
                placed = true;
            }
            // Five picks in six come from the removed pieces, which keeps the visible text short
            // compared with its source.
            const QStringList &atoms = random.bounded(6) == 0 ? kept : removed;
            text += atoms[random.bounded(int(atoms.size()))];
        }
        SCOPED_TRACE(text.toStdString());
        // No character is shorter than one UTF-16 unit, so size plus one can never cut.
        const QString whole = MIME::snippet(text, int(text.size()) + 1);
        // The whole text is cleaned once per round and its beginnings serve as the answer for all
        // 128 lengths.
        for (int length = 1; length <= 128; ++length)
            ASSERT_EQ(MIME::snippet(text, length), Text::firstCharacters(whole, length)) << length;
    }
}

// ---- the one-pass scans against the patterns they replace ----

namespace {

// Replaces every match with the same text, whatever it matched. The link step below needs the
// captured label and so calls Regex itself.
QString byPattern(const QString &text, const QString &pattern, int options, const QString &with)
{
    return Regex(pattern, options).replaceAll(text, [&](const RegexMatch &) { return with; });
}

// Joins `length` random atoms, so the count is of pieces, not characters. The atoms are fragments
// that meet by chance into whole, nested, broken or unclosed constructs. Near misses are among
// them: "<styles" is not a style element, and "</Style >" closes one despite its case and space.
QString randomMarkup(QRandomGenerator &random, int length)
{
    static const QStringList atoms{QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("</"), QStringLiteral("<style"),
                                   QStringLiteral("</style>"), QStringLiteral("<STYLE "), QStringLiteral("</Style >"),
                                   QStringLiteral("<script"), QStringLiteral("</script>"), QStringLiteral("<head>"),
                                   QStringLiteral("</head>"), QStringLiteral("<title"), QStringLiteral("</title>"),
                                   QStringLiteral("<styles"), QStringLiteral("<!--"), QStringLiteral("-->"),
                                   QStringLiteral("--"), QStringLiteral("<a"), QStringLiteral("<!"), QStringLiteral("/"),
                                   QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("["),
                                   QStringLiteral("]"), QStringLiteral("(http:"), QStringLiteral("(https://"),
                                   QStringLiteral("(mailto:"), QStringLiteral(")"), QStringLiteral("("),
                                   QStringLiteral("é")};
    QString out;
    for (int i = 0; i < length; ++i)
        out += atoms[random.bounded(int(atoms.size()))];
    return out;
}

} // namespace

TEST(HTMLScans, AgreeWithTheirPatternsOnRandomMarkup)
{
    QRandomGenerator random(29);
    for (int round = 0; round < 3000; ++round) {
        // One to 40 atoms: short enough to read in a failure, long enough for an opening and its
        // end to meet.
        const QString html = randomMarkup(random, 1 + random.bounded(40));
        SCOPED_TRACE(html.toStdString());
        // The text chain: its first steps by pattern, then the rest as written.
        QString expected = html;
        // These elements go first, content and all. Were the plain tag step to run before, it
        // would take only their tags and leave style rules or scripts in the text. The \b keeps
        // "<header>" from counting as "<head".
        expected = byPattern(expected, QStringLiteral("(?is)<(style|script|head|title)\\b.*?<\\/\\1\\s*>"), 0, QStringLiteral(" "));
        // Comments go before tags, because a tag ends at the first ">": "<!-- a>b -->" would leave
        // "b -->" behind.
        expected = byPattern(expected, QStringLiteral("(?is)<!--.*?-->"), 0, QStringLiteral(" "));
        // Line breaks and block ends must become newlines before the next step turns every
        // remaining tag into a space.
        expected = byPattern(expected, QStringLiteral("(?i)<br\\s*\\/?>"), 0, QStringLiteral("\n"));
        expected = byPattern(expected, QStringLiteral("(?i)<\\/(p|div|tr|li|h[1-6])\\s*>"), 0, QStringLiteral("\n"));
        expected = byPattern(expected, QStringLiteral("(?s)<[^>]*>"), 0, QStringLiteral(" "));
        // Decoding follows the tag removal, so that "&lt;b&gt;" ends as a visible "<b>" instead of
        // being stripped as a tag.
        expected = MIME::decodeEntities(expected);
        // After decoding, because "&nbsp;" has only now become the U+00A0 that is matched here.
        expected = byPattern(expected, QStringLiteral("[ \\t\\u00A0]+"), 0, QStringLiteral(" "));
        // Spaces around newlines go before newlines are counted: in "a\n \n \nb" the three
        // newlines become neighbours, and the next step can reduce them to two.
        expected = byPattern(expected, QStringLiteral("[ ]*\\n[ ]*"), 0, QStringLiteral("\n"));
        expected = byPattern(expected, QStringLiteral("\\n{3,}"), 0, QStringLiteral("\n\n"));
        ASSERT_EQ(MIME::plainTextFromHTML(html), expected.trimmed());

        // The snippet's tag and link steps on text that is not taken for HTML.
        QString plain = html;
        // Renames the openings that would have the text treated as HTML. The replacement is
        // case-sensitive, hence the separate line for "<STYLE".
        plain.replace(QStringLiteral("<a"), QStringLiteral("<b"));
        plain.replace(QStringLiteral("<style"), QStringLiteral("<sty"));
        plain.replace(QStringLiteral("<STYLE"), QStringLiteral("<STY"));
        QString snippet = plain;
        // Unlike the HTML chain, this wants a letter or "!" after "<" and at most 400 characters
        // before ">", so "1 < 2" in plain text is left alone.
        snippet = byPattern(snippet, QStringLiteral("(?s)<\\/?[a-zA-Z!][^>]{0,400}>"), 0, QStringLiteral(" "));
        // Takes a tag still open when the text ends; it cannot match where any ">" follows.
        snippet = byPattern(snippet, QStringLiteral("<\\/?[a-zA-Z][^>]*$"), 0, QStringLiteral(" "));
        snippet = MIME::decodeEntities(snippet);
        snippet = Regex(QStringLiteral("\\[([^\\]]*)\\]\\((?:https?:|mailto:)[^)]*\\)?"))
                      .replaceAll(snippet, [](const RegexMatch &m) { return m.captured(1); });
        snippet = byPattern(snippet, QStringLiteral("<?(?:https?:\\/\\/|www\\.)\\S+>?"), 0, QStringLiteral(" "));
        snippet = byPattern(snippet, QStringLiteral("\\[\\s*\\]|\\(\\s*\\)"), 0, QStringLiteral(" "));
        // Forty atoms of at most nine characters stay far below 10000, so nothing is cut here.
        ASSERT_EQ(MIME::snippet(plain, 10000), snippet.simplified());
    }
}

TEST(HTMLScans, ALongTagJustOverTheLimitStays)
{
    const QString inside(400, u'x');
    // The "b" is the letter the pattern asks for, and the 400 that follow just fit the limit, so
    // the tag is removed.
    EXPECT_EQ(MIME::snippet(QStringLiteral("a <b") + inside + QStringLiteral("> c"), 1000), QStringLiteral("a c"));
    // With 401 the limit is passed, and the ">" also rules out the step for unclosed tags, so the
    // text comes back unchanged.
    EXPECT_EQ(MIME::snippet(QStringLiteral("a <b") + inside + QStringLiteral("x> c"), 1000), QStringLiteral("a <b") + inside + QStringLiteral("x> c"));
}

TEST(HTMLScans, ManyUnclosedTagsStayLinear)
{
    // Quadratic scans would take hours on these; one pass takes well under a second.
    const QString unclosed = QString(QStringLiteral("<style <!-- <a [x](http:")).repeated(100000);
    // There is no ">" in the whole text, so none of the openings finds its end and they remain as
    // text.
    EXPECT_FALSE(MIME::plainTextFromHTML(unclosed).isEmpty());
    // Even the last "<b" has 403 characters before the ">", its " [" and the 401 x's, so none of
    // the 300000 openings counts as a tag and the snippet begins with them.
    const QString tags = QString(QStringLiteral("<b [")).repeated(300000) + QString(401, u'x') + QStringLiteral("> tail");
    EXPECT_TRUE(MIME::snippet(tags, 50).startsWith(QStringLiteral("<b [<b [")));
}
