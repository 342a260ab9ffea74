// Long notes in the note editor: shown at once and laid out only as far as they are seen, typed
// into at either end while the rest is still being styled (or, past what can be styled as it is
// written, unstyled with a line that says so), saved with every byte outside the edits as the
// file had it, and saved when the screen goes right after typing.
#include "NoteEditorFixture.h"

#include "views/editor/LazyTextLayout.h"
#include "views/editor/MarkdownHighlighter.h"
#include "views/editor/NoteDetailsPanel.h"
#include "views/editor/VaultImages.h"
#include "design/DiagramSnapshot.h"

#include "design/Catalog.h"

#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>

namespace zelk::test {
namespace {

class BigNote : public NoteEditor
{
protected:
    // Lines of Markdown, some ending in CR LF, some holding a no-break space, past `size` bytes.
    static QByteArray body(qsizetype size)
    {
        QByteArray bytes;
        bytes.reserve(size + 64);
        for (int line = 0; bytes.size() < size; ++line) {
            bytes += line % 11 ? "alpha beta **gamma** [[delta]] #tag" : "alpha\xc2\xa0" "beta gamma";
            bytes += line % 7 ? "\n" : "\r\n";
            if (line % 50 == 49)
                bytes += "\n";
        }
        return bytes;
    }
    LazyTextLayout *layout() const { return qobject_cast<LazyTextLayout *>(view->editor()->document()->documentLayout()); }
    void caretTo(QTextCursor::MoveOperation where)
    {
        view->editor()->setFocus();
        QTextCursor cursor = view->editor()->textCursor();
        cursor.movePosition(where);
        view->editor()->setTextCursor(cursor);
    }
    bool noticeShown() { return !view->findChild<QLabel *>(QStringLiteral("unstyledNotice"))->isHidden(); }
};

TEST_F(BigNote, PastWhatCanBeStyledItOpensPlainTakesTypingAtBothEndsAndKeepsEveryOtherByte)
{
    const QByteArray rest = body(MarkdownHighlighter::styledLength * 6 / 5);
    write(QStringLiteral("Big.md"), "# Big\n\n" + rest);
    open(QStringLiteral("Big.md"));
    ASSERT_TRUE(view->isLoaded());
    EXPECT_TRUE(view->editor()->isUnstyled());
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(label(QStringLiteral("unstyledNotice")), QStringLiteral("This note is too long to style as you write: it shows as plain text."));
    EXPECT_FALSE(view->editor()->isReadOnly());
    ASSERT_NE(layout(), nullptr);
    const int blocks = view->editor()->document()->blockCount();
    ASSERT_GT(blocks, 100000);
    // Only what is in view, not the note, was laid out.
    EXPECT_LT(layout()->laidOutBlocks(), 200);

    caretTo(QTextCursor::Start);
    QTest::keyClicks(view->editor(), QStringLiteral("Start "));
    caretTo(QTextCursor::End);
    view->editor()->ensureCursorVisible();
    QTest::keyClicks(view->editor(), QStringLiteral(" end"));
    idle();
    // At the end, what is shown is the end.
    const QRect caret = view->editor()->cursorRect();
    EXPECT_TRUE(view->editor()->viewport()->rect().contains(caret.center()));
    EXPECT_LT(layout()->laidOutBlocks(), 400);
    EXPECT_TRUE(view->text().startsWith(QStringLiteral("Start alpha")));
    EXPECT_TRUE(view->text().endsWith(QStringLiteral(" end")));

    pass(NoteEditorView::saveDelayMs);
    EXPECT_TRUE(view->isSaved());
    EXPECT_TRUE(holds(QStringLiteral("Big.md"), "# Big\n\nStart " + rest + " end"));
}

TEST_F(BigNote, TheWordCountAndOutlineFollowEditsAtBothEndsAndAcrossLines)
{
    // Headings among the lines, one with a no-break space after its marks.
    QByteArray rest;
    const QByteArray lines = body(MarkdownHighlighter::styledLength * 6 / 5);
    qsizetype at = 0;
    for (int part = 0; at < lines.size(); ++part) {
        const qsizetype next = std::min<qsizetype>(lines.size(), lines.indexOf('\n', at + 400000) + 1);
        rest += part == 3 ? "###\xc2\xa0" "Spaced\n" : "## Part " + QByteArray::number(part) + "\n";
        rest += lines.mid(at, (next > 0 ? next : lines.size()) - at);
        at = next > 0 ? next : lines.size();
    }
    write(QStringLiteral("Tally.md"), "# Tally\n\n" + rest);
    open(QStringLiteral("Tally.md"));
    ASSERT_TRUE(view->isLoaded());
    ASSERT_TRUE(view->editor()->isUnstyled());
    auto *outline = qobject_cast<QStringListModel *>(view->findChild<QListView *>(QStringLiteral("outlineRows"))->model());
    ASSERT_NE(outline, nullptr);
    auto agrees = [&](const char *after) {
        // The outline follows typing at most once a wait.
        QTest::qWait(200);
        idle();
        const QString text = view->text();
        EXPECT_EQ(label(QStringLiteral("wordCount")), Catalog::tr("%n words", nullptr, int(NoteEditorView::wordCount(text)))) << after;
        EXPECT_EQ(outline->stringList(), NoteDetailsPanel::headings(text)) << after;
    };
    agrees("opening");
    EXPECT_TRUE(outline->stringList().contains(QStringLiteral("### Spaced")));

    // At the start: a word joined to the next, a line split, a heading made and unmade.
    caretTo(QTextCursor::Start);
    QTest::keyClicks(view->editor(), QStringLiteral("x"));
    agrees("a letter joined to the first word");
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QTest::keyClicks(view->editor(), QStringLiteral("## New top"));
    QTest::keyClick(view->editor(), Qt::Key_Return);
    agrees("a heading typed at the start");
    QTest::keyClick(view->editor(), Qt::Key_Backspace);
    agrees("the heading's line joined to the next");
    caretTo(QTextCursor::Start);
    QTextCursor cursor = view->editor()->textCursor();
    cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 3);
    cursor.removeSelectedText();
    agrees("lines taken away at the start");

