// The marketplace driven by clicks over a vault on disk: the filter rows, counts and search, the
// grid's columns, installing, editing and removing skills, applying and removing themes (probed
// in the drawn pixels), the text preview, the layout choice, and the real zelk-mcp listing an
// installed skill.
#include "MarketplaceFixture.h"

#include "ai/AIAccess.h"
#include "design/DesignResources.h"
#include "model/InterfaceLanguage.h"
#include "services/Gallery.h"
#include "support/Trash.h"
#include "views/shell/AppEntry.h"
#include "views/shell/DetailRouting.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Looks an item up by id among the built-in English ones and returns a copy. An unknown id records
// a failure and still hands back an empty skill carrying that id, so the calling test runs on to
// its own checks.
VaultItem galleryItem(const QString &id)
{
    for (const VaultItem &item : Gallery::items(Guide::Language::english))
        if (item.id() == id)
            return item;
    // ADD_FAILURE marks the test failed without leaving the function; an ASSERT macro could not be
    // used here, since those need a function returning void.
    ADD_FAILURE() << "no gallery item " << id.toStdString();
    return VaultItem(VaultItem::Kind::skill, id, {}, {}, {});
}

// Lists the plain file names directly inside the home Trash's files folder. Callers ask only
// whether a name is contained, so whatever else lies in the Trash does not matter.
QStringList trashedNames()
{
    return QDir(Trash::homeTrash() + u"/files"_s).entryList(QDir::Files);
}

// Draws the widget into an image and reads one point of it. The point counts from the widget's own
// top left corner and is taken as an image pixel, so the two agree at a device pixel ratio of 1.
QColor pixel(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at);
}

// Compares red, green and blue one by one and ignores alpha. The slack is inclusive: at 2, a red
// of 0x54 matches 0x56 but not 0x57, and one channel out of range is enough to fail.
bool near(const QColor &a, const QColor &b, int slack = 2)
{
    return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack
        && std::abs(a.blue() - b.blue()) <= slack;
}

::testing::AssertionResult colour(const QColor &seen, quint32 expected)
{
    // Palette colours are plain 0xRRGGBB numbers, so the alpha byte is filled in first: 0x3E6B4F
    // becomes 0xFF3E6B4F, fully opaque.
    const QColor want = QColor::fromRgb(QRgb(0xFF000000u | expected));
    if (near(seen, want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "saw " << seen.name().toStdString() << ", expected " << want.name().toStdString();
}

// Adds nothing to the fixture but a suite name. Googletest builds a new fixture for each test, so
// the vault, the model and the view start afresh, and SetUp clears the stored settings.
class MarketplaceViewTest : public MarketplaceFixture
{
};

} // namespace

TEST_F(MarketplaceViewTest, CountsFollowTheWholeListAndTheFiltersCombine)
{
    // Both files are in place before view() first builds the screen. The gallery skill only turns
    // a built-in entry into an installed one, while mine.md adds an entry: 41 + 1 = 42 in all, 2
    // of them installed.
    VaultItems::save(Vault(vault.path()), galleryItem(u"week-summary"_s));
    vault.writeText(u".zelk/skills/mine.md"_s, u"# My own\n\n> Mine\n\nDo it.\n"_s);
    view();
    const int all = count("All");
    EXPECT_EQ(all, 42); // 41 built in and one of the user's own
    EXPECT_EQ(results(), all);
    EXPECT_EQ(count("Installed") + count("Not installed"), all);
    EXPECT_EQ(count("Installed"), 2);

    // Kept to show that the row counts describe the whole list: choosing Themes narrows the
    // results but must leave these five numbers as they were. A missing row would count as -1.
    const QList<int> before{count("Skills"), count("Note templates"), count("Themes"), count("Writing"), count("Installed")};
    click(filterRow("Themes"));
    EXPECT_EQ(results(), count("Themes"));
    for (const VaultItem &item : view().shownItems())
        EXPECT_EQ(item.kind(), VaultItem::Kind::theme) << item.id().toStdString();
    EXPECT_EQ((QList<int>{count("Skills"), count("Note templates"), count("Themes"), count("Writing"), count("Installed")}), before);
    EXPECT_EQ(count("All"), all);
    // Clicking the chosen type keeps it.
    click(filterRow("Themes"));
    EXPECT_EQ(results(), count("Themes"));
    click(filterRow("All"));
    EXPECT_EQ(results(), all);

    // A category row is a toggle, unlike a type row: the first click narrows the list and the
    // second brings all the results back.
    click(filterRow("Writing"));
    EXPECT_EQ(results(), count("Writing"));
    EXPECT_LT(results(), all);
    click(filterRow("Writing"));
    EXPECT_EQ(results(), all);

    // Kind and status together, then the search on top.
    click(filterRow("Skills"));
    click(filterRow("Installed"));
    // The catalogue's own entry comes first and the user's skill after it; the comparison is
    // sensitive to that order.
    EXPECT_EQ(shownIDs(), (QStringList{u"week-summary"_s, u"mine"_s}));
    // The two words need not stand side by side or match in case: "WEEK review" finds "Week in
    // review" and drops "My own".
    QTest::keyClicks(view().searchField()->lineEdit(), u"WEEK review"_s);
    flush();
    EXPECT_EQ(shownIDs(), QStringList{u"week-summary"_s});
    // This click releases Installed, but Skills and the search text still hold, so the same single
    // skill is left.
    click(filterRow("Installed"));
    EXPECT_EQ(results(), 1);
}

TEST_F(MarketplaceViewTest, InstalledWithNothingInstalledMatchesNothing)
{
    view();
    EXPECT_EQ(count("Installed"), 0);
    // The label is made only when a filter leaves nothing, so its absence is checked here and it
    // is looked up anew after the click.
    EXPECT_FALSE(view().findChild<Label *>(u"nothingMatches"_s));
    click(filterRow("Installed"));
    EXPECT_EQ(results(), 0);
    auto *none = view().findChild<Label *>(u"nothingMatches"_s);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isVisible());
    EXPECT_EQ(none->text(), u"Nothing matches these filters"_s);
}

