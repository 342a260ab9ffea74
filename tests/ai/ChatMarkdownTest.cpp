/*
 * Checks how a chat answer in Markdown is split into blocks, how [[Title]] and [[Title|label]]
 * become zelk-note: links and are read back, and which titles an answer cites. Tables of input and
 * expected result drive one parameterized test per question. The link tests belong together:
 * linkingNotes writes a percent-encoded target, noteTitle reads it, and a round trip joins the two
 * so that neither can change its encoding alone.
 */
#include "ai/ChatMarkdown.h"

#include "TestSupport.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <ostream>

using namespace zelk;
using namespace Qt::Literals::StringLiterals;

namespace zelk {

// Lets gtest show a failing comparison as readable blocks. It has to be in the namespace of
// ChatBlock, because gtest finds it by argument-dependent lookup.
void PrintTo(const ChatBlock &block, std::ostream *out)
{
    // Indexed by the number of the enum value, so the names must stay in the order of
    // ChatBlock::Kind. A kind added there without a name here would read past the end of the
    // array.
    static const char *kinds[] = {"paragraph", "heading", "list", "quote", "code"};
    *out << kinds[int(block.kind)] << '(';
    if (block.kind == ChatBlock::Kind::list) {
        for (const ChatBlock::Item &item : block.items)
            *out << '[' << item.marker.toStdString() << ' ' << item.text.toStdString() << ']';
    } else {
        *out << '"' << block.text.toStdString() << '"';
    }
    *out << ')';
}

} // namespace zelk

namespace {

using test::str;

ChatBlock paragraph(const char *text) { return ChatBlock::paragraph(str(text)); }
ChatBlock heading(const char *text) { return ChatBlock::heading(str(text)); }
ChatBlock quote(const char *text) { return ChatBlock::quote(str(text)); }
ChatBlock code(const char *text) { return ChatBlock::code(str(text)); }
// Takes pairs of marker and text. The marker is the one to be shown, not the one typed: "- a" is
// expected as "•" and "3) word" as "3.".
ChatBlock list(std::initializer_list<std::pair<const char *, const char *>> items)
{
    QList<ChatBlock::Item> out;
    for (const auto &[marker, text] : items)
        out.append({str(marker), str(text)});
    return ChatBlock::list(out);
}

struct BlockCase
{
    const char *name;
    const char *answer;
    QList<ChatBlock> expected;
};

class ChatBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ChatBlocks, SplitsTheAnswer)
{
    EXPECT_EQ(ChatMarkdown::blocks(str(GetParam().answer)), GetParam().expected);
}

