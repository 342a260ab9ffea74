// The chat's answer blocks and their inline Markdown: one-line cases against GitHub's own
// renderer (the cmark-gfm program), what stays literal, note links and their clicks, code.
#include "TestSupport.h"
#include "design/ChatBlocks.h"
#include "design/InlineMarkdown.h"

#include <QProcess>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::str;

namespace {

// cmark-gfm's HTML of one paragraph, without the paragraph's tags.
QString cmark(const QString &markdown)
{
    // Runs the program once per call and feeds it the Markdown on standard input; the waits block
    // for up to 10 seconds each.
    QProcess process;
    process.start(str("cmark-gfm"), {});
    // Without the program the hint itself is returned as the "HTML", so a comparing case fails and
    // shows what to run.
    if (!process.waitForStarted(10000))
        return str("(cmark-gfm did not start: run scripts/setup)");
    process.write(markdown.toUtf8());
    // Closing the channel gives the program its end of input. Left open, it would go on waiting
    // for more text and the wait below would run out.
    process.closeWriteChannel();
    process.waitForFinished(10000);
    QString html = QString::fromUtf8(process.readAllStandardOutput());
    // Cuts 3 characters in front and 5 behind, the line break included: "<p>a</p>\n" has 9
    // characters, and mid(3, 1) leaves "a". Output that is not wrapped in a paragraph is returned
    // whole.
    if (html.startsWith(str("<p>")) && html.endsWith(str("</p>\n")))
        html = html.mid(3, html.size() - 3 - 5);
    return html;
}

// Lets Qt lay out the HTML and reads the text back, so a test can compare what a reader sees: tags
// are gone and entities are characters again.
QString plain(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// The name becomes the test's suffix through the generator below, so it must be unique and hold
// only letters, digits and underscores.
struct InlineCase
{
    const char *name;
    friend void PrintTo(const InlineCase &c, std::ostream *os) { *os << c.name; }
    const char *markdown;
};

class ChatBlocksInline : public ::testing::TestWithParam<InlineCase> {};

// The expected HTML is not stored: the program renders each case while the test runs. Both sides
// become std::string so that a failure prints them readably.
TEST_P(ChatBlocksInline, AgreesWithGitHubsRenderer)
{
    const QString markdown = str(GetParam().markdown);
    EXPECT_EQ(InlineMarkdown::html(markdown).toStdString(), cmark(markdown).toStdString());
}

// Keep each case to inline syntax in one paragraph. A list or a second paragraph would bring block
// tags from the program, while InlineMarkdown leaves block syntax as text.
INSTANTIATE_TEST_SUITE_P(Cases, ChatBlocksInline, ::testing::Values(
    InlineCase{"emphasis", "Some *soft* and _soft_ words"},
    InlineCase{"strong", "Some **strong** and __strong__ words"},
    InlineCase{"nested", "***both*** and *one **two** three*"},
    InlineCase{"adjacentRuns", "*a**b*"},
    InlineCase{"intraword", "snake_case_name and 2*3*4 and a*b*c"},
    InlineCase{"unmatched", "**open and *half and lone * star"},
    InlineCase{"code", "Run `zelk --help` or ``a `tick` b``"},
    InlineCase{"codeIsLiteral", "`*not* [x](y) <b>`"},
    InlineCase{"unclosedCode", "a `b and c"},
    InlineCase{"escapes", "\\*not\\* \\_this\\_ \\[x\\] and a \\ b"},
    InlineCase{"link", "See [the site](https://example.com/a?b=1&c=2) now"},
    InlineCase{"linkWithTitle", "[docs](https://example.com \"The docs\")"},
    InlineCase{"linkWithParentheses", "[w](https://en.wikipedia.org/wiki/Foo_(bar))"},
    InlineCase{"linkInAngles", "[x](<a b>)"},
    InlineCase{"linkWithEmphasis", "[**bold** link](https://example.com)"},
    InlineCase{"emptyLink", "[nothing]()"},
    InlineCase{"notALink", "[just brackets] and [a] (b)"},
    InlineCase{"noteLink", "[the plan](zelk-note:Q3%20plan)"},
    InlineCase{"scriptLink", "[a](javascript:alert(1))"},
    InlineCase{"autolink", "<https://example.com/path?q=1>"},
    InlineCase{"mailAutolink", "<sam@example.com>"},
    InlineCase{"textEscaping", "Fish & chips \"quoted\" 3 < 4 > 2"},
    InlineCase{"otherScripts", "Café *ção* — ünïcödé **日本語**"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChatBlocksView, KeepsLineBreaksAndLeavesBlockSyntaxAndHtmlLiteral)
{
    // A plain line break and one after two spaces both become a break, and the two spaces go.
    // Standard Markdown keeps the first as a soft break, so this can't be a case of the comparison
    // above.
    EXPECT_EQ(InlineMarkdown::html(str("one\ntwo  \nthree")), str("one<br />two<br />three"));
    EXPECT_EQ(InlineMarkdown::html(str("- not a list")), str("- not a list"));
    EXPECT_EQ(InlineMarkdown::html(str("<div>raw</div>")), str("&lt;div&gt;raw&lt;/div&gt;"));
    EXPECT_EQ(InlineMarkdown::html(str("<script>alert(1)</script>")), str("&lt;script&gt;alert(1)&lt;/script&gt;"));
    // An entity in the input is not decoded: its ampersand is escaped like any other, so the
    // reader sees the five characters as typed.
    EXPECT_EQ(InlineMarkdown::html(str("&amp;")), str("&amp;amp;"));
    // Runs of spaces stay in the label.
    EXPECT_EQ(plain(InlineMarkdown::labelText(str("a    b"))), str("a    b"));
}

TEST(ChatBlocksView, EmptyTextHasNoBlocks)
{
    ChatBlocksView view(QString(), Theme::ink);
    EXPECT_TRUE(view.blockWidgets().isEmpty());
}

TEST(ChatBlocksView, WikiLinksBecomeNoteLinks)
{
    ChatBlocksView view(str("Use [[Plan|the plan]] and [[Budget]]"), Theme::ink);
    // The one paragraph makes one label; stopping here keeps first() from running on an empty
    // list.
    ASSERT_EQ(view.labels().size(), 1);
    const QString html = view.labels().first()->text();
    EXPECT_TRUE(html.contains(str("<a href=\"zelk-note:Plan\">the plan</a>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(str("<a href=\"zelk-note:Budget\">Budget</a>"))) << html.toStdString();
    EXPECT_EQ(plain(html), str("Use the plan and Budget"));
}

TEST(ChatBlocksView, AClickOnALinkHandsItsAddressOn)
{
    ChatBlocksView view(str("[[Q3 plan]]"), Theme::ink);
    view.resize(400, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(&view, &ChatBlocksView::linkActivated);
    QLabel *label = view.labels().first();
    EXPECT_TRUE(label->text().contains(str("href=\"zelk-note:Q3%20plan\""))) << label->text().toStdString();
    // The link starts the text, so 4 pixels from the left edge at half height lands on its first
    // letter.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(4, label->height() / 2));
    ASSERT_EQ(clicked.size(), 1);
    // The address arrives still percent-encoded, with %20 for the space in the note's name.
    EXPECT_EQ(clicked.first().first().toString(), str("zelk-note:Q3%20plan"));
}

TEST(ChatBlocksView, EachKindOfBlockHasItsWidget)
{
    // The indexes below follow this order: 0 heading, 1 paragraph, 2 bullets, 3 quote, 4
    // "Between.", 5 the numbered item, 6 code.
    const QString text = str("# Heading\n\nA paragraph.\n\n- one\n- two\n\n> quoted *words*\n\nBetween.\n\n10. ten\n\n```\n"
                             "  [[Plan]]  keeps   its spaces and a very long line that goes on and on and on and on and on and on\n"
                             "```");
    ChatBlocksView view(text, Theme::ink);
    view.resize(360, 600);
    view.show();
    ASSERT_EQ(view.blocks().size(), 7);
    const QList<QWidget *> widgets = view.blockWidgets();
    // The code is shown verbatim, never as links, and scrolls sideways instead of wrapping.
    auto *code = widgets[6]->findChild<QLabel *>(str("code"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->textFormat(), Qt::PlainText);
    EXPECT_TRUE(code->text().startsWith(str("  [[Plan]]  keeps   its spaces")));
    auto *scroll = widgets[6]->findChild<QScrollArea *>();
    // One pass of the event loop lets pending layout work finish before the widths are compared.
    QTest::qWait(0);
    EXPECT_GT(code->width(), scroll->viewport()->width());
    // The bar is hidden, yet the label being wider than the viewport shows there is something to
    // scroll.
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Markers: right-aligned in at least 12 points; "10." widens only its own row.
    const QList<QLabel *> markers = widgets[2]->findChildren<QLabel *>(str("marker"));
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markers[0]->text(), str("•"));
    EXPECT_GE(markers[0]->minimumWidth(), 12);
    // Tests the one flag, since the alignment may carry a vertical flag as well.
    EXPECT_TRUE(markers[0]->alignment() & Qt::AlignRight);
    EXPECT_EQ(widgets[5]->findChild<QLabel *>(str("marker"))->text(), str("10."));
    EXPECT_TRUE(widgets[3]->findChild<BlockText *>()->text().contains(str("<em>words</em>")));
}

TEST(ChatBlocksView, AGrowingTextReusesTheBlocksThatStay)
{
    ChatBlocksView view(str("First paragraph.\n\nSecond"), Theme::ink);
    const QList<QWidget *> before = view.blockWidgets();
    view.setText(str("First paragraph.\n\nSecond, longer"));
    // Compares widget pointers, so it holds only if the changed second paragraph was updated in
    // its own widget and not replaced by a new one.
    EXPECT_EQ(view.blockWidgets(), before);
    EXPECT_EQ(plain(view.labels().last()->text()), str("Second, longer"));
    view.setText(str("First paragraph.\n\nSecond, longer\n\n- a list"));
    ASSERT_EQ(view.blockWidgets().size(), 3);
    EXPECT_EQ(view.blockWidgets().first(), before.first());
}

} // namespace