// Worker mode: run by the test below with the interface pinned to Portuguese.
TEST(MarketplaceLanguageChild, SearchIgnoresCaseAndAccentsButNotBodies)
{
    // An ordinary run of the whole suite reaches this test too, without the variable, and skips
    // it; only the process started by the next test sets it.
    if (qEnvironmentVariableIsEmpty("ZELK_TEST_PINNED"))
        GTEST_SKIP() << "run by MarketplaceLanguage";
    // The order matters: the language is stored first, then the interface language starts, and
    // only then is the view built and its items read.
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"AppleLanguages"_s, qEnvironmentVariable("ZELK_TEST_PINNED"));
    InterfaceLanguage::start();
    TempFolder vault;
    AppModel model;
    model.setVault(Vault(vault.path()));
    MarketplaceView view(&model);
    view.resize(1280, 800);
    view.show();
    // The words are typed in reverse order, without the accent and partly in capitals, and must
    // still find "Preparar reunião".
    QTest::keyClicks(view.searchField()->lineEdit(), u"reuniao PREPARAR"_s);
    QStringList titles;
    for (const VaultItem &item : view.shownItems())
        titles << item.title;
    EXPECT_EQ(titles, QStringList{u"Preparar reunião"_s});
    // "levantar" is only in that skill's body.
    view.searchField()->setText(u"levantar"_s);
    EXPECT_TRUE(view.shownItems().empty());
    auto *none = view.findChild<Label *>(u"nothingMatches"_s);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), Catalog::tr("Nothing matches these filters"));
}

// Runs this same test program again as a child process, filtered to the one test above. The pinned
// language then lives and dies with the child and does not reach the other tests of this process.
TEST(MarketplaceLanguage, APortugueseSearchFindsThePortugueseTitle)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"ZELK_TEST_PINNED"_s, u"pt-BR"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter=MarketplaceLanguageChild.SearchIgnoresCaseAndAccentsButNotBodies"_s});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: googletest also exits with 0 when the test was skipped or
    // the filter matched nothing. Only a test that really ran and passed prints this line with a
    // 1.
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
}

