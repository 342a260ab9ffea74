// The styling pass read as tables: each case's full result with the caret away and with the
// caret on a given line, the pictures looked up in a copy of the fixture vault, and the mends
// of the picture cache (vault switch, changed file, broken embeds walked once per snapshot).
#include "TestSupport.h"

#include "design/DiagramSnapshot.h"
#include "design/MarkdownStyler.h"
#include "views/editor/StyleResult.h"
#include "views/editor/TableRenderer.h"
#include "views/editor/VaultImages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace zelk::test {

// No web engine here: it refuses to run as root with its sandbox, which is how the suite runs.
// Mermaid pictures are drawn in the screenshot program.
void beforeApplication() { MarkdownStyler::drawsMermaid = false; }

namespace {

// One text with two expected readings: no active line at first, then the line holding the caret.
// The expected lines must match the styler's description in full and in order, so an extra run
// fails a case just as a missing one does. Equal lists state that the caret makes no difference
// there.
struct GoldenCase
{
    const char *name;
    QString text;
    // The character the caret is at in the second reading (its line is the active one).
    qsizetype caret;
    std::vector<std::string> withoutCaret;
    std::vector<std::string> withCaret;
};

// Runs the styler and returns its description as standard strings, which GoogleTest prints
// readably on a mismatch. Without a caret no line is active; with one, the caret is widened to the
// range of its whole line, as the styler works by lines.
std::vector<std::string> decorated(const QString &text, std::optional<qsizetype> caret, qreal width = 600)
{
    std::optional<TextRange> active;
    if (caret)
        active = MarkdownStyler::lineAt(text, *caret);
    std::vector<std::string> lines;
    for (const QString &line : MarkdownStyler::decorate(text, active, width).describe())
        lines.push_back(line.toStdString());
    return lines;
}

// Fills 99 characters and a break, so that the next line starts at exactly 100 and offsets counted
// from the line instead of the text stand out.
QString filler() { return QString(99, u'x') + u'\n'; }

// In "run 2+4" the first number is the start and the second the length, so "**word**" has markers
// at 0+2 and 6+2 around the word at 2+4. Away from the caret the markers are hidden; on its line
// they turn dim so they can be edited. Note links are the exception and keep their brackets
// hidden. Empty lists state that nothing is styled, as for "#1". In the indented task, 100 for the
// filler plus 2 blanks puts the box at 102 and its text at 108.
std::vector<GoldenCase> goldenCases()
{
    return {
        {"BoldWord", str("**word**"), 0,
         {"run 0+2 hidden", "run 2+4 semibold 15", "run 6+2 hidden"},
         {"run 0+2 ink3", "run 2+4 semibold 15", "run 6+2 ink3"}},
        {"BoldAfterBlankOpensNothing", str("** x**"), 0, {}, {}},
        {"ItalicNeverInsideBold", str("**bold** and *it*"), 0,
         {"run 0+2 hidden", "run 2+4 semibold 15", "run 6+2 hidden", "run 13+1 hidden", "run 14+2 italic 15",
          "run 16+1 hidden"},
         {"run 0+2 ink3", "run 2+4 semibold 15", "run 6+2 ink3", "run 13+1 ink3", "run 14+2 italic 15",
          "run 16+1 ink3"}},
        {"FourHashesNoHeading", str("#### x"), 0, {}, {}},
        {"ThreeHashesHeading", str("### x"), 0, {"run 0+4 hidden", "run 4+1 semibold 16"},
         {"run 0+4 semibold 16 ink3", "run 4+1 semibold 16"}},
        {"AccentedTag", str("#café"), 0,
         {"run 0+5 medium 14 link", "badge 0+5", "link 0+5 zelk-tag:café"},
         {"run 0+5 medium 14 link", "badge 0+5", "link 0+5 zelk-tag:café"}},
        {"HashInsideWordNoTag", str("a#b"), 0, {}, {}},
        {"HashDigitNoTag", str("#1"), 0, {}, {}},
        {"NestedTagIsOneLink", str("#area/sub-x"), 0,
         {"run 0+11 medium 14 link", "badge 0+11", "link 0+11 zelk-tag:area/sub-x"},
         {"run 0+11 medium 14 link", "badge 0+11", "link 0+11 zelk-tag:area/sub-x"}},
        {"NoteLinkBracketsHiddenOnCaretLine", str("[[Plan|alias]]"), 3,
         {"run 0+2 hidden", "run 2+10 medium 14 link", "run 12+2 hidden", "badge 2+10", "link 2+10 zelk-note:Plan|alias"},
         {"run 0+2 hidden", "run 2+10 medium 14 link", "run 12+2 hidden", "badge 2+10", "link 2+10 zelk-note:Plan|alias"}},
        {"ImageEmbedIsNoNoteLink", str("x ![[a.png]]"), 0, {}, {}},
        {"IndentedDoneTaskAtHundred", filler() + str("  - [x] Buy milk"), 104,
         {"run 102+6 clear", "run 108+8 ink3 strike", "mark 102 done", "link 102+6 zelk-task:102"},
         {"run 102+6 clear", "run 108+8 ink3 strike", "mark 102 done", "link 102+6 zelk-task:102"}},
        {"BulletKeepsRoom", str("- item"), 0, {"run 0+2 clear", "mark 0 bullet"}, {"run 0+2 clear", "mark 0 bullet"}},
        {"TaskIsNoBullet", str("- [ ] item"), 0,
         {"run 0+6 clear", "mark 0 open", "link 0+6 zelk-task:0"},
         {"run 0+6 clear", "mark 0 open", "link 0+6 zelk-task:0"}},
        {"RuleOnCaretLineShowsDashes", str("---"), 0, {"run 0+3 clear", "mark 0 rule"}, {"run 0+3 ink3"}},
        {"QuoteBar", str("> said"), 0, {"run 0+2 clear", "run 2+4 ink2", "mark 0 quote"},
         {"run 0+2 clear", "run 2+4 ink2", "mark 0 quote"}},
        {"FenceUndoesStylingButNotCallouts", str("```\n**b** #t\n> [!NOTE] Title\n```"), 15,
         // The fence's first line and closing backticks dim, the rest is raw; the callout
         // inside is still filled, its marker hidden and its title coloured.
         {"run 0+4 mono 13 ink3 fill:code", "run 4+9 mono 13 ink fill:code", "run 13+10 hidden",
          "run 23+5 semibold 15 accent fill:note", "run 28+1 mono 13 ink fill:code", "run 29+3 mono 13 ink3 fill:code"},
         {"run 0+4 mono 13 ink3 fill:code", "run 4+9 mono 13 ink fill:code", "run 13+10 mono 13 ink3 fill:note",
          "run 23+5 semibold 15 accent fill:note", "run 28+1 mono 13 ink fill:code", "run 29+3 mono 13 ink3 fill:code"}},
        {"ImageMarkIsNoWebLink", str("![site](https://a.org)"), 0, {}, {}},
        {"HeadingWithATag", str("# Plan #tag"), 0,
         {"run 0+2 hidden", "run 2+5 semibold 22", "run 7+4 medium 14 link", "badge 7+4", "link 7+4 zelk-tag:tag"},
         {"run 0+2 semibold 22 ink3", "run 2+5 semibold 22", "run 7+4 medium 14 link", "badge 7+4", "link 7+4 zelk-tag:tag"}},
        {"WebLink", str("[site](https://a.org)"), 0,
         {"run 0+1 hidden", "run 1+4 link underline", "run 5+16 hidden", "link 1+4 https://a.org"},
         {"run 0+1 ink3", "run 1+4 link underline", "run 5+16 ink3", "link 1+4 https://a.org"}},
    };
}

void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.name; }