    // At the end: a heading typed after the last line, then a selection over lines removed.
    caretTo(QTextCursor::End);
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QTest::keyClicks(view->editor(), QStringLiteral("## Last one"));
    agrees("a heading typed at the end");
    cursor = view->editor()->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::Up, QTextCursor::KeepAnchor, 4);
    cursor.insertText(QStringLiteral("two words"));
    agrees("lines at the end replaced");
    view->editor()->undo();
    agrees("the replacement undone");
    EXPECT_EQ(outline->stringList().last(), QStringLiteral("## Last one"));
}

// An edit, then whether the text is back at the saved one: only the edited stretch is compared,
// widened to whole characters, up to canonical equivalence.
struct BackCase
{
    const char *name;
    const char16_t *around; // in the middle of a long text
    int at;                 // from the start of `around`
    int removed;
    const char16_t *inserted;
    bool saved;
};

class BigNoteBack : public BigNote, public ::testing::WithParamInterface<BackCase>
{
};

TEST_P(BigNoteBack, IsSavedOnlyWhereTheEditLeftTheSameText)
{
    const BackCase &row = GetParam();
    const QByteArray half = body(MarkdownHighlighter::slicedLength);
    write(QStringLiteral("Back.md"), "# Back\n\n" + half + QString::fromUtf16(row.around).toUtf8() + "\n" + half);
    open(QStringLiteral("Back.md"));
    ASSERT_TRUE(view->isSaved());
    const qsizetype start = view->text().indexOf(QString::fromUtf16(row.around));
    ASSERT_GE(start, 0);
    QTextCursor cursor(view->editor()->document());
    // Away first, then the edit: the text compared is not the one the first edit left.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("!"));
    cursor.deletePreviousChar();
    cursor.setPosition(int(start + row.at));
    cursor.setPosition(int(start + row.at + row.removed), QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromUtf16(row.inserted));
    idle();
    EXPECT_EQ(view->isSaved(), row.saved) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, BigNoteBack, ::testing::Values(
    BackCase{"the same letter typed over", u"plain words", 2, 1, u"a", true},
    BackCase{"another letter", u"plain words", 2, 1, u"e", false},
    BackCase{"a composed letter for its decomposed form", u"caf\u00e9 au lait", 3, 1, u"e\u0301", true},
    BackCase{"only the mark typed after an unchanged letter", u"cafe\u0301 au lait", 4, 1, u"\u0301", true},
    BackCase{"the mark taken from an unchanged letter", u"cafe\u0301 au lait", 4, 1, u"", false},
    BackCase{"marks in the other canonical order", u"a\u0323\u0301 b", 1, 2, u"\u0301\u0323", true},
    BackCase{"a mark before an unchanged mark", u"xa\u0301 b", 2, 0, u"\u0323", false}),
    [](const ::testing::TestParamInfo<BackCase> &info) { return std::to_string(info.index); });

