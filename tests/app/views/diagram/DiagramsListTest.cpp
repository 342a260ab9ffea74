// The Diagrams screen over a temporary vault: creating through the prompt, removing through
// the confirmation into the Trash that trash-list reads, the empty state, and the miniatures'
// pixels in a 300 by 130 card.
#include "DiagramScreens.h"

#include "design/DiagramThumbnail.h"

namespace zelk::test {
namespace {

// Drives the list of diagrams from its cards and prompts down to the files in the vault, then
// checks the miniature pictures on their own. The list tests write their files first, call
// openList(), which waits until there is a card for each file read, and then click or emit a
// card's signal; answer() plays the user's part in the prompt that follows. A change is checked in
// the folder as well as on screen. Opening a diagram replaces the list, so a test that goes on
// calls openList() again for a fresh view. The miniature tests need no vault: they draw one card
// and measure the box its ink fills.
class DiagramsListTest : public SceneTest
{
protected:
    DiagramsView *openList()
    {
        if (!model)
            openFolder();
        model->setRoute(Route::diagrams);
        settle();
        DiagramsView *view = screen<DiagramsView>();
        // The files are read in the background and the cards follow, so the wait ends when both
        // counts agree. In an empty vault both are 0.
        waitFor([&] { return view && view->files().size() == size_t(view->grid()->cards().size()); });
        settle();
        return view;
    }
    // Answers the prompt or confirmation the screen put up.
    void answer(const QString &entered)
    {
        ASSERT_TRUE(model->modal());
        // A copy, because clearing the modal destroys the one the model holds while the prompt or
        // the action is still needed. It is cleared before the answer runs, so a modal that the
        // answer itself puts up is not wiped.
        const ModalRequest request = *model->modal();
        model->setModal(std::nullopt);
        // A prompt gets the entered text; a confirmation has only its action, so the text is
        // ignored there.
        if (const auto *prompt = std::get_if<ModalRequest::Prompt>(&request.kind))
            ModalRequest::answer(*prompt, entered);
        else if (const auto *confirm = std::get_if<ModalRequest::Confirm>(&request.kind))
            confirm->action();
        settle();
    }
};

TEST_F(DiagramsListTest, DiagramsListEmptyVaultSaysSo)
{
    folder.writeText(QStringLiteral("Inbox/Note.md"), QStringLiteral("# Note\n"));
    DiagramsView *view = openList();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(labelText(view, QStringLiteral("diagramsEmpty")), QStringLiteral("No diagrams yet"));
    EXPECT_TRUE(view->grid()->cards().isEmpty());
}

TEST_F(DiagramsListTest, DiagramsListNewDiagramCreatesAndOpensFlowThenFlow2)
{
    // Only the parent folder exists, so creating the first diagram also has to make
    // Resources/Diagrams.
    folder.mkdir(QStringLiteral("Resources"));
    DiagramsView *view = openList();
    ASSERT_NE(view, nullptr);
    click(view->newButton());
    ASSERT_TRUE(model->modal());
    EXPECT_EQ(model->modal()->title, QStringLiteral("New diagram"));
    // The spaces around the name are trimmed, which gives Flow.canvas.
    answer(QStringLiteral("  Flow "));
    EXPECT_EQ(model->route(), Route::diagramAt(QStringLiteral("Resources/Diagrams/Flow.canvas")));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Resources/Diagrams/Flow.canvas"))));
    ASSERT_NE(screen<DiagramEditorView>(), nullptr);

    // The editor has taken the list's place, so the old pointer must not be used; this one belongs
    // to the new list.
    view = openList();
    ASSERT_EQ(view->grid()->cards().size(), 1);
    click(view->newButton());
    // The name is taken, so the new file gets " 2" and the first one is not overwritten.
    answer(QStringLiteral("Flow"));
    EXPECT_EQ(model->route(), Route::diagramAt(QStringLiteral("Resources/Diagrams/Flow 2.canvas")));
    // Only spaces: nothing.
    view = openList();
    click(view->newButton());
    answer(QStringLiteral("   "));
    EXPECT_EQ(model->route(), Route::diagrams);
    // Two files, Flow and Flow 2: the name made of spaces added none.
    EXPECT_EQ(QDir(folder.file(QStringLiteral("Resources/Diagrams"))).entryList(QDir::Files).size(), 2);
}

TEST_F(DiagramsListTest, DiagramsListRemoveDiagramMovesItToTheTrash)
{
    folder.writeText(QStringLiteral("Resources/Diagrams/Old plan.canvas"), CanvasFormat::serialized(Diagram()));
    DiagramsView *view = openList();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->grid()->cards().size(), 1);
    DiagramCard *card = view->grid()->cards().front();
    EXPECT_EQ(card->file().title, QStringLiteral("Old plan"));
    // Emits what the card's own remove command would, so the test need not open a menu.
    Q_EMIT card->removeAsked();
    ASSERT_TRUE(model->modal());
    EXPECT_EQ(model->modal()->title, QStringLiteral("Remove diagram?"));
    EXPECT_EQ(model->modal()->message, QStringLiteral("“Old plan” goes to the Trash, so you can still get it back."));
    // The text does not matter here, since a confirmation has no field.
    answer(QString());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Resources/Diagrams/Old plan.canvas"))));
    // The file is gone at once, but the list has to be read again before the card goes.
    waitFor([&] { return view->files().empty(); });
    EXPECT_TRUE(view->files().empty());
    // trash-list prints the path each item came from, so finding the vault's path there shows that
    // the file can be restored to its place and was not simply deleted.
    const QString listed = run(QStringLiteral("trash-list"), {});
    EXPECT_TRUE(listed.contains(folder.file(QStringLiteral("Resources/Diagrams/Old plan.canvas")))) << listed.toStdString();
}

TEST_F(DiagramsListTest, DiagramsListRenameReadsTheListAgain)
{
    folder.writeText(QStringLiteral("Resources/Diagrams/Old.canvas"), CanvasFormat::serialized(Diagram()));
    DiagramsView *view = openList();
    ASSERT_EQ(view->grid()->cards().size(), 1);
    Q_EMIT view->grid()->cards().front()->renameAsked();
    ASSERT_TRUE(model->modal());
    EXPECT_EQ(model->modal()->title, QStringLiteral("Rename “Old”"));
    answer(QStringLiteral("New"));
    // The list is read again in the background. Checking for empty first keeps front() valid at
    // any moment of that reading.
    waitFor([&] { return !view->files().empty() && view->files().front().title == QStringLiteral("New"); });
    ASSERT_EQ(view->files().size(), 1u);
    // The id is the path inside the vault, so it changes together with the title.
    EXPECT_EQ(view->files().front().id, QStringLiteral("Resources/Diagrams/New.canvas"));
}

// The prompt comes filled in with the title: confirming it as it is, or with a name that cleans
// to the same file name, leaves the file where it is, so embeds of it still find it.
TEST_F(DiagramsListTest, DiagramsListRenameToItsOwnNameLeavesTheFile)
{
    const QString flow = QStringLiteral("Resources/Diagrams/Flow.canvas");
    folder.writeText(flow, CanvasFormat::serialized(Diagram()));
    folder.writeText(QStringLiteral("Inbox/Uses.md"), QStringLiteral("![[Flow.canvas]]\n"));
    // The same name, one with a character that cleaning removes, and one with a space and a colon
    // at the end: all three come out as Flow. Treated as new names, they would meet the existing
    // file and could end as "Flow 2".
    for (const QString &entered : {QStringLiteral("Flow"), QStringLiteral("Flow?"), QStringLiteral("Flow :")}) {
        DiagramsView *view = openList();
        ASSERT_EQ(view->grid()->cards().size(), 1);
        Q_EMIT view->grid()->cards().front()->renameAsked();
        ASSERT_TRUE(model->modal());
        const auto *prompt = std::get_if<ModalRequest::Prompt>(&model->modal()->kind);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->initial, QStringLiteral("Flow"));
        answer(entered);
        settle();
        EXPECT_FALSE(model->errorMessage()) << entered.toStdString();
        // The whole listing is compared, so a renamed file and an extra one both fail.
        EXPECT_EQ(QDir(folder.file(QStringLiteral("Resources/Diagrams"))).entryList(QDir::Files),
                  QStringList{QStringLiteral("Flow.canvas")}) << entered.toStdString();
    }
}