class StylerGolden : public ::testing::TestWithParam<GoldenCase>
{};

// Both readings use the same text and width, so a difference between them comes from the active
// line alone.
TEST_P(StylerGolden, MatchesItsTable)
{
    const GoldenCase &c = GetParam();
    EXPECT_EQ(decorated(c.text, std::nullopt), c.withoutCaret);
    EXPECT_EQ(decorated(c.text, c.caret), c.withCaret);
}

INSTANTIATE_TEST_SUITE_P(Cases, StylerGolden, ::testing::ValuesIn(goldenCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// A table is drawn as a picture unless the caret is on one of its lines. The checks go from no
// caret, to the line right below, to the table's last row.
TEST(StylerTables, DrawnWithCaretAfterItSourceWithCaretOnItsLastLine)
{
    const QString text = str("| a | b |\n| --- | --- |\n| 1 | 2 |\nafter");
    const qsizetype lastLine = text.indexOf(str("| 1"));
    const qsizetype after = text.indexOf(str("after"));
    const StyleResult away = MarkdownStyler::decorate(text, std::nullopt, 600);
    ASSERT_EQ(away.images.size(), 1u);
    // The second number is a length: the text before "after" has 34 characters, and the range
    // takes 33 of them, leaving out the last row's line break.
    EXPECT_EQ(away.images[0].range, (TextRange{0, after - 1}));
    const StyleResult below = MarkdownStyler::decorate(text, MarkdownStyler::lineAt(text, after + 2), 600);
    ASSERT_EQ(below.images.size(), 1u);
    EXPECT_EQ(below.images[0].range, (TextRange{0, after - 1}));
    // The source takes no room but its last line makes room for the card.
    EXPECT_EQ(below.runs.back().range, (TextRange{lastLine, after - 1 - lastLine}));
    // The room must be larger than the picture's height, or the card would overlap the line below
    // it.
    EXPECT_GT(below.runs.back().style.room, below.images[0].image.size.height());
    EXPECT_TRUE(MarkdownStyler::decorate(text, MarkdownStyler::lineAt(text, lastLine + 1), 600).images.empty());
}

// Looks up by character position. Position 9 is in the plain word between the two links, and 14 is
// the first letter after the hash.
TEST(StylerLookups, LinkAndPictureUnderACharacter)
{
    const QString text = str("[[Plan]] and #tag\n| a | b |\n| - | - |\n");
    const StyleResult result = MarkdownStyler::decorate(text, std::nullopt, 600);
    ASSERT_TRUE(result.linkAt(3));
    EXPECT_EQ(result.linkAt(3)->target, str("zelk-note:Plan"));
    EXPECT_FALSE(result.linkAt(9));
    ASSERT_TRUE(result.linkAt(14));
    EXPECT_EQ(result.linkAt(14)->target, str("zelk-tag:tag"));
    EXPECT_FALSE(result.imageAt(5));
    ASSERT_TRUE(result.imageAt(text.indexOf(str("| -"))));
    // The position asked for is in the table's second line, but the answer is the picture of the
    // whole table, which starts at its first line.
    EXPECT_EQ(result.imageAt(text.indexOf(str("| -")))->range.start, text.indexOf(str("| a")));
}

// The same two table lines are drawn when they stand outside a fence, so the fence alone keeps
// them as source.
TEST(StylerTables, InsideAFenceNeverDrawn)
{
    EXPECT_TRUE(MarkdownStyler::decorate(str("```\n| a | b |\n| - | - |\n```"), std::nullopt, 600).images.empty());
}

// A query without matches still gets a picture, with a row that says so, instead of falling back
// to its source.
TEST(StylerQuery, EmptyResultShowsNothingFound)
{
    // The snapshot is a static that queries read, so it is set here and does not depend on which
    // test ran before.
    MarkdownStyler::snapshot = VaultSnapshot::empty();
    const QString text = str("intro\n```query\ntag: nowhere\n```\n");
    const StyleResult result = MarkdownStyler::decorate(text, std::nullopt, 600);
    ASSERT_EQ(result.images.size(), 1u);
    // The block starts after "intro" and its break, at 6. The length leaves out those 6 characters
    // and the final line break, hence the 7.
    EXPECT_EQ(result.images[0].range, (TextRange{6, text.size() - 7}));
    EXPECT_TRUE(result.images[0].image.identity.endsWith(str("| Nothing found |  |  |"))) << result.images[0].image.identity.toStdString();
    // On the caret's line the block stays its source.
    EXPECT_TRUE(MarkdownStyler::decorate(text, MarkdownStyler::lineAt(text, 10), 600).images.empty());
}

// A bar inside a note's title has to be escaped in the generated table, or it would split the
// title into two cells and shift the folder out of its column.
TEST(StylerQuery, TitlesKeepTheirBars)
{
    TempFolder folder;
    copyFolder(fixturePath(str("vault")), folder.path());
    MarkdownStyler::snapshot = Vault(folder.path()).scan();
    const StyleResult result = MarkdownStyler::decorate(str("```query\ntag: launch\nsort: title\n```"), std::nullopt, 600);
    ASSERT_EQ(result.images.size(), 1u);
    // The picture's identity contains the table source it was drawn from, so the rows can be
    // checked without reading pixels.
    const QString source = result.images[0].image.identity;
    EXPECT_TRUE(source.contains(str("| Copy \\| draft | Projects / Website |"))) << source.toStdString();
    EXPECT_TRUE(source.contains(str("| Launch checklist | Projects / Website |"))) << source.toStdString();
    // The snapshot describes a temporary folder that is about to go, so the shared one is emptied
    // again.
    MarkdownStyler::snapshot = VaultSnapshot::empty();
}

// Gives each test its own copy of the fixture vault, so a test may change or add files. The vault,
// the snapshot and the picture cache are static and outlive a test, which is why they are reset
// around it.
class StylerPictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copyFolder(fixturePath(str("vault")), folder.path());
        // Cleared first, so that no picture or failed lookup from an earlier test answers for the
        // new folder.
        VaultImages::clearCache();
        DiagramSnapshot::setVault(Vault(folder.path()));
    }
    void TearDown() override
    {
        DiagramSnapshot::setVault(std::nullopt);
        VaultImages::clearCache();
        MarkdownStyler::snapshot = VaultSnapshot::empty();
    }
    // Size of the first picture in the text. Without one it returns a default QSizeF, whose
    // isEmpty() is true, so callers can test for "no picture" directly.
    static QSizeF pictureOf(const QString &text)
    {
        const StyleResult result = MarkdownStyler::decorate(text, std::nullopt, 600);
        return result.images.empty() ? QSizeF() : result.images[0].image.size;
    }

    TempFolder folder;
};

