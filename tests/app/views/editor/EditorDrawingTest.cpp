// The drawing behind the text, probed in grabs of a real text view styled by the highlighter:
// badges, pictures and task boxes; and restyling, which never touches the text or its undo
// stack and lays out again only the blocks whose look changed.
#include "TestSupport.h"

#include "StyledEditHost.h"
#include "design/DiagramSnapshot.h"
#include "design/Theme.h"
#include "views/editor/EditorDrawing.h"
#include "views/editor/VaultImages.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace zelk::test {

namespace {

// Shows a styled text view and checks what was drawn and laid out, by comparing pixels of a grab
// with theme colours or by asking the text layout for positions. A test calls `show` before it
// grabs or measures, since both need an exposed, laid-out view. The tests on restyling compare
// text, undo steps and changed-block counts instead. GoogleTest builds a new fixture for each
// test, so `host` carries no text or styling from one to the next.
class EditorDrawingProbe : public ::testing::Test
{
protected:
    void show(const QString &text, QSize size = QSize(640, 480))
    {
        // The size is set before the text, so the text is first laid out at the width the test
        // asked for.
        host.resize(size);
        host.load(text);
        host.show();
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Handles events still queued after exposure, so that a grab doesn't catch the view half
        // laid out.
        QCoreApplication::processEvents();
    }
    // A fixed format with full alpha lets a pixel be compared directly with QColor::rgb(), which
    // is opaque too.
    QImage grab() { return host.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The top-left corner of a character in viewport coordinates.
    QPointF corner(qsizetype index)
    {
        const QTextBlock block = host.document()->findBlock(int(index));
        // A block's layout counts from the block's own start, so the document index is made
        // relative before it is used.
        const QTextLine line = block.layout()->lineForTextPosition(int(index - block.position()));
        // No scroll offset is taken off, so the result fits the viewport while the view stands at
        // its top left.
        return block.layout()->position() + QPointF(line.cursorToX(int(index - block.position())), line.y());
    }

    // Rows holding at least three pixels of exactly `color`, grouped into runs of rows.
    static std::vector<QRect> bands(const QImage &image, const QColor &color)
    {
        std::vector<QRect> found;
        const QRgb wanted = color.rgb();
        for (int y = 0; y < image.height(); ++y) {
            // Both bounds start outside the image, so the first matching pixel sets them together.
            int count = 0, left = image.width(), right = -1;
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == wanted) {
                    ++count;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            // One or two matching pixels are taken as chance, as smoothed glyph edges can hit the
            // colour. Such a row also ends the run above it.
            if (count < 3)
                continue;
            // QRect's bottom is its last row, so a run ending at row 41 takes in row 42, while row
            // 43 would start a new one. Uniting also widens the run, so two badges side by side
            // come out as one band.
            if (!found.empty() && found.back().bottom() == y - 1)
                found.back() = found.back().united(QRect(left, y, right - left + 1, 1));
            else
                found.push_back(QRect(left, y, right - left + 1, 1));
        }
        return found;
    }

    StyledEditHost host;
};

TEST_F(EditorDrawingProbe, WrappedBadgeIsTwoRoundedRectangles)
{
    // At 300 pixels the title can't fit on one line, which forces the badge to break.
    show(QStringLiteral("Words first [[a rather long note title that has to wrap]] after"), QSize(300, 300));
    const QImage image = grab();
    const QColor fill = Theme::accentSoft().color();
    const std::vector<QRect> found = bands(image, fill);
    // Two bands mean that rows without the fill lie between the lines; a single block drawn over
    // both would give one.
    ASSERT_EQ(found.size(), 2u);
    for (const QRect &band : found) {
        // Rounded: the corner stays clear while the edge beside it is filled.
        EXPECT_NE(image.pixelColor(band.topLeft()), fill);
        EXPECT_NE(image.pixelColor(band.bottomRight()), fill);
        EXPECT_EQ(image.pixelColor(band.left(), band.center().y()), fill);
    }
}

TEST_F(EditorDrawingProbe, BadgeOnAHeadingIsAtMost21High)
{
    show(QStringLiteral("# A heading with #tag"));
    const std::vector<QRect> found = bands(grab(), Theme::accentSoft().color());
    ASSERT_EQ(found.size(), 1u);
    // The upper bound keeps the badge from growing with the heading's line, and the lower one
    // rules out a sliver that would pass it.
    EXPECT_LE(found[0].height(), 21);
    EXPECT_GE(found[0].height(), 14);
}

TEST_F(EditorDrawingProbe, WidePictureTakesTheTextWidth)
{
    TempFolder folder;
    copyFolder(fixturePath(QStringLiteral("vault")), folder.path());
    // The cache is reached through static calls and outlives a test, so pictures from an earlier
    // vault are dropped before this one is set.
    VaultImages::clearCache();
    DiagramSnapshot::setVault(Vault(folder.path()));
    show(QStringLiteral("Above\n![[photo.webp]]\nBelow"));
    const StyleResult &result = host.highlighter->result();
    ASSERT_EQ(result.images.size(), 1u);
    // "Above\n" is six characters, so the embed starts at index 6.
    const std::optional<QRectF> rect = zelk::EditorDrawing::imageRect(*host.document(), result, 6);
    ASSERT_TRUE(rect);
    // The document's width includes a margin on both sides; what remains is the room a line of
    // text has.
    const qreal text = host.document()->textWidth() - 2 * host.document()->documentMargin();
    EXPECT_DOUBLE_EQ(rect->width(), text);
    // The picture is four times as wide as high, so at a width of 600 it would be 150 high.
    EXPECT_DOUBLE_EQ(rect->height(), text / 4);
    const QImage image = grab();
    const QColor panel = Theme::panel.color();
    // Probing two pixels inside and outside the edges leaves room for rounding of the fractional
    // rectangle.
    const int middle = int(rect->center().y());
    EXPECT_NE(image.pixelColor(int(rect->left()) + 2, middle), panel);
    EXPECT_NE(image.pixelColor(int(rect->right()) - 2, middle), panel);
    EXPECT_EQ(image.pixelColor(int(rect->right()) + 2, middle), panel);
    // The embed's line is the room: the picture's height and 14 more (to the pixel the font
    // sizes allow).
    const QTextBlock embed = host.document()->findBlock(6);
    const qreal room = embed.layout()->lineAt(0).height();
    EXPECT_NEAR(room, rect->height() + 14, 2.5);
    // The embed's source stays in the text but takes no width, so the line holds nothing visible
    // beside the picture.
    EXPECT_LT(embed.layout()->lineAt(0).naturalTextWidth(), 1);
    // "Below" starts under the picture's room.
    EXPECT_GT(corner(host.toPlainText().indexOf(QStringLiteral("Below"))).y(), rect->bottom());
    // The vault is set through a static call as well; it is taken back so that later tests don't
    // look for pictures in this folder.
    DiagramSnapshot::setVault(std::nullopt);
    VaultImages::clearCache();
}

TEST_F(EditorDrawingProbe, DoneBoxIsAccentWithWhiteTickOpenBoxAnOutline)
{
    show(QStringLiteral("- [x] done\n- [ ] open"));
    const QImage image = grab();
    const QPointF done = corner(0);
    // The box is worked out from the line's first character, so the probes follow the text if the
    // margins change.
    const QRectF doneBox(done.x() + 0.75, done.y() + 3.75, 14.5, 14.5);
    EXPECT_EQ(image.pixelColor(int(doneBox.left()) + 4, int(doneBox.top()) + 3), Theme::accent());
    const QColor tick = image.pixelColor(int(doneBox.left() + 6.2), int(doneBox.center().y() + 3));
    // Smoothing can blend the thin tick with the accent around it, so near white is enough and an
    // exact match isn't asked for.
    EXPECT_GT(tick.red(), 200);
    EXPECT_GT(tick.green(), 200);
    EXPECT_GT(tick.blue(), 200);

    // "- [x] done" and its line break take 11 characters, so the second task starts at 11.
    const QPointF open = corner(11);
    const QRectF openBox(open.x() + 0.75, open.y() + 3.75, 14.5, 14.5);
    EXPECT_EQ(image.pixelColor(int(openBox.left()), int(openBox.center().y())), Theme::ink3.color());
    // The centre shows the panel's colour, which tells an outline from a filled box.
    EXPECT_EQ(image.pixelColor(int(openBox.center().x()), int(openBox.center().y())), Theme::panel.color());
}

TEST_F(EditorDrawingProbe, RestylingNeverChangesTheTextOrTheUndoStack)
{
    QString text = QString::fromUtf8(fixture(QStringLiteral("vault/Notes/Styled note.md")));
    show(text);
    host.setFocus();
    host.showCaretLine(true);
    QTextCursor cursor = host.textCursor();
    cursor.setPosition(int(text.indexOf(QStringLiteral("Tasks"))));
    host.setTextCursor(cursor);
    QTest::keyClicks(&host, QStringLiteral("My "));
    text = host.toPlainText();
    // Counted after "My " was typed, so there is a real edit for the final undo to take back.
    const int steps = host.document()->availableUndoSteps();
    const bool modified = host.document()->isModified();

    // The caret over every line, the width, the raw switch and back.
    for (QTextBlock block = host.document()->begin(); block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        host.setTextCursor(cursor);
    }
    // A new width lays the text out again without an edit, so it must leave the counts alone too.
    host.resize(500, 480);
    QCoreApplication::processEvents();
    host.highlighter->setRaw(true);
    host.highlighter->setRaw(false);
    host.highlighter->restyle();

    EXPECT_EQ(host.toPlainText(), text);
    EXPECT_EQ(host.document()->availableUndoSteps(), steps);
    EXPECT_EQ(host.document()->availableRedoSteps(), 0);
    EXPECT_EQ(host.document()->isModified(), modified);
    // Had restyling added a step of its own, this undo would take back that step and "My Tasks"
    // would remain.
    host.undo();
    EXPECT_FALSE(host.toPlainText().contains(QStringLiteral("My Tasks")));
    EXPECT_TRUE(host.toPlainText().contains(QStringLiteral("## Tasks")));
}

TEST_F(EditorDrawingProbe, TypingRestylesOnlyTheChangedBlocks)
{
    QString note = QString::fromUtf8(fixture(QStringLiteral("vault/Notes/Styled note.md")));
    QString text;
    // Twenty copies make more than 600 blocks, so restyling them all could not pass for a change
    // of one.
    for (int i = 0; i < 20; ++i)
        text += note + u'\n';
    show(text);
    host.setFocus();
    host.showCaretLine(true);
    QTextCursor cursor = host.textCursor();
    // The first match lies in the first copy, so nineteen more follow the edit and would be
    // counted if styling ran on to the end.
    cursor.setPosition(int(text.indexOf(QStringLiteral("A quote"))));
    host.setTextCursor(cursor);
    // The caret's move is settled before typing, so that its restyling isn't mixed with that of
    // the key.
    QCoreApplication::processEvents();
    QTest::keyClicks(&host, QStringLiteral("x"));
    EXPECT_LE(host.highlighter->changedBlocks(), 1);
    // Opening bold text changes only its own line.
    QTest::keyClicks(&host, QStringLiteral("**y**"));
    EXPECT_LE(host.highlighter->changedBlocks(), 1);
    EXPECT_GT(host.document()->blockCount(), 600);
}

TEST_F(EditorDrawingProbe, HiddenMarkupTakesNoRoom)
{
    // A read-only view has no caret line; otherwise this single line would show its markers and
    // they would take room.
    host.setReadOnly(true);
    show(QStringLiteral("**word** and [[Plan]]"));
    host.highlighter->restyle();
    const QTextLine line = host.document()->firstBlock().layout()->lineAt(0);
    // Characters 0 and 1 are the opening "**", and 13 and 14 the "[[", so the distance across each
    // pair must be close to nothing.
    EXPECT_LT(line.cursorToX(2) - line.cursorToX(0), 0.5);
    EXPECT_LT(line.cursorToX(15) - line.cursorToX(13), 0.5);
}

TEST_F(EditorDrawingProbe, CaretLineShowsItsMarkup)
{
    // Read-only: no caret line, every marker hidden.
    host.setReadOnly(true);
    show(QStringLiteral("**one**\n**two**"));
    host.highlighter->restyle();
    // Read afresh on each call, because restyling replaces a block's formats and a kept copy would
    // show the old look.
    const auto firstFormats = [&] { return host.document()->firstBlock().layout()->formats(); };
    ASSERT_FALSE(firstFormats().isEmpty());
    EXPECT_EQ(firstFormats().front().format.foreground().color(), QColor(Qt::transparent));
    host.setReadOnly(false);
    host.showCaretLine(true);
    QTextCursor cursor = host.textCursor();
    cursor.setPosition(1);
    host.setTextCursor(cursor);
    EXPECT_EQ(firstFormats().front().format.foreground().color(), Theme::ink3.color());
    // "**one**" and its line break take eight characters, so 10 is in the second line; leaving the
    // first must hide its markers again.
    cursor.setPosition(10);
    host.setTextCursor(cursor);
    EXPECT_EQ(firstFormats().front().format.foreground().color(), QColor(Qt::transparent));
}

} // namespace

} // namespace zelk::test