TEST_F(DiagramsListTest, DiagramsListShowsThreeCardsARowAndOpensOne)
{
    // Four files fill one row of three and start a second, which lets the test measure the gap
    // both across and down.
    for (const char *name : {"One", "Two", "Three", "Four"})
        folder.writeText(QStringLiteral("Resources/Diagrams/%1.canvas").arg(QString::fromUtf8(name)), CanvasFormat::serialized(Diagram()));
    DiagramsView *view = openList();
    const QList<DiagramCard *> cards = view->grid()->cards();
    ASSERT_EQ(cards.size(), 4);
    const int width = cards[0]->width();
    EXPECT_GE(width, DiagramGrid::smallest);
    EXPECT_LE(width, DiagramGrid::largest);
    // QRect::right() is x + width - 1, so one more has to come off to get the gap. A card at 0
    // that is 300 wide has right() 299; with a gap of 16 the next starts at 316, and 316 - 299 - 1
    // = 16.
    EXPECT_EQ(cards[1]->x() - cards[0]->geometry().right() - 1, DiagramGrid::spacing);
    // Card 3 is the first of the second row, one card height and one gap below card 0.
    EXPECT_EQ(cards[3]->y(), cards[0]->y() + DiagramCard::height + DiagramGrid::spacing);
    // A card is there before its diagram has been read, so the picture's content needs a wait of
    // its own.
    waitFor([&] { return cards[0]->diagram().has_value(); });
    EXPECT_TRUE(cards[0]->diagram().has_value());
    // The click replaces the list, cards and all: the id is read before it.
    const QString opened = cards[2]->file().id;
    click(cards[2]);
    EXPECT_EQ(model->route(), Route::diagramAt(opened));
}

