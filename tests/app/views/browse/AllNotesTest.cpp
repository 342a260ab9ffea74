// The all-notes screen over real vaults: the filter through the model's search (spaces, two
// quick letters), the tags strip's chips that fit, the preview of the selected note with its
// styled text and links, and the empty vault.
#include "TreeFixture.h"

#include "design/Appearance.h"
#include "design/MarkdownStyler.h"
#include "views/editor/RichEditor.h"
#include "views/editor/EditorDrawing.h"
#include "views/editor/MarkdownHighlighter.h"

#include <QFile>
#include <QSettings>
#include <QScrollBar>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <cmath>
#include <QTextDocument>

namespace zelk::test {

// The flag is static and so holds for the whole test program, not for one test. The function
// stands outside the unnamed namespace so that another file can link to it.
void beforeApplication() { MarkdownStyler::drawsMermaid = false; }

namespace {

using ::testing::ElementsAre;

class AllNotes : public TreeTest {};

TEST_F(AllNotes, AnEmptyVaultShowsTheCountZeroAndTheEmptyPreview)
{
    // Nothing is written to the folder before it is opened, so the screen has to cope with no
    // notes and no tags at once.
    openFolder();
    AllNotesView *screen = allNotes();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->filterField()->lineEdit()->placeholderText(), str("Filter 0 notes"));
    EXPECT_EQ(tree()->rowCount(), 0);
    EXPECT_TRUE(screen->tagStrip()->shownChips().isEmpty());
    EXPECT_EQ(labelText(screen, str("tagsHeading")), str("Tags"));
    EXPECT_EQ(labelText(screen, str("previewEmptyText")), str("Pick a note to read it here"));
    click(screen->findChild<QuietButton *>(str("viewAllTags")));
    EXPECT_EQ(model->route(), Route(Route::tags));
}

TEST_F(AllNotes, AFilterOfSpacesShowsNothingAndTheNewestTextWins)
{
    open(str("tree"));
    AllNotesView *screen = allNotes();
    EXPECT_EQ(screen->filterField()->lineEdit()->placeholderText(), str("Filter 10 notes"));
    // Spaces count as a filter: the tree turns to showing matches and has none, instead of falling
    // back to the full list. Only an empty field brings the folders and notes back.
    QTest::keyClicks(screen->filterField()->lineEdit(), str("   "));
    settle();
    EXPECT_TRUE(tree()->showsMatches());
    EXPECT_EQ(tree()->rowCount(), 0);

    screen->filterField()->setText(QString());
    settle();
    EXPECT_FALSE(tree()->showsMatches());
    EXPECT_GT(tree()->rowCount(), 5);

    // "b" alone finds many notes, "br" only the bread; the searches race on the pool.
    model->searchWait = std::chrono::milliseconds(200);
    QTest::keyClicks(screen->filterField()->lineEdit(), str("b"));
    QTest::keyClicks(screen->filterField()->lineEdit(), str("r"));
    // The full tree had rows before the typing too, so this wait alone doesn't prove that the last
    // search is in. The settle after it lets late results land before the rows are compared.
    ASSERT_TRUE(waitFor([&] { return tree()->rowCount() > 0; }));
    settle();
    EXPECT_THAT(rowTexts(), ElementsAre(str("Bread")));
    // Makes sure the check above means something: "b" has several matches, so its result arriving
    // late and winning would have left more rows than Bread.
    EXPECT_TRUE(model->snapshot().search(u"b").size() > 1);

    // A note picked from the matches stays in the preview once the field is cleared.
    view()->activate(0);
    screen->filterField()->setText(QString());
    settle();
    ASSERT_TRUE(screen->previewedNote());
    EXPECT_EQ(screen->previewedNote()->id, str("Resources/Recipes/Bread.md"));
}

TEST_F(AllNotes, SixTagsGiveAtMostFourChipsAndAtLeastOne)
{
    // Each tag stands once in a single note, so all six tie and the name decides: five, four, one,
    // six, three, two. The first four of these are expected as chips.
    folder.writeText(str("a.md"), str("# A\n\n#one #two #three #four #five #six\n"));
    openFolder();
    AllNotesView *screen = allNotes();
    QStringList shown;
    for (const TagChip *chip : screen->tagStrip()->shownChips())
        shown << chip->name();
    EXPECT_EQ(shown.size(), 4);
    // The snapshot's order: equal counts by name.
    EXPECT_THAT(shown, ElementsAre(str("five"), str("four"), str("one"), str("six")));

    // Tags too long for the pane: one chip still shows.
    folder.writeText(str("b.md"), str("# B\n\n#averyveryverylongtagnamethatfillsthestrip #anotherverylongtagnamethatfillsit\n"
                                     "#averyveryverylongtagnamethatfillsthestrip #anotherverylongtagnamethatfillsit\n"));
    // The second note with the long tags lifts their counts above those of the six short tags,
    // which stand once each. The long ones then head the order, and the strip has to start with a
    // chip that doesn't fit beside another.
    folder.writeText(str("c.md"), str("# C\n\n#averyveryverylongtagnamethatfillsthestrip #anotherverylongtagnamethatfillsit\n"));
    model->rescan();
    settle();
    EXPECT_EQ(screen->tagStrip()->shownChips().size(), 1);
}

// One case for the strip: chip widths in their order, the width there is for them, and how many
// chips should be shown.
struct FitCase
{
    const char *name;
    QList<int> widths;
    int room;
    int shown;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside FitCase. A failure
// then prints the case's name and not the raw bytes of the struct.
void PrintTo(const FitCase &row, std::ostream *out) { *out << row.name; }

class AllNotesChips : public ::testing::TestWithParam<FitCase> {};

TEST_P(AllNotesChips, TakesTheFirstLineThatFits)
{
    // The count is worked out by a static function from plain numbers, so these cases need no
    // window and no vault.
    EXPECT_EQ(TagStrip::fitting(GetParam().widths, GetParam().room), GetParam().shown);
}

// A gap of 6 lies between chips, and two limits override the sum. In sixWide all six would fit, as
// 6 × 40 + 5 × 6 = 270 is under 300, yet four is the most. In evenOneTooWide the first chip is
// wider than the room and is still shown. Otherwise the sum decides: twoFit needs 100 + 6 + 100 =
// 206 of 210, and a third chip would make it 312. The names become parts of test names, so they
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Strip, AllNotesChips,
    ::testing::Values(FitCase{"none", {}, 300, 0}, FitCase{"sixWide", {40, 40, 40, 40, 40, 40}, 300, 4},
                      // Four need 4 × 60 + 3 × 6 = 258.
                      FitCase{"fourExactly", {60, 60, 60, 60}, 258, 4}, FitCase{"fourOnePointShort", {60, 60, 60, 60}, 257, 3},
                      FitCase{"twoFit", {100, 100, 100}, 210, 2}, FitCase{"evenOneTooWide", {400, 10}, 300, 1},
                      FitCase{"oneTag", {20}, 300, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AllNotes, PreviewsTheSelectedNoteWithItsStyledTextAndLinks)
{
    open(str("tree"));
    AllNotesView *screen = allNotes();
    // The folder is activated before the note, so that the note has a row in the tree to be found
    // by.
    view()->activate(folderRow("Projects/Web"));
    view()->activate(noteRow("Projects/Web/Domain.md"));
    settle();
    QWidget *page = screen->preview();
    ASSERT_EQ(page->objectName(), str("notePreview"));
    EXPECT_EQ(labelText(page, str("previewTitle")), str("Domain"));
    EXPECT_TRUE(labelText(page, str("previewEdited")).startsWith(str("Edited ")));
    auto *text = page->findChild<RichEditor *>(str("previewText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    // The heading line is the title above, not part of the text.
    EXPECT_EQ(text->toPlainText().trimmed(), str("Renew the #web domain before May. See [[Design]]."));
    // The tag and the link are badges of the editor's styling.
    std::vector<QString> targets;
    // Tags and note links come in one list, in the order of the text, and are told apart by the
    // prefix of their target.
    for (const StyleLink &link : text->highlighter()->result().links)
        targets.push_back(link.target);
    EXPECT_THAT(targets, ElementsAre(str("zelk-tag:web"), str("zelk-note:Design")));
    // The tag button opens the tags screen on it.
    const QList<Button *> tags = page->findChildren<Button *>(str("previewTag"));
    ASSERT_EQ(tags.size(), 1);

    // A click on the link moves the preview to the linked note.
    const qsizetype at = text->toPlainText().indexOf(str("Design")) + 2;
    QTextCursor cursor(text->document());
    cursor.setPosition(at);
    // cursorRect gives the thin caret between two letters, in the viewport's coordinates. Two
    // pixels to the right lies on the letter itself, and the click has to go to the viewport for
    // the point to be right.
    const QPoint point = text->cursorRect(cursor).center() + QPoint(2, 0);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, point);
    settle();
    EXPECT_EQ(tree()->selection(), str("Projects/Web/Design.md"));
    EXPECT_EQ(labelText(screen->preview(), str("previewTitle")), str("Design"));

    // The preview is asked for anew, because page was taken while Domain.md was shown and the link
    // has since led to Design.md.
    click(screen->preview()->findChildren<Button *>(str("previewTag")).first());
    EXPECT_EQ(model->route(), Route(Route::tags));
    EXPECT_EQ(model->selectedTag(), str("web"));
}

// The preview draws a note as the editor draws it: nothing selected (no band of the selection's
// colour behind the lines), the markers of bullets, tasks and quotes out of sight, light and dark.
TEST_F(AllNotes, ThePreviewDrawsTheNoteAsTheEditorDoes)
{
    folder.writeText(str("Plan.md"), str("# Plan\n\nFirst line of the plan\n\n- Bullet item\n- [ ] Open task\n\n> Quoted words\n"));
    openFolder();
    for (const bool dark : {false, true}) {
        // The appearance is taken from the settings, so the value has to be written before
        // refresh() is called.
        QSettings(str("Zelk"), str("Zelk")).setValue(str("appearance"), dark ? str("dark") : str("light"));
        Appearance::shared().refresh();
        settle();
        AllNotesView *screen = allNotes();
        tree()->setSelection(str("Plan.md"));
        settle();
        auto *text = screen->preview()->findChild<RichEditor *>(str("previewText"));
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(text->textCursor().hasSelection()) << dark;
        // The markers stay in the text, drawn in no colour, where the styler put its marks.
        const QString plain = text->toPlainText();
        // Each marker is looked up with enough of what follows to tell the bullet from the task,
        // as both lines begin with a hyphen.
        for (const char *marker : {"- B", "- [ ] ", "> "}) {
            const qsizetype at = plain.indexOf(str(marker));
            ASSERT_GE(at, 0) << marker;
            // Format ranges count from the start of their paragraph while the marker was found in
            // the whole text, so the block's position is subtracted below.
            const QTextBlock block = text->document()->findBlock(int(at));
            bool clear = false;
            // The highlighter's colours lie in the layout and not in the text's own character
            // formats. If several ranges cover the marker's first character, the last one decides.
            // With no range over it, clear stays false and the check fails.
            for (const QTextLayout::FormatRange &range : block.layout()->formats())
                if (range.start <= at - block.position() && at - block.position() < range.start + range.length)
                    clear = range.format.foreground().color().alpha() == 0;
            EXPECT_TRUE(clear) << marker << " dark " << dark;
        }
        // No pixel of the drawn text has the selection's colour.
        const QColor band = text->palette().color(QPalette::Active, QPalette::Highlight);
        const QColor ground = text->palette().color(QPalette::Base);
        // Mixes one channel of the ground (a) with the selection's colour (b) by the latter's
        // alpha, as painting the band would. With an alpha of 0.25 over a ground of 1.0 and a band
        // of 0.0 this gives 255 × 0.75 = 191.25, so 191. An opaque band gives its own colour.
        const auto over = [&](qreal a, qreal b) { return int(std::lround(255 * (b * band.alphaF() + a * (1 - band.alphaF())))); };
        const QColor blended(over(ground.redF(), band.redF()), over(ground.greenF(), band.greenF()), over(ground.blueF(), band.blueF()));
        const QImage drawn = text->viewport()->grab().toImage();
        int banded = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                // Two steps of leeway in each channel, since painting may round differently from
                // the sum above.
                if (std::abs(pixel.red() - blended.red()) <= 2 && std::abs(pixel.green() - blended.green()) <= 2 &&
                    std::abs(pixel.blue() - blended.blue()) <= 2)
                    ++banded;
            }
        EXPECT_EQ(banded, 0) << "dark " << dark;
    }
    // The shared appearance and the stored setting outlast this test, so the key is taken out and
    // read again for those that follow.
    QSettings(str("Zelk"), str("Zelk")).remove(str("appearance"));
    Appearance::shared().refresh();
}

TEST_F(AllNotes, AMissingNoteIsMadeInTheInboxAndADiagramOpens)
{
    open(str("tree"));
    AllNotesView *screen = allNotes();
    view()->activate(folderRow("Projects/App"));
    view()->activate(noteRow("Projects/App/Spec.md"));
    settle();
    auto *text = screen->preview()->findChild<RichEditor *>(str("previewText"));
    ASSERT_NE(text, nullptr);
    // The size decides where lines wrap, so it is set and settled before any position is read from
    // the layout.
    text->resize(600, 500);
    settle();
    QTextCursor cursor(text->document());
    // The link names a page that has no note yet; clicking it has to create the file, not just
    // move the selection.
    cursor.setPosition(text->toPlainText().indexOf(str("Missing")) + 2);
    const QPoint link = text->cursorRect(cursor).center() + QPoint(2, 0);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, link);
    settle();
    EXPECT_TRUE(QFile::exists(folder.file(str("Inbox/Missing page.md"))));
    EXPECT_EQ(tree()->selection(), str("Inbox/Missing page.md"));
    // The title gets a wait of its own, as the preview may catch up later than the file and the
    // selection.
    ASSERT_TRUE(waitFor([&] { return labelText(screen->preview(), str("previewTitle")) == str("Missing page"); }));

    // The embed's picture opens the diagram.
    view()->activate(noteRow("Projects/App/Spec.md"));
    settle();
    // Looked up again, since the preview has shown another note in between and the earlier pointer
    // may no longer be valid.
    text = screen->preview()->findChild<RichEditor *>(str("previewText"));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->highlighter()->result().diagrams.size(), 1u);
    const std::optional<QRectF> picture = EditorDrawing::imageRect(*text->document(), text->highlighter()->result(),
                                                                   text->highlighter()->result().diagrams.front().index);
    ASSERT_TRUE(picture);
    // The picture's rectangle is in document coordinates and the click in the viewport's, so the
    // scrolled distance comes off: a centre at 700 with the text scrolled by 300 is clicked at
    // 400.
    const QPoint inside = picture->center().toPoint() - QPoint(0, text->verticalScrollBar()->value());
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, inside);
    settle();
    EXPECT_EQ(model->route(), Route::diagramAt(str("Projects/App/Site map.canvas")));
}