// A picture is found by its file name alone: the case may differ, and a wrong folder in the path
// does no harm. The width after the bar leaves the reported size alone, which stays that of the
// file.
TEST_F(StylerPictures, NameInCapitalsFindsTheFileInASubfolder)
{
    EXPECT_EQ(pictureOf(str("![[IMG.PNG]]")), QSizeF(360, 160));
    EXPECT_EQ(pictureOf(str("![[img.png|120]]")), QSizeF(360, 160));
    EXPECT_EQ(pictureOf(str("![pic](elsewhere/img.png)")), QSizeF(360, 160));
}

// The size is the file's own even where it is wider than the 600 of the styling pass; fitting to
// the width affects only the room in the text.
TEST_F(StylerPictures, WebpAndHeicAreRead)
{
    EXPECT_EQ(pictureOf(str("![[photo.webp]]")), QSizeF(1600, 400));
    EXPECT_EQ(pictureOf(str("![[sky.heic]]")), QSizeF(320, 200));
}

// Two reasons for having no picture: the address lies outside the vault, or the caret is on the
// embed's line.
TEST_F(StylerPictures, WebAddressesAndCaretLineStaySource)
{
    EXPECT_TRUE(pictureOf(str("![pic](https://example.org/img.png)")).isEmpty());
    const QString text = str("![[img.png]]");
    EXPECT_TRUE(MarkdownStyler::decorate(text, MarkdownStyler::lineAt(text, 0), 600).images.empty());
}