TEST_F(BigNote, ALongStyledNoteTakesTypingWhileItIsStyledAndLeavingSavesIt)
{
    const QByteArray rest = body(MarkdownHighlighter::slicedLength * 3);
    write(QStringLiteral("Long.md"), "# Long\n\n" + rest);
    openVault();
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    view = new NoteEditorView(model.get(), QStringLiteral("Long.md"), window.get());
    view->setGeometry(0, 0, 1280, 800);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->isLoaded(); }, 60000));
    // Shown and taking keys with parts still to style.
    EXPECT_TRUE(view->editor()->isStyling());
    EXPECT_FALSE(view->editor()->isUnstyled());
    EXPECT_FALSE(noticeShown());
    caretTo(QTextCursor::Start);
    QTest::keyClicks(view->editor(), QStringLiteral("Typed "));
    EXPECT_TRUE(view->text().startsWith(QStringLiteral("Typed alpha")));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view->editor()->isStyling(); }, 60000));
    // The top is styled: the markup around "gamma" is out of sight.
    EXPECT_FALSE(view->editor()->highlighter()->result().runs.empty());

    caretTo(QTextCursor::End);
    QTest::keyClicks(view->editor(), QStringLiteral("Last"));
    // Gone before the save was due: the leaving save writes it.
    closeView();
    EXPECT_TRUE(holds(QStringLiteral("Long.md"), "# Long\n\nTyped " + rest + "Last"));
}

// Scrolled by any amount, down or up, the text under the title starts with a whole line.
TEST_F(BigNote, AtTheEndOnlyTheBlocksInViewAreLaidOutThoughPicturesStandAbove)
{
    QFile photo(fixturePath(QStringLiteral("vault/Assets/photo.webp")));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    write(QStringLiteral("Assets/photo.webp"), photo.readAll());
    VaultImages::clearCache();
    DiagramSnapshot::setVault(Vault(folder.path()));
    QByteArray bytes;
    for (int line = 0; line < 6000; ++line)
        bytes += line % 5 ? "a line of the note\n" : "![[photo.webp]]\n";
    write(QStringLiteral("Pictures.md"), bytes);
    open(QStringLiteral("Pictures.md"));
    ASSERT_FALSE(view->editor()->isUnstyled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view->editor()->highlighter()->isStyling(); }));
    ASSERT_GT(view->editor()->highlighter()->result().images.size(), 1000u);
    QScrollBar *bar = view->editor()->verticalScrollBar();
    bar->setValue(bar->maximum());
    view->editor()->viewport()->repaint();
    // The pictures above are not what is shown: their blocks are not laid out to paint.
    EXPECT_LT(layout()->laidOutBlocks(), 600);
    DiagramSnapshot::setVault(std::nullopt);
    VaultImages::clearCache();
}

TEST_F(BigNote, TheTopLineIsNeverCutWhereverItIsScrolled)
{
    QByteArray bytes;
    for (int line = 0; line < 3000; ++line)
        bytes += line % 9 ? "a line of the note\n" : "a longer line that wraps onto more lines once the text column is narrow enough to hold it\n";
    write(QStringLiteral("Lines.md"), bytes);
    open(QStringLiteral("Lines.md"));
    QScrollBar *bar = view->editor()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 4000);
    const auto topCut = [this] {
        const QTextCursor first = view->editor()->cursorForPosition(QPoint(4, 1));
        return view->editor()->cursorRect(first).top();
    };
    int before = 0;
    for (const int to : {1007, 1013, 2990, 2950, 3333, 40, 7}) {
        bar->setValue(to);
        QCoreApplication::processEvents();
        EXPECT_EQ(topCut(), 0) << "scrolled to " << to << ", now at " << bar->value();
        // It moved in the direction asked, by less than a line.
        if (to > before)
            EXPECT_GE(bar->value(), to);
        else
            EXPECT_LE(bar->value(), to);
        EXPECT_LT(std::abs(bar->value() - to), 40);
        before = bar->value();
    }
}