TEST_F(MarketplaceViewTest, GridColumnsFollowTheWidth)
{
    // The thresholds match cards 250 wide with gaps of 12: two need 2 × 250 + 12 = 512 and three
    // need 3 × 250 + 2 × 12 = 774, so 511 still gives one. Even a width of 0 gives one column,
    // never none.
    EXPECT_EQ(MarketplaceGrid::columns(0), 1);
    EXPECT_EQ(MarketplaceGrid::columns(249), 1);
    EXPECT_EQ(MarketplaceGrid::columns(511), 1);
    EXPECT_EQ(MarketplaceGrid::columns(512), 2);
    EXPECT_EQ(MarketplaceGrid::columns(774), 3);
    // The laid-out grid at those widths: its made cards stand in one, then two columns.
    for (const auto &[width, columns] : {std::pair{511, 1}, std::pair{512, 2}}) {
        SCOPED_TRACE(width);
        view().resize(1280, 800);
        flush();
        // How far the grid must shrink. If it were 1000 wide in a 1280 view, reaching 511 would
        // take 489 off, so the view becomes 791. This works while the grid loses exactly what the
        // view loses, which the ASSERT below confirms.
        int delta = view().grid()->width() - width;
        view().resize(1280 - delta, 800);
        flush();
        ASSERT_EQ(view().grid()->width(), width);
        // Cards in one column share the same x, so the number of different x values is the number
        // of columns in use.
        QSet<int> lefts;
        for (QWidget *card : view().grid()->cards())
            lefts.insert(card->x());
        EXPECT_EQ(lefts.size(), columns);
        // Only the cards near the view are made.
        EXPECT_LT(view().grid()->cards().size(), 41);
    }
    // Scrolling to the end makes the last card.
    view().content()->verticalScrollBar()->setValue(view().content()->verticalScrollBar()->maximum());
    flush();
    EXPECT_TRUE(view().grid()->card(view().shownItems().back().id()));
}

TEST_F(MarketplaceViewTest, InstallingASkillWritesItsFileAndOffersItsActions)
{
    const QString id = u"week-summary"_s;
    const VaultItem catalogue = galleryItem(id);
    view();
    const int installedBefore = count("Installed");
    const int notBefore = count("Not installed");
    EXPECT_EQ(buttonTexts(id), (QStringList{u"Install"_s, u"See what it says"_s}));
    EXPECT_FALSE(item(id)->findChild<QWidget *>(u"badge"_s));

    click(button(id, "Install"));
    // The file is the title as a heading, the summary as a quote and the body, parted by blank
    // lines, with one line break added at the end.
    EXPECT_EQ(vault.read(u".zelk/skills/week-summary.md"_s),
              "# Week in review\n\n> What moved this week, from your notes and tasks.\n\n" + catalogue.body.toUtf8() + "\n");
    EXPECT_TRUE(item(id)->findChild<QWidget *>(u"badge"_s));
    EXPECT_EQ(item(id)->findChild<QWidget *>(u"badge"_s)->accessibleName(), u"Installed"_s);
    EXPECT_EQ(buttonTexts(id), (QStringList{u"Run"_s, u"Edit"_s, u"Remove"_s, u"See what it says"_s}));
    EXPECT_EQ(count("Installed"), installedBefore + 1);
    EXPECT_EQ(count("Not installed"), notBefore - 1);

    // The real server lists it for the vault.
    AIAccess access;
    // The server is started without arguments, so the vault's path is saved in the default access
    // directory before it runs.
    access.vaultPath = vault.path();
    access.save(AIAccess::defaultDirectory());
    QProcess server;
    server.start(QStringLiteral(ZELK_MCP_PROGRAM), {});
    ASSERT_TRUE(server.waitForStarted());
    // One JSON message to a line: the opening handshake, the notification that ends it, which has
    // no id and gets no reply, and then the tool call under id 1.
    server.write(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"test","version":"1"}}})"
                 "\n"
                 R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                 "\n"
                 R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_skills","arguments":{}}})"
                 "\n");
    // Closing its input tells the server that no more requests will come, so it can answer and
    // exit; the wait below is for that exit.
    server.closeWriteChannel();
    ASSERT_TRUE(server.waitForFinished(60000));
    QString listed;
    for (const QByteArray &line : server.readAllStandardOutput().split('\n')) {
        const QJsonObject reply = QJsonDocument::fromJson(line).object();
        // Only the reply to the tool call is read. The handshake's reply has id 0, and a line
        // without an id, such as the empty one after the last line break, falls back to -1.
        if (reply.value(u"id"_s).toInt(-1) == 1)
            for (const QJsonValue &part : reply.value(u"result"_s).toObject().value(u"content"_s).toArray())
                listed += part.toObject().value(u"text"_s).toString();
    }
    EXPECT_TRUE(listed.contains(u"Week in review"_s)) << listed.toStdString();
    EXPECT_TRUE(listed.contains(id)) << listed.toStdString();

    // Edited under a new name it keeps its place in the list and its id.
    const QStringList order = shownIDs();
    click(button(id, "Edit"));
    MarketplaceEditor *editor = view().editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->nameField()->text(), u"Week in review"_s);
    // Selecting the old name first makes the typed text replace it instead of being added to it.
    editor->nameField()->lineEdit()->selectAll();
    QTest::keyClicks(editor->nameField()->lineEdit(), u"My week"_s);
    click(editor->saveButton());
    EXPECT_FALSE(view().editor());
    EXPECT_EQ(shownIDs(), order);
    // The new name changes the heading inside the file, not the file's name: the id still names
    // it, and no second file appears.
    EXPECT_EQ(QDir(vault.file(u".zelk/skills"_s)).entryList(QDir::Files), QStringList{u"week-summary.md"_s});
    EXPECT_TRUE(vault.read(u".zelk/skills/week-summary.md"_s).startsWith("# My week\n\n> What moved"));
    EXPECT_EQ(item(id)->findChild<ElidedLabel *>(u"itemTitle"_s)->text(), u"My week"_s);
    EXPECT_TRUE(item(id)->findChild<QWidget *>(u"badge"_s));

    // Removed, the catalogue entry is back as not installed and the file lies in the Trash.
    click(button(id, "Remove"));
    EXPECT_FALSE(QFileInfo::exists(vault.file(u".zelk/skills/week-summary.md"_s)));
    EXPECT_TRUE(trashedNames().contains(u"week-summary.md"_s));
    // A built-in skill stays listed after its removal, because the catalogue still has it; only
    // its state and its buttons change.
    EXPECT_EQ(buttonTexts(id), (QStringList{u"Install"_s, u"See what it says"_s}));
    EXPECT_EQ(count("Installed"), installedBefore);
}