// An open list takes in plain text even across an empty line, so "- a\n\nmore" is one item "a
// more", while a heading ends it. A table row becomes code and joins a code block before it if
// that block holds a table row, even a fenced one: "| x |" in a fence and then "| y |" give one
// block, but "x" in a fence and then "| y |" give two.
INSTANTIATE_TEST_SUITE_P(
    EachAnswer, ChatBlocks,
    ::testing::Values(
        BlockCase{"twoLinesOneParagraph", "first\nsecond", {paragraph("first\nsecond")}},
        BlockCase{"emptyLineTwoParagraphs", "first\n\nsecond", {paragraph("first"), paragraph("second")}},
        BlockCase{"blanksAroundLinesTrimmed", "  first\t\n\u00a0second ", {paragraph("first\nsecond")}},
        BlockCase{"sevenHashesArePlainText", "####### word", {paragraph("####### word")}},
        BlockCase{"tagIsPlainText", "#tag", {paragraph("#tag")}},
        BlockCase{"headingKeepsClosingHashes", "## Title ##", {heading("Title ##")}},
        BlockCase{"headingEndsParagraph", "text\n# Head\nmore", {paragraph("text"), heading("Head"), paragraph("more")}},
        BlockCase{"ruleIsPlainText", "---", {paragraph("---")}},
        BlockCase{"boldIsPlainText", "**word**", {paragraph("**word**")}},
        BlockCase{"taskBoxIsUnorderedItem", "- [ ] buy milk", {list({{"•", "[ ] buy milk"}})}},
        BlockCase{"allBulletMarks", "- a\n* b\n+ c", {list({{"•", "a"}, {"•", "b"}, {"•", "c"}})}},
        BlockCase{"parenthesisBecomesFullStop", "3) word", {list({{"3.", "word"}})}},
        BlockCase{"orderedAndUnorderedShareAList", "1. one\n- two", {list({{"1.", "one"}, {"•", "two"}})}},
        BlockCase{"itemsAcrossEmptyLinesOneList", "- a\n\n- b", {list({{"•", "a"}, {"•", "b"}})}},
        BlockCase{"continuationJoinsItem", "- a\nmore", {list({{"•", "a more"}})}},
        BlockCase{"continuationAfterEmptyLine", "- a\n\nmore", {list({{"•", "a more"}})}},
        BlockCase{"listAfterParagraphIsNew", "- a\n\ntext\n- b",
                  {list({{"•", "a text"}, {"•", "b"}})}},
        BlockCase{"listAfterHeadingIsNew", "- a\n# H\n- b", {list({{"•", "a"}}), heading("H"), list({{"•", "b"}})}},
        BlockCase{"paragraphThenEmptyThenList", "text\n\n- a", {paragraph("text"), list({{"•", "a"}})}},
        BlockCase{"nestedItemsOneLevel", "- a\n  - b", {list({{"•", "a"}, {"•", "b"}})}},
        BlockCase{"quoteWithBareMark", "> a\n>", {quote("a\n")}},
        BlockCase{"quoteWithoutSpace", ">a\n> b", {quote("a\nb")}},
        BlockCase{"fenceKeepsIndentation", "```swift\n  let a = 1\n\n    b\n```", {code("  let a = 1\n\n    b")}},
        BlockCase{"fenceNeverClosed", "text\n```\ncode\n# not a heading", {paragraph("text"), code("code\n# not a heading")}},
        BlockCase{"fenceOnLastLine", "text\n```", {paragraph("text"), code("")}},
        BlockCase{"emptyFenceKept", "```\n```", {code("")}},
        BlockCase{"indentedFenceOpens", "   ```\nx\n   ```", {code("x")}},
        BlockCase{"tableRowsOneBlock", "| a | b |\n|---|---|\n| 1 | 2 |", {code("| a | b |\n|---|---|\n| 1 | 2 |")}},
        BlockCase{"tableRowJoinsFencedPipe", "```\n| x |\n```\n| y |", {code("| x |\n| y |")}},
        BlockCase{"tableRowAfterOtherCode", "```\nx\n```\n| y |", {code("x"), code("| y |")}},
        BlockCase{"onlyEmptyLines", "\n\n  \n\t\n", {}},
        BlockCase{"emptyAnswer", "", {}},
        BlockCase{"wikiLinksStayInText", "See [[Weekly plan]].", {paragraph("See [[Weekly plan]].")}}),
    [](const auto &info) { return std::string(info.param.name); });

struct LinkCase
{
    const char *name;
    const char *text;
    // The complete text after linking. Where a link is malformed this equals the input, since such
    // brackets are left as typed.
    const char *linked;
};

class ChatNoteLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ChatNoteLinks, BecomeMarkdownLinks)
{
    EXPECT_EQ(ChatLinks::linkingNotes(str(GetParam().text)), str(GetParam().linked));
}

