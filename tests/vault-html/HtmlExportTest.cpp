// Export HTML of real note files, checked by an outside HTML parser (xmllint) and read back
// as rich text the way the PDF and DOCX export loads it.
#include "TestSupport.h"
#include "support/TextFile.h"
#include "vault/MarkdownFile.h"
#include "vault/MarkdownHtml.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

QString str(const char *text) { return QString::fromUtf8(text); }

// Parses a fixture and renders only its body, so frontmatter never reaches the page. The title is
// the file name without its last extension: "Project plan.md" gives "Project plan".
QString pageOf(const QString &fileName)
{
    const MarkdownFile file = MarkdownFile::parse(TextFile::read(test::fixturePath(fileName)));
    return MarkdownHTML::render(QFileInfo(fileName).completeBaseName(), file.body);
}

// Lists the folder at run time, so a new .md fixture is covered by the parser test without being
// named there.
QStringList fixtures()
{
    return QDir(test::fixturePath(QString())).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
}

// Collects the distinct link targets in order of first appearance. One link can span several
// fragments, since each change of format starts a new one, so repeats are dropped; two separate
// links to the same address therefore also count once.
QStringList anchors(const QTextDocument &document)
{
    QStringList hrefs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !hrefs.contains(format.anchorHref()))
                hrefs << format.anchorHref();
        }
    }
    return hrefs;
}

// Looks only at direct children of the root frame; a table nested inside another frame or table is
// not found.
QList<QTextTable *> tables(QTextDocument &document)
{
    QList<QTextTable *> found;
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            found << table;
    }
    return found;
}

// Selects from the first to the last position of the cell. selectedText marks a paragraph break
// with U+2029 instead of a line feed, which matters when a cell with several paragraphs is
// compared.
QString cellText(QTextTable *table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

} // namespace

TEST(HtmlExport, EveryFixturePassesAnHtmlParser)
{
    const QStringList names = fixtures();
    // Without a lower bound, a wrong fixture path would give an empty list and the loop would pass
    // without checking anything.
    ASSERT_GE(names.size(), 3);
    test::TempFolder folder;
    for (const QString &name : names) {
        const QString path = folder.write(name + QStringLiteral(".html"), pageOf(name).toUtf8());
        QProcess xmllint;
        xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), path});
        // False both when xmllint cannot be started and when it takes longer than 30 seconds.
        ASSERT_TRUE(xmllint.waitForFinished(30000)) << "xmllint did not run";
        EXPECT_EQ(xmllint.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(xmllint.exitCode(), 0) << name.toStdString();
        // The HTML parser recovers from bad markup and can report it while still exiting with 0,
        // so silence on standard error is the stricter check.
        EXPECT_EQ(xmllint.readAllStandardError().toStdString(), std::string()) << name.toStdString();
    }
}

TEST(HtmlExport, ReadsBackAsRichText)
{
    QTextDocument document;
    document.setHtml(pageOf(QStringLiteral("Project plan.md")));
    const QString text = document.toPlainText();

    // What the reader sees: the title, prose without markup, task boxes without meta tags.
    for (const char *expected : {"Project plan", "Website relaunch", "The relaunch of example.org with new pages & a <nav> bar.",
                                 "\u2610 Draft the copy", "\u2611 Book the venue", "\u2611 Ship the notes",
                                 "Second step with Budget", "Keep it simple and fast.",
                                 "<div class=\"hero\">Tom & Jerry</div>\n**not bold**"}) {
        EXPECT_TRUE(text.contains(str(expected))) << expected << "\n--- in ---\n" << text.toStdString();
    }
    // "**example" is looked for rather than "**" alone, because the code block expected above
    // rightly shows "**not bold**". A visible "&amp;" would mean that text was escaped twice.
    for (const char *absent : {"#due/", "#prio/", "#block/", "#dur/", "[[", "**example", "&amp;"})
        EXPECT_FALSE(text.contains(str(absent))) << absent;

    // Bold and italic survive as character formats.
    const int boldAt = int(text.indexOf(QStringLiteral("example.org")));
    ASSERT_GE(boldAt, 0);
    QTextCursor cursor(&document);
    // A cursor's charFormat describes the character before it, so the position must be one past
    // the start to read the "e" of example.org.
    cursor.setPosition(boldAt + 1);
    EXPECT_GT(cursor.charFormat().fontWeight(), int(QFont::Normal));

    // The table: header and rows, escaped pipe, pipe in code, wiki-link alias, short row padded.
    const QList<QTextTable *> found = tables(document);
    ASSERT_EQ(found.size(), 1);
    QTextTable *table = found.first();
    EXPECT_EQ(table->columns(), 3);
    // One header row and three body rows; row 0 is the header in the checks below.
    EXPECT_EQ(table->rows(), 4);
    EXPECT_EQ(cellText(table, 0, 0), str("Item"));
    EXPECT_EQ(cellText(table, 1, 1), str("12 | 14"));
    EXPECT_EQ(cellText(table, 1, 2), str("a | b"));
    EXPECT_EQ(cellText(table, 2, 0), str("Design"));
    EXPECT_EQ(cellText(table, 2, 2), str("our vendor"));
    EXPECT_EQ(cellText(table, 3, 0), str("Short"));
    // The short row still has a third cell, which is empty.
    EXPECT_EQ(cellText(table, 3, 2), QString());

    // Addresses come back whole, the quotes and stars in them included.
    EXPECT_EQ(anchors(document), (QStringList{str("https://example.com/docs?a=1&b=2"),
                                              str("https://example.com/search?q=\"notes\"&lang=en"),
                                              str("https://example.com/a/*b*/c")}));
}

TEST(HtmlExport, EdgeCasesAndUnicodeReadBack)
{
    QTextDocument edges;
    edges.setHtml(pageOf(QStringLiteral("Edge cases.md")));
    const QString text = edges.toPlainText();
    // Tags such as <script> can appear in the plain text only if render escaped them; setHtml
    // would take raw ones as markup.
    for (const char *expected : {"#### Four hashes stay text", "| lonely pipe line", "<script>alert(\"x\")</script>",
                                 "Ampersand & less < more >", "unclosed fence <tag>\n- still code", "1.5 litres does not"})
        EXPECT_TRUE(text.contains(str(expected))) << expected << "\n--- in ---\n" << text.toStdString();
    // A single line with a pipe must stay a paragraph and not turn into a table.
    EXPECT_TRUE(tables(edges).isEmpty());

    QTextDocument unicode;
    unicode.setHtml(pageOf(QStringLiteral("Unicode.md")));
    const QString utext = unicode.toPlainText();
    for (const char *expected : {"Café ☕ notes", "Grüße aus São Paulo — 東京 and 😀 emoji.", "\u2610 Réserver la salle"})
        EXPECT_TRUE(utext.contains(str(expected))) << expected << "\n--- in ---\n" << utext.toStdString();
    // The reminder tag is taken out of the task's text, as the other meta tags are in the project
    // plan.
    EXPECT_FALSE(utext.contains(QStringLiteral("#remind/")));
    const QList<QTextTable *> found = tables(unicode);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(cellText(found.first(), 1, 0), str("Crème brûlée"));
    EXPECT_EQ(cellText(found.first(), 1, 1), str("½"));
}