TEST_F(MarketplaceViewTest, RunAsksTheChatToFollowTheSkill)
{
    VaultItems::save(Vault(vault.path()), galleryItem(u"week-summary"_s));
    view();
    click(button(u"week-summary"_s, "Run"));
    // Run is checked by where it leads: the model's route must have moved to the chat.
    EXPECT_EQ(model.route(), Route(Route::chat));
}

TEST_F(MarketplaceViewTest, ThemesApplyAndRemovingTheOneInUseBringsTheStandardBack)
{
    const QString id = u"ocean"_s;
    const VaultItem ocean = galleryItem(id);
    // The expected colours are parsed from the theme's own body, so the checks below follow the
    // gallery if its colours change.
    const ThemePalette palette = *ThemePalette::parse(ocean.body);
    view();
    click(filterRow("Themes"));
    click(button(id, "Install"));
    EXPECT_EQ(buttonTexts(id), (QStringList{u"Apply"_s, u"Remove"_s}));

    // Swatches: accent, soft accent and surface, three and no more; the tile in the accent.
    QWidget *card = item(id);
    // The swatches are searched for inside their own box and compared in order, so a swapped pair
    // fails as surely as a missing one.
    const QList<QWidget *> swatches = card->findChild<QWidget *>(u"swatches"_s)->findChildren<QWidget *>(u"swatch"_s);
    ASSERT_EQ(swatches.size(), 3);
    const quint32 expected[] = {palette.accent, palette.accentSoft, palette.surface};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(colour(pixel(swatches[i], QPoint(9, 9)), expected[i])) << i;
    QWidget *tile = card->findChild<QWidget *>(u"tile"_s);
    EXPECT_TRUE(colour(pixel(tile, QPoint(4, 20)), palette.accent));
    // A theme whose palette can be read shows swatches and offers no text preview; the broken
    // theme in the next test gets the reverse.
    EXPECT_FALSE(button(id, "See what it says"));

    click(button(id, "Apply"));
    // Applying has to reach four places: the palette in use, the model, the stored settings and
    // the card, which trades its Apply button for an "In use" label.
    EXPECT_EQ(Theme::palette(), palette);
    EXPECT_EQ(model.themeID(), id);
    EXPECT_EQ(QSettings(u"Zelk"_s, u"Zelk"_s).value(u"themeID"_s).toString(), id);
    auto *inUse = item(id)->findChild<Label *>(u"inUse"_s);
    ASSERT_TRUE(inUse);
    EXPECT_EQ(inUse->text(), u"In use"_s);
    EXPECT_EQ(buttonTexts(id), QStringList{u"Remove"_s});

    click(button(id, "Remove"));
    EXPECT_EQ(Theme::palette().accent, 0x3E6B4Fu);
    EXPECT_EQ(model.themeID(), QString());
    // The key must be gone from the settings, not merely hold an empty text.
    EXPECT_FALSE(QSettings(u"Zelk"_s, u"Zelk"_s).contains(u"themeID"_s));
    EXPECT_EQ(buttonTexts(id), QStringList{u"Install"_s});
    EXPECT_TRUE(trashedNames().contains(u"ocean.md"_s));
}