TEST_F(StylerPictures, RoomIsScaledToTheWidth)
{
    const StyleResult result = MarkdownStyler::decorate(str("![[photo.webp]]"), std::nullopt, 400);
    ASSERT_EQ(result.runs.size(), 1u);
    // The picture is 1600 by 400, so a width of 400 scales it by 0.25 to a height of 100, and 14
    // are added, giving 114. A quarter is exact in floating point, so plain equality works.
    EXPECT_EQ(result.runs[0].style.room, 400.0f / 1600 * 400 + 14);
}

// Both vaults hold an img.png of a different size. The first lookup fills the cache, so a cache
// keyed by the embed's name alone would return 360 by 160 again.
TEST_F(StylerPictures, AnotherVaultShowsItsOwnPicture)
{
    EXPECT_EQ(pictureOf(str("![[img.png]]")), QSizeF(360, 160));
    TempFolder other;
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    // QImage::save creates no folders, so the path must exist first. Two levels also make the
    // lookup descend into subfolders.
    QDir().mkpath(other.file(str("deep/er")));
    ASSERT_TRUE(small.save(other.file(str("deep/er/img.png"))));
    DiagramSnapshot::setVault(Vault(other.path()));
    EXPECT_EQ(pictureOf(str("![[img.png]]")), QSizeF(40, 30));
}

