/*
 * Checks how MarkdownTable reads pipe tables at three levels: parse for a whole block of text,
 * cells for one line, and plain for the text and boldness of one cell. Parse yields a value that
 * may be absent, so the tests assert it before they look at header, alignments and rows. Two small
 * helpers build string lists and joined lines to keep the cases short.
 */
#include "vault/MarkdownTable.h"

#include <gtest/gtest.h>

using namespace zelk;
using Align = MarkdownTable::Alignment;

namespace {

QStringList list(std::initializer_list<const char *> parts)
{
    QStringList out;
    for (const char *p : parts)
        out << QString::fromUtf8(p);
    return out;
}

// Puts line feeds between the parts but none after the last one, so line endings need a test of
// their own.
QString lines(std::initializer_list<const char *> parts)
{
    return list(parts).join(QLatin1Char('\n'));
}

} // namespace

TEST(MarkdownTable, ReadsHeaderAlignmentsAndRows)
{
    // Colons in the separator set the alignment: one in front is left, both sides is center, one
    // behind is right, and none falls back to left. A single dash is enough for a column.
    const auto table = MarkdownTable::parse(lines({"| Name | Count | Price | Note |", "|:--- | :---: | ---:| - |", "| Tea | 2 | 3.50 | hot |"}));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->header, list({"Name", "Count", "Price", "Note"}));
    EXPECT_EQ(table->alignments, (std::vector<Align>{Align::left, Align::center, Align::right, Align::left}));
    // Asserted because the next check indexes the first row.
    ASSERT_EQ(table->rows.size(), 1u);
    EXPECT_EQ(table->rows[0], list({"Tea", "2", "3.50", "hot"}));
}

TEST(MarkdownTable, RefusesWhatIsNoTable)
{
    // Each text breaks one condition: a separator line must exist, hold unbroken dashes, and have
    // no fewer cells than the header, as with three header cells over two.
    const struct { const char *name; QString text; } cases[] = {
        {"single line", lines({"| a | b |"})},
        {"blank inside dashes", lines({"| a | b |", "| - - | --- |"})},
        {"letter in separator", lines({"| a | b |", "| --- | -x- |"})},
        {"header wider than separator", lines({"| a | b | c |", "| --- | --- |"})},
        {"empty separator", lines({"| a |", "|"})},
        {"nothing", QString()},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(MarkdownTable::parse(c.text)) << c.name;
}

TEST(MarkdownTable, FitsRowsToTheHeader)
{
    // The header fixes the width at three cells. "one" is padded with two empty cells, and the row
    // of five loses 4 and 5. A row of blanks between pipes still counts as a row, unlike an empty
    // line. Outer pipes are optional.
    const auto table = MarkdownTable::parse(lines({"a | b | c", "--- | --- | ---", "| one |", "| 1 | 2 | 3 | 4 | 5 |", "|   |"}));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rows.size(), 3u);
    EXPECT_EQ(table->rows[0], list({"one", "", ""}));
    EXPECT_EQ(table->rows[1], list({"1", "2", "3"}));
    EXPECT_EQ(table->rows[2], list({"", "", ""}));
}

TEST(MarkdownTable, SkipsBlankLinesAndAcceptsWindowsLineEnds)
{
    // A blank line may even stand between header and separator, and no carriage return may be left
    // in a cell.
    const auto table = MarkdownTable::parse(QStringLiteral("| a | b |\r\n\r\n| -- | -- |\n\n| x | y |\r\n"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->header, list({"a", "b"}));
    ASSERT_EQ(table->rows.size(), 1u);
    EXPECT_EQ(table->rows[0], list({"x", "y"}));
}

TEST(MarkdownTable, TextOverDashesIsAOneColumnTable)
{
    // No pipe is needed at all: each line is then a single cell.
    const auto table = MarkdownTable::parse(lines({"Shopping", "---", "Milk"}));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->header, list({"Shopping"}));
    EXPECT_EQ(table->rows, std::vector<QStringList>{list({"Milk"})});
}

TEST(MarkdownTable, SplitsCells)
{
    // A pipe does not split when it is escaped, inside backticks or inside a [[link]]. Only the
    // escape is resolved here, its backslash going away; the other marks stay in the cell. A lone
    // pipe gives no cells, whereas blanks between two pipes give an empty one.
    const struct { const char *line; std::vector<const char *> cells; } cases[] = {
        {R"(| a \| b | c |)", {"a | b", "c"}},
        {"| `x | y` | z |", {"`x | y`", "z"}},
        {"| [[Plan|the plan]] | z |", {"[[Plan|the plan]]", "z"}},
        {"| a | b", {"a", "b"}},
        {"| a | b |", {"a", "b"}},
        {"| a |   | b |", {"a", "", "b"}},
        {"a", {"a"}},
        {"|", {}},
        {"  ", {}},
        {"| ] ] | [ [ |", {"] ]", "[ ["}},
    };
    for (const auto &c : cases) {
        QStringList expected;
        for (const char *cell : c.cells)
            expected << QString::fromUtf8(cell);
        EXPECT_EQ(MarkdownTable::cells(QString::fromUtf8(c.line)), expected) << c.line;
    }
}

TEST(MarkdownTable, PlainTextOfCells)
{
    // One bold part marks the whole cell as bold, but "****" encloses nothing and does not. Single
    // asterisks and web links are kept as typed.
    const struct { const char *cell; const char *text; bool bold; } cases[] = {
        {"**Total**", "Total", true},
        {"****", "", false},
        {"**a** and **b**", "a and b", true},
        {"[[Trip plan|Plan]]", "Plan", false},
        {"[[Trip plan]]", "Trip plan", false},
        {"`code` *soft* [site](https://x.org)", "code *soft* [site](https://x.org)", false},
    };
    for (const auto &c : cases) {
        const auto plain = MarkdownTable::plain(QString::fromUtf8(c.cell));
        EXPECT_EQ(plain.text, QString::fromUtf8(c.text)) << c.cell;
        EXPECT_EQ(plain.isBold, c.bold) << c.cell;
    }
}