TEST_F(MarketplaceViewTest, AThemeLackingAKeyShowsItsTextOnANeutralTile)
{
    // The body names three colours but no surface, which a full palette also holds, so it cannot
    // be read as a theme.
    vault.writeText(u".zelk/themes/broken.md"_s, u"# Broken\n\n> Three colours\n\naccent: 5457B8\naccentText: 3F4190\naccentSoft: E7E8F7\n"_s);
    view();
    click(filterRow("Installed"));
    QWidget *card = item(u"broken"_s);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->findChild<QWidget *>(u"swatches"_s));
    ASSERT_TRUE(button(u"broken"_s, "See what it says"));
    // The tile is the card's surface under the shade at 0.06, not the accent it names.
    const QImage picture = card->grab().toImage();
    QWidget *tile = card->findChild<QWidget *>(u"tile"_s);
    // The tile's point is translated into the card's coordinates because both colours are read
    // from a single picture of the card.
    const QPoint inside = tile->mapTo(card, QPoint(4, 20));
    const QColor surface = picture.pixelColor(card->width() - 3, card->height() / 2);
    const QColor seen = picture.pixelColor(inside);
    // Black at 0.06 over a colour leaves 0.94 of each channel: 255 gives 239.7, cut to 239. The
    // slack of 2 in near() absorbs such rounding.
    const QColor neutral(int(surface.red() * 0.94), int(surface.green() * 0.94), int(surface.blue() * 0.94));
    EXPECT_TRUE(near(seen, neutral)) << seen.name().toStdString() << " " << neutral.name().toStdString();
    // The wide slack makes this stricter, not looser: at least one channel must differ from the
    // named accent by more than 30.
    EXPECT_FALSE(near(seen, QColor(0x54, 0x57, 0xB8), 30));
}

TEST_F(MarketplaceViewTest, OneTextIsShownAtATime)
{
    view();
    click(button(u"week-summary"_s, "See what it says"));
    ASSERT_TRUE(item(u"week-summary"_s)->findChild<QWidget *>(u"preview"_s));
    EXPECT_EQ(item(u"week-summary"_s)->findChild<Label *>(u"previewText"_s)->text(), galleryItem(u"week-summary"_s).body);
    EXPECT_TRUE(button(u"week-summary"_s, "Hide"));
    // The card grows to hold the text; its row with it.
    EXPECT_GT(item(u"week-summary"_s)->height(), MarketplaceGrid::minimumCard);

    click(button(u"prepare-meeting"_s, "See what it says"));
    // Opening a second text closes the first, so the view holds at most one id in previewing(),
    // and none after Hide.
    EXPECT_FALSE(item(u"week-summary"_s)->findChild<QWidget *>(u"preview"_s));
    EXPECT_TRUE(item(u"prepare-meeting"_s)->findChild<QWidget *>(u"preview"_s));
    EXPECT_EQ(view().previewing(), u"prepare-meeting"_s);
    click(button(u"prepare-meeting"_s, "Hide"));
    EXPECT_FALSE(view().previewing());
    EXPECT_TRUE(view().findChildren<QWidget *>(u"preview"_s).isEmpty());
}

TEST(MarketplaceIcons, EveryCatalogueItemHasAPicture)
{
    // Needs neither a vault nor a screen: the icon's name is worked out from the item alone, and
    // an image of that name must exist among the icons.
    for (const VaultItem &item : Gallery::items(Guide::Language::english)) {
        SCOPED_TRACE(item.id().toStdString());
        EXPECT_TRUE(DesignResources::image(MarketplaceView::icon(item), u"Icons"_s));
    }
}