// Letters, combining marks and digits of any script stay as they are in the target; the rest is
// encoded byte by byte in UTF-8, so a space gives %20 and "€" gives %E2%82%AC. The shown text is
// not encoded. Titles and labels keep their blanks, and a title holding a bracket or an empty
// label is no link.
INSTANTIATE_TEST_SUITE_P(
    EachLink, ChatNoteLinks,
    ::testing::Values(
        LinkCase{"spaceEncoded", "[[Weekly plan]]", "[Weekly plan](zelk-note:Weekly%20plan)"},
        LinkCase{"labelShown", "[[Weekly plan|the plan]]", "[the plan](zelk-note:Weekly%20plan)"},
        LinkCase{"accentsKept", "[[Café déjà]]", "[Café déjà](zelk-note:Café%20déjà)"},
        LinkCase{"combiningMarkKept", "[[Cafe\u0301]]", "[Cafe\u0301](zelk-note:Cafe\u0301)"},
        LinkCase{"otherScriptsKept", "[[日本語 ノート]]", "[日本語 ノート](zelk-note:日本語%20ノート)"},
        LinkCase{"digitsKept", "[[2026 Q1]]", "[2026 Q1](zelk-note:2026%20Q1)"},
        LinkCase{"emojiEncoded", "[[Ideas 🚀]]", "[Ideas 🚀](zelk-note:Ideas%20%F0%9F%9A%80)"},
        LinkCase{"punctuationEncoded", "[[a/b (c)?&#%]]", "[a/b (c)?&#%](zelk-note:a%2Fb%20%28c%29%3F%26%23%25)"},
        LinkCase{"symbolsEncoded", "[[1+1=2 €]]", "[1+1=2 €](zelk-note:1%2B1%3D2%20%E2%82%AC)"},
        LinkCase{"labelNotTrimmed", "[[ A | b ]]", "[ b ](zelk-note:%20A%20)"},
        LinkCase{"severalInLine", "[[A]] and [[B|bee]]!", "[A](zelk-note:A) and [bee](zelk-note:B)!"},
        LinkCase{"bracketInTitleLeft", "[[a[b]] [[c]d]]", "[[a[b]] [[c]d]]"},
        LinkCase{"emptyLinkLeft", "[[]]", "[[]]"},
        LinkCase{"emptyLabelLeft", "[[A|]]", "[[A|]]"},
        LinkCase{"singleBracketsLeft", "[A](https://example.com)", "[A](https://example.com)"},
        LinkCase{"innerLinkOfTripleBrackets", "[[[A]]]", "[[A](zelk-note:A)]"}),
    [](const auto &info) { return std::string(info.param.name); });

// A title survives the trip through a link target, whatever it holds.
class ChatLinkRoundTrip : public ::testing::TestWithParam<const char *> {};

TEST_P(ChatLinkRoundTrip, ClickGivesTheTitleBack)
{
    const QString title = str(GetParam());
    const QString linked = ChatLinks::linkingNotes(u"[["_s + title + u"]]"_s);
    // Cuts the target out of "[shown](target)". For the title "A" the link is 16 characters long
    // and open is 2, so the target starts at 4 and has 16 - 2 - 3 = 11 characters, "zelk-note:A".
    // The 3 stands for "](" and the closing parenthesis.
    const qsizetype open = linked.indexOf(u"](zelk-note:"_s);
    // indexOf gives -1 when no link was made. Stopping here keeps the cut below from working on a
    // wrong position.
    ASSERT_GE(open, 0) << linked.toStdString();
    const QString target = linked.mid(open + 2, linked.size() - open - 3);
    EXPECT_EQ(ChatLinks::noteTitle(target), title);
    // As the renderer hands a click back: a parsed address.
    EXPECT_EQ(ChatLinks::noteTitle(QUrl(target)), title) << target.toStdString();
}

// The titles hold what a link could lose: characters with a meaning in addresses, a percent sign
// that is not an escape, and invisible characters. A decoder that takes a leading U+FEFF for a
// byte order mark would drop it from the last title.
INSTANTIATE_TEST_SUITE_P(
    EachTitle, ChatLinkRoundTrip,
    ::testing::Values("Weekly plan", "Café déjà vu", "Cafe\u0301", "Ideas 🚀🇵🇹", "a/b?c#d%e&f=g", "100% sure",
                      "Ünïcödé — “quotes”", "ܐܪܡܝܐ", "\u200bzero width", "tab\there", "\ufeffmark first"));