// The editor shows a CR LF pair as one line break and a no-break space as a space: an edit
// writes those of the file back as they were, its own text where it typed.
TEST_F(BigNote, AnEditKeepsTheFilesLineEndingsAndSpacesOutsideIt)
{
    write(QStringLiteral("Crlf.md"), "one\r\ntwo\r\na\xc2\xa0" "b\r\n\r\nend\r\n");
    open(QStringLiteral("Crlf.md"));
    view->editor()->setFocus();
    QTextCursor cursor(view->editor()->document());
    cursor.setPosition(7);
    view->editor()->setTextCursor(cursor);
    QTest::keyClicks(view->editor(), QStringLiteral("X"));
    ASSERT_EQ(view->text(), QStringLiteral("one\ntwoX\na b\n\nend\n"));
    pass(NoteEditorView::saveDelayMs);
    EXPECT_TRUE(holds(QStringLiteral("Crlf.md"), "one\r\ntwoX\r\na\xc2\xa0" "b\r\n\r\nend\r\n"));

    // A line break typed, and one taken away, on the same text after its save.
    cursor = view->editor()->textCursor();
    QTest::keyClick(view->editor(), Qt::Key_Return);
    cursor.setPosition(3);
    view->editor()->setTextCursor(cursor);
    QTest::keyClick(view->editor(), Qt::Key_Delete);
    ASSERT_EQ(view->text(), QStringLiteral("onetwoX\n\na b\n\nend\n"));
    pass(NoteEditorView::saveDelayMs);
    EXPECT_TRUE(holds(QStringLiteral("Crlf.md"), "onetwoX\r\n\r\na\xc2\xa0" "b\r\n\r\nend\r\n"));
}

// Past `filledLength` a note shows its first lines while the rest goes in. A key typed meanwhile
// lands where it was typed; the autosave waits for the whole text, which it writes with every
// byte outside the edit as the file had it; undo never takes away text that went in.
TEST_F(BigNote, AVeryLongNoteTakesTypingWhileTheRestGoesInAndSavesItWithEveryOtherByte)
{
    const QByteArray rest = body(NoteEditorView::filledLength * 9 / 8);
    write(QStringLiteral("Huge.md"), "# Huge\n\n" + rest);
    open(QStringLiteral("Huge.md"));
    ASSERT_TRUE(view->isLoaded());
    ASSERT_TRUE(view->editor()->isFilling());
    EXPECT_TRUE(view->editor()->isUnstyled());
    EXPECT_FALSE(view->editor()->isReadOnly());
    const int blocksShown = view->editor()->document()->blockCount();

    caretTo(QTextCursor::Start);
    QTest::keyClicks(view->editor(), QStringLiteral("Early "));
    // Due while the rest still goes in: nothing is written of a text not all in.
    pass(NoteEditorView::saveDelayMs);
    ASSERT_TRUE(view->editor()->isFilling());
    EXPECT_FALSE(view->isSaved());
    EXPECT_TRUE(holds(QStringLiteral("Huge.md"), "# Huge\n\n" + rest));
    EXPECT_EQ(view->editor()->textCursor().position(), 6);

    ASSERT_TRUE(QTest::qWaitFor([this] { return !view->editor()->isFilling(); }, 120000));
    EXPECT_GT(view->editor()->document()->blockCount(), blocksShown);
    EXPECT_EQ(view->editor()->textCursor().position(), 6);
    const QString whole = view->text();
    EXPECT_TRUE(whole.startsWith(QStringLiteral("Early alpha")));
    EXPECT_EQ(whole, view->editor()->toPlainText());
    EXPECT_EQ(label(QStringLiteral("wordCount")), Catalog::tr("%n words", nullptr, int(NoteEditorView::wordCount(whole))));
    pass(NoteEditorView::pollMs);
    EXPECT_TRUE(view->isSaved());
    EXPECT_TRUE(holds(QStringLiteral("Huge.md"), "# Huge\n\nEarly " + rest));

    caretTo(QTextCursor::End);
    QTest::keyClicks(view->editor(), QStringLiteral("Z"));
    view->editor()->undo();
    view->editor()->undo();
    EXPECT_EQ(view->text(), whole);
}

TEST_F(BigNote, LeavingAVeryLongNoteRightAfterTypingWhileItGoesInKeepsEveryByte)
{
    const QByteArray rest = body(NoteEditorView::filledLength * 9 / 8);
    write(QStringLiteral("Gone.md"), "# Gone\n\n" + rest);
    open(QStringLiteral("Gone.md"));
    ASSERT_TRUE(view->editor()->isFilling());
    // In the first lines, and at the end of what went in so far.
    QTextCursor cursor(view->editor()->document());
    cursor.setPosition(5);
    view->editor()->setTextCursor(cursor);
    view->editor()->setFocus();
    QTest::keyClicks(view->editor(), QStringLiteral("Mid"));
    caretTo(QTextCursor::End);
    QTest::keyClicks(view->editor(), QStringLiteral("Here"));
    const qsizetype typedAt = view->text().size() - 4;
    // More arrives after the letters; the caret stays after them.
    const int blocks = view->editor()->document()->blockCount();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->editor()->document()->blockCount() > blocks; }));
    QTest::keyClicks(view->editor(), QStringLiteral("!"));
    ASSERT_TRUE(view->editor()->isFilling());
    EXPECT_EQ(view->text().mid(typedAt, 5), QStringLiteral("Here!"));
    closeView();
    // The raw offset of the second edit: the characters shown before it, each CR LF pair of the
    // file one of them.
    QByteArray expected = "# Gone\n\n" + rest;
    expected.insert(8 + 5, "Mid");
    qsizetype shown = 0;
    qsizetype at = 8;
    while (shown < typedAt)
        at += expected.mid(at, 2) == "\r\n" || (uchar(expected[at]) == 0xc2 && uchar(expected[at + 1]) == 0xa0) ? 2 : 1, ++shown;
    expected.insert(at, "Here!");
    EXPECT_TRUE(holds(QStringLiteral("Gone.md"), expected));
}