// Reads the picture once to fill the cache, then overwrites the same path. The second read must
// notice the change without the cache being cleared.
TEST_F(StylerPictures, ChangedFileIsReadAgain)
{
    EXPECT_EQ(pictureOf(str("![[img.png]]")), QSizeF(360, 160));
    const QString path = folder.file(str("Assets/pictures/img.png"));
    QImage other(50, 20, QImage::Format_RGB32);
    other.fill(Qt::blue);
    ASSERT_TRUE(other.save(path));
    // A modification time the first read cannot have seen.
    struct utimbuf times{1000000000, 1000000000};
    // Set by hand because a file rewritten right after the first read could carry the same time on
    // a file system with coarse stamps, and the test would then fail by chance.
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    EXPECT_EQ(pictureOf(str("![[img.png]]")), QSizeF(50, 20));
}

// A missing file costs a walk through the vault, and styling runs often, so a failed lookup is
// remembered until the snapshot changes. The counter shows how many walks were really made.
TEST_F(StylerPictures, BrokenEmbedIsLookedForOncePerSnapshot)
{
    MarkdownStyler::snapshot = Vault(folder.path()).scan();
    // The counter keeps running across tests, so only differences from this value mean anything.
    // It is read after the scan and before the first lookup.
    const quint64 before = VaultImages::walks();
    EXPECT_TRUE(pictureOf(str("![[missing.png]]")).isEmpty());
    EXPECT_TRUE(pictureOf(str("![[missing.png]]")).isEmpty());
    EXPECT_EQ(VaultImages::walks(), before + 1);
    // The file arrives with the next scan.
    QImage late(10, 10, QImage::Format_RGB32);
    late.fill(Qt::green);
    ASSERT_TRUE(late.save(folder.file(str("missing.png"))));
    // The file exists by now, but the snapshot is the same, so the remembered miss still answers.
    EXPECT_TRUE(pictureOf(str("![[missing.png]]")).isEmpty());
    folder.writeText(str("Notes/new.md"), str("![[missing.png]]"));
    // A new snapshot makes the earlier miss void; the next lookup walks once more and finds the
    // file, two walks in all.
    MarkdownStyler::snapshot = Vault(folder.path()).scan();
    EXPECT_EQ(pictureOf(str("![[missing.png]]")), QSizeF(10, 10));
    EXPECT_EQ(VaultImages::walks(), before + 2);
}

// A canvas embed yields both a picture of a fixed size and a diagram entry with the name without
// its extension. A caret on its line or a name not in the vault leaves the source.
TEST_F(StylerPictures, CanvasEmbedDrawsTheDiagram)
{
    const QString text = str("![[Launch plan.canvas]]");
    const StyleResult result = MarkdownStyler::decorate(text, std::nullopt, 600);
    ASSERT_EQ(result.images.size(), 1u);
    EXPECT_EQ(result.images[0].image.size, QSizeF(DiagramSnapshot::size));
    ASSERT_EQ(result.diagrams.size(), 1u);
    EXPECT_EQ(result.diagrams[0].name, str("Launch plan"));
    EXPECT_TRUE(MarkdownStyler::decorate(text, MarkdownStyler::lineAt(text, 0), 600).images.empty());
    EXPECT_TRUE(MarkdownStyler::decorate(str("![[Nowhere.canvas]]"), std::nullopt, 600).images.empty());
}

// Drawing of Mermaid blocks is switched off for this program, so the block must fall back to code
// styling instead of vanishing or leaving an empty space.
TEST(StylerMermaid, BlockStaysSourceWithoutARenderer)
{
    const StyleResult result = MarkdownStyler::decorate(str("```mermaid\ngraph LR\n  A --> B\n```"), std::nullopt, 600);
    EXPECT_TRUE(result.images.empty());
    ASSERT_FALSE(result.runs.empty());
    EXPECT_EQ(result.runs.front().style.family, TextStyle::Family::mono);
}

} // namespace

} // namespace zelk::test