struct TitleCase
{
    const char *name;
    const char *url;
    // Nothing means the address is not a readable note link. That differs from an empty title,
    // which the scheme with nothing after it gives.
    std::optional<const char *> title;
};

class ChatLinkTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ChatLinkTitle, ReadsOnlyNoteLinks)
{
    const std::optional<QString> expected = GetParam().title ? std::optional(str(*GetParam().title)) : std::nullopt;
    EXPECT_EQ(ChatLinks::noteTitle(str(GetParam().url)), expected);
}

// The scheme has to match exactly, case and colon included. One bad escape rejects the whole
// address, with no partial title: "%4" lacks a digit, FF never occurs in UTF-8, and E2 82 are just
// the first two of the three bytes of "€".
INSTANTIATE_TEST_SUITE_P(
    EachUrl, ChatLinkTitle,
    ::testing::Values(
        TitleCase{"noteLink", "zelk-note:Weekly%20plan", "Weekly plan"},
        TitleCase{"schemeAlone", "zelk-note:", ""},
        TitleCase{"lowerCaseHex", "zelk-note:%e2%82%ac", "€"},
        TitleCase{"unencodedLetters", "zelk-note:Café", "Café"},
        TitleCase{"webAddress", "https://example.com/Weekly%20plan", std::nullopt},
        TitleCase{"noScheme", "Weekly plan", std::nullopt},
        TitleCase{"otherCaseScheme", "Zelk-Note:A", std::nullopt},
        TitleCase{"schemePrefixOnly", "zelk-notes:A", std::nullopt},
        TitleCase{"brokenEscape", "zelk-note:100%", std::nullopt},
        TitleCase{"shortEscape", "zelk-note:%4", std::nullopt},
        TitleCase{"notUtf8", "zelk-note:%FF%FE", std::nullopt},
        TitleCase{"halfCharacter", "zelk-note:%E2%82", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Covers the overload for parsed addresses. In the first one "zelk-note:A" is merely part of the
// path, so finding the text somewhere in the address is not enough.
TEST(ChatLinkTitle, OtherParsedAddressesGiveNothing)
{
    EXPECT_EQ(ChatLinks::noteTitle(QUrl(u"https://example.com/zelk-note:A"_s)), std::nullopt);
    EXPECT_EQ(ChatLinks::noteTitle(QUrl(u"mailto:me@example.com"_s)), std::nullopt);
}

struct CitationCase
{
    const char *name;
    const char *text;
    QStringList titles;
};

class ChatCitations : public ::testing::TestWithParam<CitationCase> {};

TEST_P(ChatCitations, DistinctInOrder)
{
    EXPECT_EQ(ChatMarkdown::citations(str(GetParam().text)), GetParam().titles);
}

// Titles are compared exactly as written, so "a", "A" and " a" are three, and so are the two
// spellings of "é", as one character and as a letter with a combining mark, kept apart. A repeated
// title stays at its first place, whatever its label. What linking leaves alone is not cited
// either.
INSTANTIATE_TEST_SUITE_P(
    EachText, ChatCitations,
    ::testing::Values(
        CitationCase{"labelsDoNotCount", "[[A]] then [[B|bee]] and [[A|again]]", test::strings({"A", "B"})},
        CitationCase{"caseSensitive", "[[a]] [[A]] [[ a]]", test::strings({"a", "A", " a"})},
        CitationCase{"marksAndEmoji", "[[Café 🚀]] [[Cafe\u0301 🚀]]", test::strings({"Café 🚀", "Cafe\u0301 🚀"})},
        CitationCase{"brokenLinksIgnored", "[[a[b]] [[]] [[c|]]", {}},
        CitationCase{"none", "plain answer", {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