// --- Miniatures ---

struct Miniature
{
    // Becomes the end of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char *name;
    // The node's size in the diagram's own units, before scaling.
    QSizeF node;
    // Where the node should appear, in pixels from the card's top left corner.
    QRect drawn;
};

// GoogleTest finds this by its name and argument type, and prints the row's name in place of the
// struct's raw bytes.
void PrintTo(const Miniature &row, std::ostream *out) { *out << row.name; }

class DiagramsListMiniature : public ::testing::TestWithParam<Miniature> {};

// The smallest box around the pixels that differ from the background by more than 40 in some
// channel, so faint shades at the edges do not count. Uniting with an empty QRect gives the other
// one, so the first hit needs no special case; a picture without ink gives an empty box.
QRect inked(const QImage &image, QColor background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (colourGap(image.pixelColor(x, y), background) > 40)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_P(DiagramsListMiniature, ScalesAndCentresInTheCard)
{
    Diagram diagram;
    // The node sits away from the origin, so a card that forgot to take off the diagram's own
    // offset would draw it in the wrong place.
    diagram.nodes.push_back(node("a", 40, 30, GetParam().node.width(), GetParam().node.height()));
    DiagramCard card(DiagramFile{QStringLiteral("A.canvas"), QStringLiteral("A"), QDateTime::currentDateTimeUtc()});
    card.resize(300, DiagramCard::height);
    card.setDiagram(diagram);
    // Just the top 130 pixels, where the picture is; the title below would count as ink.
    const QImage image = card.grab(QRect(0, 0, 300, 130)).toImage();
    // The background is read at the middle of the top edge, which both rows leave free: their
    // drawings start at 35 and 53.
    const QRect box = inked(image, image.pixelColor(150, 2));
    // Smoothed edges and halves that round either way can move a side by a pixel, so a position
    // may be off by 1 and a size, having two sides, by 2.
    EXPECT_LE(std::abs(box.left() - GetParam().drawn.left()), 1) << box.left();
    EXPECT_LE(std::abs(box.top() - GetParam().drawn.top()), 1) << box.top();
    EXPECT_LE(std::abs(box.width() - GetParam().drawn.width()), 2) << box.width();
    EXPECT_LE(std::abs(box.height() - GetParam().drawn.height()), 2) << box.height();
}

// First row: 200 by 100 would fit at a larger scale but stays at 0.6, giving 120 by 60, centred at
// (300 - 120) / 2 = 90 and (130 - 60) / 2 = 35. In the second the top is (130 - 23) / 2 = 53.5,
// given as 53 and covered by the tolerance.
INSTANTIATE_TEST_SUITE_P(Cards, DiagramsListMiniature,
                         ::testing::Values(Miniature{"scaledToSixTenths", QSizeF(200, 100), QRect(90, 35, 120, 60)},
                                           // (300 − 24) / 600 = 0.46: 276 by 23, 12 on each side.
                                           Miniature{"wideKeepsTheMargins", QSizeF(600, 50), QRect(12, 53, 276, 23)}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace zelk::test
