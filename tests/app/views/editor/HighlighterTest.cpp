// Typing restyles only the paragraphs around the change: after each edit of a table of edits
// the highlighter's result and every block's formats equal those of styling the whole new text
// afresh.
#include "TestSupport.h"

#include "design/MarkdownStyler.h"
#include "views/editor/MarkdownHighlighter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace zelk::test {

namespace {

// Checks restyling after an edit against styling from scratch. A case loads a note twice over,
// makes the table's edit at a found place, types one more letter, and compares the highlighter's
// result with a whole-text pass and the blocks' formats with those of a fresh document. The
// highlighter asks for the caret through a callback, so a test changes its caret variable first
// and then calls `caretMoved`. A last test moves the caret without editing.
struct Edit
{
    const char *name;
    // Where (the first match of `at`, plus `offset`), how much goes and what comes.
    const char *at;
    int offset;
    // Counted from the offset: "[!tip]" with offset 2 and 3 removed loses "tip", and inserting
    // "danger" gives "[!danger]".
    int removed;
    const char *inserted;
};

void PrintTo(const Edit &edit, std::ostream *os) { *os << edit.name; }

class StylerIncremental : public ::testing::TestWithParam<Edit>
{};

// The first line where two descriptions part, with its neighbours; empty when they agree.
std::string firstDifference(const QStringList &ours, const QStringList &theirs)
{
    // `value` gives an empty string past the end, so lists of different lengths can be walked to
    // the longer one, and i + 1 needs no check.
    for (qsizetype i = 0; i < std::max(ours.size(), theirs.size()); ++i)
        if (ours.value(i) != theirs.value(i))
            return QStringLiteral("line %1: ours \"%2\" (then \"%3\"), whole \"%4\" (then \"%5\")")
                .arg(i).arg(ours.value(i), ours.value(i + 1), theirs.value(i), theirs.value(i + 1)).toStdString();
    return {};
}

// Takes one entry per block in document order, empty for a block without formats, so two documents
// can be compared block by block.
std::vector<QList<QTextLayout::FormatRange>> formatsOf(const QTextDocument &document)
{
    std::vector<QList<QTextLayout::FormatRange>> all;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        all.push_back(block.layout()->formats());
    return all;
}

TEST_P(StylerIncremental, EqualsStylingTheWholeText)
{
    const Edit &edit = GetParam();
    const QString note = QString::fromUtf8(fixture(QStringLiteral("vault/Notes/Styled note.md")));
    // The edit falls on the first match, so a second copy mostly follows it and shows whether an
    // effect that runs on, such as an opened fence, is carried far enough.
    const QString text = note + u'\n' + note;
    QTextDocument document;
    qsizetype caret = 0;
    auto *highlighter = new MarkdownHighlighter(&document);
    // The variable is captured by reference, so assigning to it changes what the highlighter reads
    // next.
    highlighter->setCaret([&]() -> std::optional<qsizetype> { return caret; });
    MarkdownHighlighter::load(document, text);

    const qsizetype at = text.indexOf(str(edit.at)) + edit.offset;
    // A text that isn't found gives -1 plus the offset, which is below the offset: with offset 4 a
    // miss gives 3 and stops here.
    ASSERT_GE(at, edit.offset);
    caret = at;
    highlighter->caretMoved();
    QTextCursor cursor(&document);
    cursor.setPosition(int(at));
    // The characters to remove are selected, so the insertion replaces them in one edit; with none
    // removed it is a plain insertion, and with empty text a plain deletion.
    cursor.setPosition(int(at + edit.removed), QTextCursor::KeepAnchor);
    cursor.insertText(str(edit.inserted));
    caret = cursor.position();
    highlighter->caretMoved();
    // A second key right after, as typing goes on.
    cursor.insertText(QStringLiteral("z"));
    // The second edit starts from the result the first one left, so an error in the kept state
    // that the first pass didn't show can surface here.
    caret = cursor.position();
    highlighter->caretMoved();

    const QString now = document.toPlainText();
    // Styling depends on the caret's line, so the whole-text pass is given the line of the final
    // caret.
    const StyleResult whole = MarkdownStyler::decorate(now, MarkdownStyler::lineAt(now, caret), 560);
    EXPECT_EQ(firstDifference(highlighter->result().describe(), whole.describe()), "");
    EXPECT_EQ(highlighter->result().fences, whole.fences);

    QTextDocument fresh;
    // The fresh document reports the same final caret; with another one, the markers shown on the
    // caret's line would differ.
    qsizetype freshCaret = caret;
    auto *reference = new MarkdownHighlighter(&fresh);
    reference->setCaret([&]() -> std::optional<qsizetype> { return freshCaret; });
    MarkdownHighlighter::load(fresh, now);
    reference->restyle();
    // An equal result doesn't prove that it reached the blocks, so the formats laid on them are
    // compared as well.
    EXPECT_TRUE(formatsOf(document) == formatsOf(fresh));
}

// Several edits change what lines far from them mean. Removing one backtick from "```query" leaves
// two, which no longer open a fence, and inserting "```\n" before "A quote" opens one over the
// text after it. Taking one of the two breaks before "## Tasks" joins the heading's line directly
// to the paragraph above.
INSTANTIATE_TEST_SUITE_P(
    Edits, StylerIncremental,
    ::testing::Values(Edit{"LetterInAParagraph", "look over", 4, 0, "y"},
                      Edit{"OpeningBold", "look over", 0, 0, "**"},
                      Edit{"ClosingBold", "look over", 4, 0, "**"},
                      Edit{"NewLineInATable", "| Hosting", 0, 0, "\n"},
                      Edit{"EmptyLineSplitsATable", "| Hosting", 0, 0, "\n\n"},
                      Edit{"JoiningTwoParagraphs", "\n\n## Tasks", 0, 1, ""},
                      Edit{"TypingInAFence", "# not a heading", 2, 0, "really "},
                      Edit{"OpeningAFence", "A quote", 0, 0, "```\n"},
                      Edit{"UnmakingAFence", "```query", 1, 1, ""},
                      Edit{"CalloutKind", "[!tip]", 2, 3, "danger"},
                      Edit{"TaskDone", "- [ ] Book", 3, 1, "x"},
                      Edit{"PastedLines", "---", 0, 0, "# Pasted\n\n- a #tag\n> [!note] n\n"},
                      Edit{"DeletingAcrossSections", "## Tasks", 0, 60, ""},
                      Edit{"AtTheEnd", "```\n# not", 0, 0, "tail #x\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StylerIncrementalCaret, MovingTheCaretRestylesItsParagraphs)
{
    const QString text = str("**a**\n\nplain\n\n**b**");
    QTextDocument document;
    qsizetype caret = 0;
    auto *highlighter = new MarkdownHighlighter(&document);
    highlighter->setCaret([&]() -> std::optional<qsizetype> { return caret; });
    MarkdownHighlighter::load(document, text);
    // The text is 19 characters and its last paragraph starts at 14, so 18 is inside "**b**".
    caret = text.size() - 1;
    highlighter->caretMoved();
    // The paragraph left behind hides its markers and the one entered shows them; "plain" and the
    // empty lines between look the same and must not count.
    EXPECT_EQ(highlighter->changedBlocks(), 2);
    EXPECT_EQ(firstDifference(highlighter->result().describe(),
                              MarkdownStyler::decorate(text, MarkdownStyler::lineAt(text, caret), 560).describe()),
              "");
}

} // namespace

} // namespace zelk::test