// A heading near the end of a very long note reaches the outline once it went in, and the
// outline's jump finds it there.
TEST_F(BigNote, AVeryLongNotesLineNearTheEndIsFoundOnceItIsIn)
{
    QByteArray bytes = body(NoteEditorView::filledLength * 9 / 8);
    bytes.insert(bytes.indexOf('\n', bytes.size() - 5000) + 1, "## Needle\n");
    write(QStringLiteral("Find.md"), bytes);
    open(QStringLiteral("Find.md"));
    ASSERT_TRUE(view->editor()->isFilling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view->editor()->isFilling(); }, 120000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->details()->outline().contains(QStringLiteral("## Needle")); }));
    view->jumpTo(QStringLiteral("## Needle"));
    const QTextCursor caret = view->editor()->textCursor();
    EXPECT_EQ(caret.block().text(), QStringLiteral("## Needle"));
    EXPECT_EQ(caret.positionInBlock(), 0);
    EXPECT_TRUE(view->editor()->viewport()->rect().contains(view->editor()->cursorRect().center()));
}

// After an edit the lazy layout's blocks stand one below the other, as their heights sum up.
struct ReflowCase
{
    const char *name;
    int at;          // the block the edit starts in; -1 the end
    int removed;     // characters from there
    const char *added;
};

class LazyLayoutEdit : public ::testing::TestWithParam<ReflowCase>
{
};

TEST_P(LazyLayoutEdit, EachBlockStartsWhereTheOneBeforeEnds)
{
    const ReflowCase &row = GetParam();
    QString text;
    for (int line = 0; line < 3000; ++line)
        text += line % 7 ? QStringLiteral("a line\n") : QStringLiteral("a longer line that wraps once the page is narrow, and goes on a while\n");
    QTextDocument edited;
    edited.setPageSize(QSizeF(300, -1));
    edited.setDocumentLayout(new LazyTextLayout(&edited));
    edited.setPlainText(text);
    // Laid out here and there first: their heights are no longer estimates.
    for (const int number : {0, 5, 900, 2047, 2999})
        edited.documentLayout()->blockBoundingRect(edited.findBlockByNumber(number));
    QTextCursor cursor(&edited);
    if (row.at < 0)
        cursor.movePosition(QTextCursor::End);
    else
        cursor.setPosition(edited.findBlockByNumber(row.at).position());
    cursor.setPosition(cursor.position() + row.removed, QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromUtf8(row.added));

    // Every block laid out, from the top: each height is then the block's own, and each block
    // must start where the one before it ends; a sum kept wrong from before the edit shows in
    // every top below it.
    int wrong = 0;
    qreal bottom = edited.documentMargin();
    for (QTextBlock block = edited.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = edited.documentLayout()->blockBoundingRect(block);
        if (rect.top() != bottom && wrong++ < 3)
            ADD_FAILURE() << row.name << ", block " << block.blockNumber() << " at " << rect.top() << ", not " << bottom;
        bottom = rect.bottom();
    }
    EXPECT_EQ(wrong, 0) << row.name;
    EXPECT_EQ(edited.documentLayout()->documentSize().height(), bottom + edited.documentMargin()) << row.name;
    EXPECT_EQ(edited.toPlainText().size(), text.size() - row.removed + qsizetype(std::strlen(row.added))) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LazyLayoutEdit, ::testing::Values(
    ReflowCase{"lines added at the end", -1, 0, "one\ntwo\na longer line that wraps once the page is narrow, and goes on\nend"},
    ReflowCase{"lines added at the start", 0, 0, "one\ntwo\nthree\n"},
    ReflowCase{"lines added in the middle", 1500, 0, "one\ntwo\nthree\nfour\nfive\n"},
    ReflowCase{"lines taken away in the middle", 1024, 200, ""},
    ReflowCase{"lines taken away near the end", 2990, 30, "x"}),
    [](const ::testing::TestParamInfo<ReflowCase> &info) { return std::to_string(info.index); });

} // namespace
} // namespace zelk::test