TEST_F(AllNotes, EditNoteOpensTheEditorAndARemovedNoteEmptiesThePreview)
{
    open(str("tree"));
    AllNotesView *screen = allNotes();
    view()->activate(noteRow("Loose.md"));
    settle();
    auto *obsidian = screen->preview()->findChild<SecondaryButton *>(str("openInObsidian"));
    ASSERT_NE(obsidian, nullptr);
    EXPECT_EQ(labelText(obsidian, QString()), str("Open in Obsidian"));
    EXPECT_GT(obsidian->width(), 100);
    click(screen->preview()->findChild<PrimaryButton *>(str("editNote")));
    EXPECT_EQ(model->route(), Route::noteWith(str("Loose.md")));

    // Edit note has led away from this screen, so it is opened again before the second half.
    screen = allNotes();
    view()->activate(noteRow("Loose.md"));
    settle();
    // The file goes behind the model's back, as if another program had deleted it, and the rescan
    // is what makes the model notice.
    QFile::remove(folder.file(str("Loose.md")));
    model->rescan();
    settle();
    EXPECT_EQ(screen->preview()->objectName(), str("emptyPreview"));
    // The selection itself stays.
    EXPECT_EQ(tree()->selection(), str("Loose.md"));
}

} // namespace
} // namespace zelk::test
