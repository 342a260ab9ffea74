/*
 * Compares the HTML made by MarkdownHTML with exact expected strings, so a change in one tag,
 * attribute or escape fails a case. Block cases go through render, and a helper checks the fixed
 * page frame and cuts it off, which leaves the tables with the body's markup alone. Inline cases
 * call inlineHTML directly and have no frame to remove.
 */
#include "vault/MarkdownHtml.h"

#include <gtest/gtest.h>

using namespace zelk;

namespace {

QString str(const char *text) { return QString::fromUtf8(text); }

// Must match the start of a rendered page character for character. It stops after the opening h1
// tag because the title follows there.
const char *const head = R"(<html><head><meta charset="utf-8"></head><body style="font-family: Helvetica; font-size: 12pt"><h1>)";

// The blocks of a rendered body: the page without its frame.
QString blocks(const char *body)
{
    // The title "T" holds nothing to escape, so the expected start can be put together by plain
    // concatenation.
    const QString page = MarkdownHTML::render(str("T"), str(body));
    const QString start = str(head) + QStringLiteral("T</h1>");
    const QString end = QStringLiteral("</body></html>");
    // EXPECT rather than ASSERT, since ASSERT's bare return does not compile in a function that
    // returns a value.
    EXPECT_TRUE(page.startsWith(start)) << page.toStdString();
    EXPECT_TRUE(page.endsWith(end)) << page.toStdString();
    return page.mid(start.size(), page.size() - start.size() - end.size());
}

} // namespace

TEST(MarkdownHtml, PageFrameAndEscapedTitle)
{
    // Only the ampersand and angle brackets change in a title: quotes stay, and ** is not read as
    // bold. A null body adds nothing between the heading and the closing tags.
    EXPECT_EQ(MarkdownHTML::render(str("Tom & <Jerry> \"**x**\""), QString()),
              str(head) + str("Tom &amp; &lt;Jerry&gt; \"**x**\"</h1></body></html>"));
}

TEST(MarkdownHtml, Blocks)
{
    // Neighbouring items share a list until the marker kind changes or a blank line comes, so "1.
    // a", "- b", "2. c" gives three lists and the typed numbers are dropped. A number needs a dot
    // and a space: "2024. A year" is an item, "1.5 litres" is text. Tags such as #due/ vanish from
    // checkbox items but stay in a numbered one. An unclosed fence runs to the end of the body.
    const struct { const char *body; const char *html; } cases[] = {
        {"# One\n- item\n1. first\nplain", "<h2>One</h2><ul><li>item</li></ul><ol><li>first</li></ol><p>plain</p>"},
        {"## Two\n### Three\n#### Four", "<h3>Two</h3><h4>Three</h4><p>#### Four</p>"},
        {"- a\n- b\n1. c", "<ul><li>a</li><li>b</li></ul><ol><li>c</li></ol>"},
        {"- a\n\n- b", "<ul><li>a</li></ul><ul><li>b</li></ul>"},
        {"1. a\n- b\n2. c", "<ol><li>a</li></ol><ul><li>b</li></ul><ol><li>c</li></ol>"},
        {"- [ ] Pay rent #due/2024-06-01 #prio/high now", "<ul><li>\u2610 Pay rent now</li></ul>"},
        {"- [X] Done #dur/30", "<ul><li>\u2611 Done</li></ul>"},
        {"- [x] done", "<ul><li>\u2611 done</li></ul>"},
        {"  - indented", "<p>  - indented</p>"},
        {"```sh\n<b>bold</b> & co\nline 2\n```\nafter", "<pre>&lt;b&gt;bold&lt;/b&gt; &amp; co\nline 2</pre><p>after</p>"},
        {"```\n**not bold?**\n- still code", "<pre>**not bold?**\n- still code</pre>"},
        {"text\n```", "<p>text</p><pre></pre>"},
        {"| a | b |\nnot a table", "<p>| a | b |</p><p>not a table</p>"},
        {"| a | b |\n| --- | --- |\n| **x** | [[Plan|the plan]] |",
         R"(<table border="1" cellpadding="4" cellspacing="0"><tr><th>a</th><th>b</th></tr><tr><td><b>x</b></td><td>the plan</td></tr></table>)"},
        {"| a |\n| b |\nend", "<p>| a |</p><p>| b |</p><p>end</p>"},
        {"text\n| last", "<p>text</p><p>| last</p>"},
        {"- item\n| a |\n|---|", R"(<ul><li>item</li></ul><table border="1" cellpadding="4" cellspacing="0"><tr><th>a</th></tr></table>)"},
        {"2024. A year", "<ol><li>A year</li></ol>"},
        {"1.5 litres", "<p>1.5 litres</p>"},
        {"\u0663. Arabic-Indic three", "<ol><li>Arabic-Indic three</li></ol>"},
        {". dot", "<p>. dot</p>"},
        {"> quoted *soft*\n> again", "<blockquote>quoted <i>soft</i></blockquote><blockquote>again</blockquote>"},
        {"- a\n> q", "<ul><li>a</li></ul><blockquote>q</blockquote>"},
        {"one\ntwo\n \t\nthree", "<p>one</p><p>two</p><p>three</p>"},
        {"- 1. item", "<ul><li>1. item</li></ul>"},
        {"1. task #due/2024-06-01", "<ol><li>task #due/2024-06-01</li></ol>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(blocks(c.body), str(c.html)) << c.body;
}

TEST(MarkdownHtml, Inline)
{
    // An address ends at its first closing parenthesis, so in the alert(1)) case the second one
    // lands after the link as text. Asterisks between digits, as in 2*3*4, give no emphasis, while
    // those inside backticks still do.
    const struct { const char *text; const char *html; } cases[] = {
        {"[site](https://example.com/a?b=1&c=2)", R"(<a href="https://example.com/a?b=1&amp;c=2">site</a>)"},
        {"[ftp](ftp://example.com)", "[ftp](ftp://example.com)"},
        {"[[Plan|the plan]] and [[Budget#Q1]]", "the plan and Budget#Q1"},
        {"a **word** b", "a <b>word</b> b"},
        {"a *word* b", "a <i>word</i> b"},
        {"2*3*4", "2*3*4"},
        {"`code` and `*x*`", "<code>code</code> and <code><i>x</i></code>"},
        {"<script>", "&lt;script&gt;"},
        {"[**bold** label](http://x.org)", R"(<a href="http://x.org"><b>bold</b> label</a>)"},
        // The address is an attribute value: a quote in it must not end the attribute, and
        // emphasis or code marks in it stay characters of the address.
        {"[q](https://x.org/\"onmouseover=\"alert(1))", R"(<a href="https://x.org/&quot;onmouseover=&quot;alert(1">q</a>))"},
        {"[p](https://x.org/a/*b*/c) *i*", R"(<a href="https://x.org/a/*b*/c">p</a> <i>i</i>)"},
        {"[p](https://x.org/**a**/`c`)", R"(<a href="https://x.org/**a**/`c`">p</a>)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MarkdownHTML::inlineHTML(str(c.text)), str(c.html)) << c.text;
}