TEST_F(MarketplaceViewTest, AnOwnSkillHasTheAiIconAndNoCategory)
{
    vault.writeText(u".zelk/skills/mine.md"_s, u"# My own\n\n> Mine\n\nDo it.\n"_s);
    view();
    // The user's skill is the only one installed here, so the front of the list is that skill.
    EXPECT_EQ(MarketplaceView::icon(view().installedItems().front()), u"ai"_s);
    EXPECT_EQ(MarketplaceView::icon(galleryItem(u"week-summary"_s)), u"home"_s);
    EXPECT_EQ(MarketplaceView::icon(galleryItem(u"ocean"_s)), u"pen"_s);
    EXPECT_TRUE(shownIDs().contains(u"mine"_s));
    for (const char *category : {"Organize", "Meetings", "Projects", "Writing", "Research"}) {
        SCOPED_TRACE(category);
        click(filterRow(category));
        EXPECT_FALSE(shownIDs().contains(u"mine"_s));
        // Without this an empty list would also satisfy the check above; each category has to show
        // something while leaving the user's skill out.
        EXPECT_GT(results(), 0);
        // The second click releases the category, so the next one is tested alone and the full
        // list is back after the loop.
        click(filterRow(category));
    }
    EXPECT_TRUE(shownIDs().contains(u"mine"_s));

    // Removed, it leaves the list, and its file is kept in the Trash.
    click(filterRow("Installed"));
    click(button(u"mine"_s, "Remove"));
    // Unlike a built-in skill, this one has no catalogue entry to fall back to, so it vanishes
    // from the list.
    EXPECT_FALSE(shownIDs().contains(u"mine"_s));
    EXPECT_TRUE(trashedNames().contains(u"mine.md"_s));
}

TEST_F(MarketplaceViewTest, WithoutAVaultInstallWritesNothing)
{
    // Replaces the vault given in SetUp. Its folder is still on disk, which lets the test look
    // there and see that nothing was written.
    model.setVault(std::nullopt);
    view();
    EXPECT_EQ(count("Installed"), 0);
    click(button(u"week-summary"_s, "Install"));
    EXPECT_FALSE(QFileInfo::exists(vault.file(u".zelk"_s)));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(buttonTexts(u"week-summary"_s), (QStringList{u"Install"_s, u"See what it says"_s}));
    // The editor's Save writes nothing either, and closes.
    click(view().findChild<QAbstractButton *>(u"newSkill"_s));
    QTest::keyClicks(view().editor()->nameField()->lineEdit(), u"Name"_s);
    QTest::keyClicks(view().editor()->bodyEditor(), u"Body"_s);
    click(view().editor()->saveButton());
    EXPECT_FALSE(view().editor());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(results(), 41);
}

TEST_F(MarketplaceViewTest, TheLayoutChoiceIsKeptAndReadFromText)
{
    view();
    EXPECT_TRUE(view().showsCards());
    EXPECT_TRUE(view().grid());
    click(button(&view(), u"List"_s));
    EXPECT_FALSE(view().showsCards());
    EXPECT_FALSE(view().grid());
    EXPECT_TRUE(view().findChild<QWidget *>(u"list"_s));
    // Counting direct children only counts the rows themselves. The list makes all 41 at once,
    // whereas the grid makes just the cards near the view.
    EXPECT_EQ(view().findChild<QWidget *>(u"list"_s)->findChildren<QWidget *>(u"item"_s, Qt::FindDirectChildrenOnly).size(), 41);
    EXPECT_EQ(QSettings(u"Zelk"_s, u"Zelk"_s).value(u"marketplaceCards"_s).toBool(), false);
    click(button(u"week-summary"_s, "Install"));
    EXPECT_TRUE(item(u"week-summary"_s)->findChild<QWidget *>(u"badge"_s));

    // As the settings file holds it: the text "false".
    closeView();
    // The value is stored as text while no view is open, and the next view() builds a new one that
    // reads it. QVariant turns the text "false" into false, though most non-empty texts count as
    // true.
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"marketplaceCards"_s, u"false"_s);
    EXPECT_FALSE(view().showsCards());
    closeView();
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"marketplaceCards"_s, u"true"_s);
    EXPECT_TRUE(view().showsCards());
}

TEST_F(MarketplaceViewTest, TheRouteShowsTheScreen)
{
    AppEntry::registerScreens();
    ASSERT_TRUE(DetailRegistry::shared().has(Route::marketplace));
    // The maker returns a new widget without a parent, so the unique_ptr owns it and deletes it
    // when the test ends. Screens have to be registered before the entry is asked for.
    std::unique_ptr<QWidget> screen(DetailRegistry::shared().entry(Route::marketplace).make(&model, Route(Route::marketplace)));
    EXPECT_TRUE(qobject_cast<MarketplaceView *>(screen.get()));
}
