// The format bar's buttons clicked over a real rich text view: wrapping, line prefixes, the
// insert buttons that open a completion, and the Write/Markdown switch, which changes only
// how the same text is shown.
#include "EditorFixture.h"
#include "TestSupport.h"

#include "views/editor/FormatBar.h"
#include "views/editor/MarkdownHighlighter.h"

#include <QButtonGroup>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelk::test {

namespace {

// Puts a format bar above the fixture's editor in the same window and clicks its buttons by object
// name, then reads the text, caret and focus back from the editor. Bar and editor are given the
// same controller, and the Write/Markdown switch reaches the editor through a signal connected
// here. The base class has already shown and focused the window when the bar is added, so the
// constructor has only to fit the bar in.
class BarFixture : public EditorFixture
{
public:
    BarFixture() : bar(new FormatBar(controller.get(), window.get()))
    {
        bar->setGeometry(0, 0, 720, 44);
        // The editor moves down by the bar's 44 pixels and keeps the other 436 of 480; left in
        // place, the two would overlap.
        editor->setGeometry(0, 44, 720, 436);
        // A child added to a window that is already visible stays hidden until it is shown.
        bar->show();
        // Without this connection the Markdown button would change the bar's state and leave the
        // editor as it was.
        QObject::connect(bar, &FormatBar::showsMarkdownChanged, editor, &RichEditor::setShowsMarkdown);
    }
    void clickButton(const char *name)
    {
        auto *button = bar->findChild<QToolButton *>(QString::fromLatin1(name));
        // A failure leaves this helper and not the calling test, so the button's name is printed
        // to tell which click was lost.
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void select(int from, int to)
    {
        QTextCursor cursor = editor->textCursor();
        // The first call sets the anchor and the second moves the caret alone, so the selection
        // ends with the caret at `to`.
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }

    FormatBar *bar;
};

TEST(FormatBarButtons, BoldWrapsTheSelectionOrPutsTheCaretBetweenTheMarkers)
{
    BarFixture f;
    f.load(QStringLiteral("make it bold"));
    f.select(8, 12);
    f.clickButton("bold");
    EXPECT_EQ(f.text(), QStringLiteral("make it **bold**"));
    // The caret lands after the closing marker with nothing selected. The next click therefore
    // inserts a bare pair at 16 and puts the caret between its halves, at 18.
    EXPECT_EQ(f.caret(), 16);
    f.clickButton("bold");
    EXPECT_EQ(f.text(), QStringLiteral("make it **bold******"));
    EXPECT_EQ(f.caret(), 18);
    EXPECT_TRUE(f.editor->hasFocus());
    // One undo removes the second click's four asterisks and keeps the first click's wrapping.
    f.editor->undo();
    EXPECT_EQ(f.text(), QStringLiteral("make it **bold**"));
}

struct Prefixed
{
    const char *name;
    const char *button;
    const char *before;
    const char *after;
};

void PrintTo(const Prefixed &row, std::ostream *os) { *os << row.name; }

class FormatBarPrefixes : public ::testing::TestWithParam<Prefixed>
{};

TEST_P(FormatBarPrefixes, ReplaceTheLinesBlockPrefix)
{
    BarFixture f;
    // "above\n" is six characters, so 8 lies inside the middle line, away from its start. The
    // neighbours show that the change stays on the caret's line.
    f.load(QStringLiteral("above\n") + str(GetParam().before) + QStringLiteral("\nbelow"), 8);
    f.clickButton(GetParam().button);
    EXPECT_EQ(f.text(), QStringLiteral("above\n") + str(GetParam().after) + QStringLiteral("\nbelow"));
}

// The old prefix is replaced whole, not added to: "12. " goes with both its digits, and "- [X] "
// comes back as an open task.
const Prefixed prefixRows[] = {
    {"h2_over_h1", "h2", "# Title", "## Title"},
    {"h1_over_plain", "h1", "Title", "# Title"},
    {"list_over_task", "list", "- [ ] item", "- item"},
    {"task_over_numbered", "task", "12. item", "- [ ] item"},
    {"list_over_quote", "list", "> said", "- said"},
    {"task_over_done_capital", "task", "- [X] done", "- [ ] done"},
};
INSTANTIATE_TEST_SUITE_P(Lines, FormatBarPrefixes, ::testing::ValuesIn(prefixRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FormatBarButtons, LinkAndTagInsertTheirTriggerAndOpenTheCompletion)
{
    BarFixture f;
    f.controller->setNoteTitles({QStringLiteral("Plan")});
    f.load(QStringLiteral("see "));
    f.clickButton("link");
    EXPECT_EQ(f.text(), QStringLiteral("see @"));
    ASSERT_TRUE(f.controller->completion());
    EXPECT_EQ(f.controller->completion()->kind, EditorController::Kind::note);
    EXPECT_TRUE(f.editor->hasFocus());
    f.press(Qt::Key_Escape);
    // Escape leaves the "@" in the text; the space lets the tag's trigger start a word of its own.
    f.type(QStringLiteral(" "));
    f.clickButton("tag");
    ASSERT_TRUE(f.controller->completion());
    EXPECT_EQ(f.controller->completion()->kind, EditorController::Kind::tag);
}

TEST(FormatBarSwitch, MarkdownShowsTheSourceAndWriteLeavesTheTextUnchanged)
{
    BarFixture f;
    const QString text = QStringLiteral("# Title\n**bold** and [[Plan]]");
    f.load(text);
    QSignalSpy switched(f.bar, &FormatBar::showsMarkdownChanged);
    auto *write = f.bar->findChild<QToolButton *>(QStringLiteral("write"));
    auto *markdown = f.bar->findChild<QToolButton *>(QStringLiteral("markdown"));
    ASSERT_TRUE(write && markdown);
    EXPECT_TRUE(write->isChecked());
    // Write is already on, so clicking it must not signal a switch.
    f.clickButton("write");
    EXPECT_EQ(switched.size(), 0);
    f.clickButton("markdown");
    EXPECT_TRUE(markdown->isChecked());
    EXPECT_FALSE(write->isChecked());
    EXPECT_TRUE(f.editor->showsMarkdown());
    // As plain source the text has no styled runs, although the heading, bold and link would
    // otherwise give some.
    EXPECT_TRUE(f.editor->highlighter()->result().runs.empty());
    f.clickButton("write");
    EXPECT_FALSE(f.editor->showsMarkdown());
    EXPECT_FALSE(f.editor->highlighter()->result().runs.empty());
    EXPECT_EQ(f.text(), text);
    // Stops on a wrong count, since the lines below index both signals.
    ASSERT_EQ(switched.size(), 2);
    EXPECT_TRUE(switched[0][0].toBool());
    EXPECT_FALSE(switched[1][0].toBool());
}

} // namespace

} // namespace zelk::test
