// Notes exported as PDF and DOCX, read back by real peers: poppler's pdfinfo and pdftotext,
// pandoc and python-docx, unzip. The model's export asks through the save-dialog seam and
// reports by a notice; an existing file is replaced only by a complete one.
#include "TestSupport.h"
#include "model/AppModel.h"
#include "model/NoteExport.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace zelk;
using zelk::test::run;
using zelk::test::str;

namespace {

// Takes the title separately from the id and the body, so a test can let it agree with the body's
// first heading or differ from it.
Note noteFrom(const QString &id, const QString &title, const QString &body)
{
    Note note;
    note.id = id;
    note.title = title;
    note.body = body;
    return note;
}

// A note whose body is a fixture file and whose id puts it in a folder: long-note.md becomes
// Projects/long-note.md.
Note fixtureNote(const QString &file, const QString &title)
{
    return noteFrom(QStringLiteral("Projects/") + file, title, QString::fromUtf8(zelk::test::fixture(file)));
}

TEST(NoteExportPdf, LongNoteIsPaginatedOnA4)
{
    zelk::test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("plan.pdf"));
    // The file is complete when write() returns, so the tools below can open it at once.
    NoteExporter::write(fixtureNote(QStringLiteral("long-note.md"), QStringLiteral("Quarterly plan")),
                        NoteExporter::Format::pdf, path);

    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    // A4 measures 210 by 297 mm, which is 595.28 by 841.89 points; the rounding allows for however
    // many decimals pdfinfo prints.
    EXPECT_EQ(qRound(size.captured(1).toDouble()), 595);
    EXPECT_EQ(qRound(size.captured(2).toDouble()), 842);
    // If the line were missing, the empty capture would convert to 0 and fail the check on the
    // page count.
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    EXPECT_GE(pages, 2) << info.toStdString();

    // Title first, then the body in its order.
    const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    const qsizetype title = text.indexOf(QStringLiteral("Quarterly plan"));
    const qsizetype opening = text.indexOf(QStringLiteral("Opening paragraph"));
    const qsizetype middle = text.indexOf(QStringLiteral("Paragraph 30:"));
    const qsizetype closing = text.indexOf(QStringLiteral("Closing paragraph"));
    // Nothing may come before the title. The chain of comparisons that starts from this 0 also
    // catches a missing passage, as indexOf would give -1 for it.
    EXPECT_EQ(title, 0) << text.left(200).toStdString();
    EXPECT_LT(title, opening);
    EXPECT_LT(opening, middle);
    EXPECT_LT(middle, closing);
    // Each line once: a paragraph running across pages leaves no copy of a line behind.
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(text.count(QStringLiteral("Paragraph %1:").arg(i)), 1) << i;

    // Every word stands inside the 56 pt margins, and lines use the 483 pt width.
    const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // With -bbox, pdftotext writes one element per word, its edges in points measured from the top
    // left corner of the page.
    const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\""));
    // Each extreme starts on the wrong side, so the first word replaces all four. If no word
    // matched, right would stay 0 and fail the check on the line width.
    double left = 1e9, right = 0, top = 1e9, bottom = 0;
    for (const QRegularExpressionMatch &m : word.globalMatch(boxes)) {
        left = qMin(left, m.captured(1).toDouble());
        top = qMin(top, m.captured(2).toDouble());
        right = qMax(right, m.captured(3).toDouble());
        bottom = qMax(bottom, m.captured(4).toDouble());
    }
    // The width of 595 less two margins of 56 leaves 483, so text may run from 56 to 539. Half a
    // point is allowed for rounding.
    EXPECT_GE(left, 55.5);
    EXPECT_LE(right, 56 + 483 + 0.5);
    // Some word has to end beyond 499, within 40 points of the right margin. Text set in too
    // narrow a column would stay short of that.
    EXPECT_GT(right, 56 + 483 - 40);
    EXPECT_GE(top, 55.5);
    // The lower margin begins at 842 - 56 = 786 points from the top.
    EXPECT_LE(bottom, 842 - 56 + 0.5);
}

TEST(NoteExportPdf, EmptyBodyStillHoldsTheTitle)
{
    zelk::test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("empty.pdf"));
    NoteExporter::write(noteFrom(QStringLiteral("Empty.md"), QStringLiteral("Nothing yet"), {}),
                        NoteExporter::Format::pdf, path);
    // Comparing the whole text shows that the page holds nothing besides the title. Trimming
    // removes the line and page breaks pdftotext adds.
    EXPECT_EQ(run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).trimmed(), QStringLiteral("Nothing yet"));
}

// Writes the task boxes' PDF to $ZELK_EXPORT_PATH, with the fonts this process was given.
TEST(NoteExportChild, TaskBoxes)
{
    // This is the child's half of NoteExportTaskBoxes, which starts this program again with the
    // path and the fonts set in its environment. The fonts are chosen through the environment of a
    // process, so the export needs one of its own.
    NoteExporter::write(noteFrom(QStringLiteral("Tasks.md"), QStringLiteral("Tasks"),
                                 QStringLiteral("- [ ] open one\n- [x] done one\n")),
                        NoteExporter::Format::pdf, qEnvironmentVariable("ZELK_EXPORT_PATH"));
}

// A fontconfig set-up that offers only the fonts of these families, as a machine with nothing
// else installed; empty for the machine's own fonts.
QString onlyFonts(zelk::test::TempFolder &folder, const QStringList &families)
{
    // The caller takes the empty name as a sign to leave the font configuration alone.
    if (families.isEmpty())
        return {};
    QString dirs;
    for (const QString &family : families) {
        // fc-match answers with the nearest font when the family is not installed, so its answer
        // has to be checked before it is used.
        const QString file = run(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}"), family});
        // Font files are named without blanks: "Liberation Sans" is looked for as
        // "LiberationSans". The family is copied first because remove() changes the string it is
        // called on.
        EXPECT_TRUE(QFileInfo(file).fileName().contains(QString(family).remove(QLatin1Char(' ')))) << file.toStdString();
        // fontconfig is given folders, not single files, so other fonts lying in the same folder
        // are offered too.
        dirs += QStringLiteral("<dir>%1</dir>").arg(QFileInfo(file).absolutePath());
    }
    // The fonts come from the listed folders, while the machine's matching rules are still
    // included. The cache goes to the temporary folder, so the run does not touch the user's font
    // cache.
    return folder.writeText(QStringLiteral("fonts.conf"),
        QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
                       "<fontconfig>%1<cachedir>%2</cachedir><include ignore_missing=\"yes\">/etc/fonts/conf.d</include>"
                       "</fontconfig>\n").arg(dirs, folder.file(QStringLiteral("cache"))));
}

// Both boxes reach the page's text whatever fonts the machine has: its own, or only the
// text font and the colour emoji of a bare installation (which have no ballot box).
struct FontsCase
{
    // Becomes the ending of the test's name and the text printed for the case.
    const char *name;
    QStringList families;
    // GoogleTest finds this function by the argument's type and prints the name, where it would
    // otherwise dump the bytes of the struct.
    friend void PrintTo(const FontsCase &row, std::ostream *out) { *out << row.name; }
};

class NoteExportTaskBoxes : public testing::TestWithParam<FontsCase> {};

TEST_P(NoteExportTaskBoxes, ReachThePage)
{
    zelk::test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("tasks.pdf"));
    // Starts from the present environment, so the child keeps everything else it needs to run,
    // such as the search path and the display settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZELK_EXPORT_PATH"), path);
    // The variable is added only for a restricted set of fonts. Set to an empty value, it would no
    // longer mean the same as not being set.
    if (const QString config = onlyFonts(folder, GetParam().families); !config.isEmpty())
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), config);
    QProcess child;
    child.setProcessEnvironment(environment);
    // Runs this same program again, limited to the one test that writes the PDF.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NoteExportChild.TaskBoxes")});
    // The child reads its font configuration from the temporary folder, so the folder has to
    // remain until the child has ended.
    ASSERT_TRUE(child.waitForFinished(60000));
    // A GoogleTest program exits with 0 when its tests pass. Stopping here shows the child's own
    // output instead of a puzzling failure to read the PDF.
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // The unticked box and the ticked one must come out as characters standing before their words.
    // A box drawn as a mere shape, or lost for want of a font, would be missing from the extracted
    // text.
    EXPECT_TRUE(text.contains(str("☐ open one"))) << text.toStdString();
    EXPECT_TRUE(text.contains(str("☑ done one"))) << text.toStdString();
}

// The first case leaves the list empty and so uses the installed fonts; the second limits the
// child to the two named families.
INSTANTIATE_TEST_SUITE_P(Fonts, NoteExportTaskBoxes,
    testing::Values(FontsCase{"TheMachines", {}},
                    FontsCase{"OnlyTextAndEmoji", {QStringLiteral("Liberation Sans"), QStringLiteral("Noto Color Emoji")}}),
    [](const auto &info) { return std::string(info.param.name); });

// Headings are sized from the page's body text as a browser sizes them: the first level of
// the note's own headings half as large again as the body, the next larger than the body, the
// last as large. Measured on the words' boxes in the PDF.
TEST(NoteExportPdf, HeadingsAreSizedFromTheBodyText)
{
    zelk::test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("blocks.pdf"));
    NoteExporter::write(fixtureNote(QStringLiteral("every-block.md"), QStringLiteral("Every block")),
                        NoteExporter::Format::pdf, path);
    const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // Skips the left and right edges and captures a word's top, its bottom and the word itself, so
    // the height is the second capture less the first.
    const QRegularExpression word(QStringLiteral("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([^<]+)</word>"));
    // Holds the height of the first box found for a word. Later occurrences are ignored, so
    // "Every" is measured in the title, where the document begins.
    QHash<QString, double> heights;
    for (const QRegularExpressionMatch &m : word.globalMatch(boxes))
        if (!heights.contains(m.captured(3)))
            heights.insert(m.captured(3), m.captured(2).toDouble() - m.captured(1).toDouble());
    // Makes sure that the words were found before their heights are used: value() gives 0 for a
    // missing word, and the body height is a divisor below.
    for (const char *seen : {"Every", "Section", "Sub", "Small", "Plain", "Last"})
        ASSERT_TRUE(heights.contains(QLatin1String(seen))) << seen << "\n" << boxes.toStdString();
    const double body = heights.value(QStringLiteral("Plain"));
    EXPECT_NEAR(heights.value(QStringLiteral("Last")), body, 0.5);
    // Box heights grow with the font size, so their ratio stands for the ratio of the sizes. With
    // body boxes 12 points high, the title's are about 24 and those of the note's first heading
    // level about 18.
    EXPECT_NEAR(heights.value(QStringLiteral("Every")) / body, 2.0, 0.1);
    EXPECT_NEAR(heights.value(QStringLiteral("Section")) / body, 1.5, 0.1);
    EXPECT_GT(heights.value(QStringLiteral("Sub")) / body, 1.1);
    // The second level is held between bounds, larger than 1.1 times the body and smaller than the
    // first level, without being tied to an exact size.
    EXPECT_LT(heights.value(QStringLiteral("Sub")), heights.value(QStringLiteral("Section")));
    EXPECT_NEAR(heights.value(QStringLiteral("Small")), body, 0.5);
}

TEST(NoteExportDocx, PeersReadBackEveryBlock)
{
    zelk::test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("blocks.docx"));
    NoteExporter::write(fixtureNote(QStringLiteral("every-block.md"), QStringLiteral("Every block")),
                        NoteExporter::Format::docx, path);

    // A DOCX file is a ZIP archive. unzip -t unpacks every entry and compares its checksum without
    // writing anything.
    EXPECT_TRUE(run(QStringLiteral("unzip"), {QStringLiteral("-t"), path}).contains(QStringLiteral("No errors detected")));
    // Lists the names alone, one to a line. They are compared as whole lines, so a longer path
    // that merely contains a name does not count.
    const QString listing = run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
    for (const char *part : {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/_rels/document.xml.rels",
                             "word/styles.xml", "word/numbering.xml"})
        EXPECT_TRUE(listing.split(QLatin1Char('\n')).contains(QLatin1String(part))) << part;

    // Without wrapping, a paragraph stays on one line, so the phrases looked for cannot be split
    // by a line break.
    const QString markdown = run(QStringLiteral("pandoc"), {QStringLiteral("-f"), QStringLiteral("docx"),
                                                            QStringLiteral("-t"), QStringLiteral("markdown"), QStringLiteral("--wrap=none"), path});
    // Prints the whole converted text on a failure, since the missing phrase alone would not show
    // what came in its place.
    const auto has = [&](const QString &what) {
        EXPECT_TRUE(markdown.contains(what)) << what.toStdString() << "\n--- in ---\n" << markdown.toStdString();
    };
    has(QStringLiteral("# Every block"));
    // The title takes the first heading level, so the note's own headings move down by one: its
    // first level is read back as the second.
    has(QStringLiteral("## Section one"));
    has(QStringLiteral("### Sub section"));
    has(QStringLiteral("#### Small heading"));
    has(QStringLiteral("**bold words**"));
    has(QStringLiteral("*italic words*"));
    has(QStringLiteral("`inline code`"));
    has(QStringLiteral("[a link](https://example.org/page)"));
    // pandoc pads a list marker to four columns, which is why three blanks follow the dash and two
    // follow "1." below.
    has(QStringLiteral("-   first item"));
    // pandoc reads a leading ballot box as a task list item.
    EXPECT_TRUE(markdown.contains(str("-   ☐ open task")) || markdown.contains(str("-   [ ] open task")));
    has(str("-   ☑ done task"));
    has(QStringLiteral("1.  one"));
    has(QStringLiteral("2.  two"));
    has(QStringLiteral("> A quoted line"));
    // The first four blanks of a line are markdown's sign for code. The two further ones before
    // indented() belong to the code and must survive.
    has(QStringLiteral("    let total = 1\n      indented()"));
    has(QStringLiteral("Apples"));
    has(QStringLiteral("Pears"));
    has(QStringLiteral("Last paragraph."));

    // The script prints one line per item with its parts separated by bars: P with the style and
    // the text, ROW with the cells, LINK with the address. This checks the styles themselves,
    // which the markdown above shows only indirectly.
    const QStringList lines = run(QStringLiteral("/usr/bin/python3"), {zelk::test::fixturePath(QStringLiteral("read_docx.py")), path})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Compares whole lines, so a paragraph with the right text in the wrong style fails.
    const auto expect = [&](const char *line) {
        EXPECT_TRUE(lines.contains(str(line))) << line << "\n--- in ---\n" << lines.join(QLatin1Char('\n')).toStdString();
    };
    expect("P|Heading 1|Every block");
    expect("P|Heading 2|Section one");
    expect("P|List Paragraph|first item");
    expect("P|List Paragraph|one");
    expect("P|Quote|A quoted line");
    expect("P|Source Code|let total = 1");
    // The blanks after the bar are the code's own indentation.
    expect("P|Source Code|  indented()");
    // The words come through as one paragraph although bold, italic, code and link text are
    // formatted differently.
    expect("P|Normal|Plain with bold words, italic words, inline code and a link.");
    expect("ROW|Name|Amount");
    expect("ROW|Apples|3");
    expect("ROW|Pears|5");
    expect("LINK|https://example.org/page");
}

// A body that opens with the title's own heading shows the title once, in both formats; a
// heading other than the title stays, under it.
TEST(NoteExport, TheTitleIsPrintedOnce)
{
    zelk::test::TempFolder folder;
    // Both notes have the same body, which opens with the heading "Trip". It equals the title of
    // the first note and differs from that of the second.
    const Note same = noteFrom(str("Trip.md"), str("Trip"), str("# Trip\n\nDay one in Lisbon.\n"));
    const Note other = noteFrom(str("Trip.md"), str("Journey"), str("# Trip\n\nDay one in Lisbon.\n"));

    const QString pdf = folder.file(str("same.pdf"));
    NoteExporter::write(same, NoteExporter::Format::pdf, pdf);
    const QString text = run(str("pdftotext"), {pdf, str("-")});
    // The body has the word in its heading and nowhere else, so a count of two would mean that the
    // title and the heading were both printed.
    EXPECT_EQ(text.count(str("Trip")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(str("Day one in Lisbon."))) << text.toStdString();
    const QString otherPdf = folder.file(str("other.pdf"));
    NoteExporter::write(other, NoteExporter::Format::pdf, otherPdf);
    const QString otherText = run(str("pdftotext"), {otherPdf, str("-")});
    EXPECT_LT(otherText.indexOf(str("Journey")), otherText.indexOf(str("Trip"))) << otherText.toStdString();

    // Writes a note as DOCX and gives its paragraphs as the script's lines. The name keeps the two
    // files apart in the shared folder.
    const auto paragraphs = [&](const Note &note, const QString &name) {
        const QString docx = folder.file(name);
        NoteExporter::write(note, NoteExporter::Format::docx, docx);
        return run(str("/usr/bin/python3"), {zelk::test::fixturePath(str("read_docx.py")), docx}).split(u'\n', Qt::SkipEmptyParts);
    };
    const QStringList sameDocx = paragraphs(same, str("same.docx"));
    // The filter keeps every line that contains the word, so equality with a one-entry list shows
    // both that it appears once and that it appears as the title.
    EXPECT_EQ(sameDocx.filter(str("Trip")), QStringList{str("P|Heading 1|Trip")}) << sameDocx.join(u'\n').toStdString();
    const QStringList otherDocx = paragraphs(other, str("other.docx"));
    EXPECT_TRUE(otherDocx.contains(str("P|Heading 1|Journey"))) << otherDocx.join(u'\n').toStdString();
    // The body's first-level heading becomes the second level here, because the title "Journey"
    // stands above it as the first.
    EXPECT_TRUE(otherDocx.contains(str("P|Heading 2|Trip"))) << otherDocx.join(u'\n').toStdString();
}

// An embedded diagram reads as its name in both formats; fenced code keeps its source as written.
TEST(NoteExport, AnEmbedReadsAsTheNameOfItsDiagram)
{
    zelk::test::TempFolder folder;
    // Covers three forms: an embed alone in its paragraph, one with its own label after the bar in
    // the middle of a sentence, and one inside fenced code.
    const Note note = noteFrom(str("Trip.md"), str("Trip"),
                               str("The way we go:\n\n![[Trip route.canvas]]\n\nOr ![[Backup.canvas|the other way]].\n\n```\n![[kept.canvas]]\n```\n"));
    const QString pdf = folder.file(str("trip.pdf"));
    NoteExporter::write(note, NoteExporter::Format::pdf, pdf);
    const QStringList lines = run(str("pdftotext"), {pdf, str("-")}).split(u'\n', Qt::SkipEmptyParts);
    // The line must match as a whole, so neither the brackets nor the file's extension may remain.
    EXPECT_TRUE(lines.contains(str("Trip route"))) << lines.join(u'\n').toStdString();
    // The label after the bar takes the place of the diagram's name, and the sentence around it
    // closes up as if it had been typed there.
    EXPECT_TRUE(lines.contains(str("Or the other way."))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(str("![[kept.canvas]]"))) << lines.join(u'\n').toStdString();
    // Looks for "route.canvas", not just the extension, because the fenced code rightly still
    // contains "kept.canvas".
    EXPECT_EQ(lines.filter(str("route.canvas")), QStringList());

    const QString docx = folder.file(str("trip.docx"));
    NoteExporter::write(note, NoteExporter::Format::docx, docx);
    const QStringList paragraphs =
        run(str("/usr/bin/python3"), {zelk::test::fixturePath(str("read_docx.py")), docx}).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(paragraphs.contains(str("P|Normal|Trip route"))) << paragraphs.join(u'\n').toStdString();
    EXPECT_TRUE(paragraphs.contains(str("P|Normal|Or the other way."))) << paragraphs.join(u'\n').toStdString();
    // The style shows that the fenced line was exported as code and was not taken for an embed
    // that happened to keep its text.
    EXPECT_TRUE(paragraphs.contains(str("P|Source Code|![[kept.canvas]]"))) << paragraphs.join(u'\n').toStdString();
}

// The destination is replaced by a new, complete file: a second name for the old file keeps
// the old bytes, which writing in place would have overwritten (or left half-written).
class NoteExportReplace : public testing::TestWithParam<NoteExporter::Format> {};

TEST_P(NoteExportReplace, ReplacesTheDestinationWhole)
{
    zelk::test::TempFolder folder;
    const QString path = folder.write(QStringLiteral("out.file"), "the user's earlier file");
    // A hard link shares the file's contents instead of copying them, so a write in place would
    // show under both names. link() gives 0 on success and needs both names on one file system, as
    // they are in this folder.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(folder.file(QStringLiteral("kept"))).constData()), 0);

    NoteExporter::write(noteFrom(QStringLiteral("A.md"), QStringLiteral("Replacement"), QStringLiteral("Body")),
                        GetParam(), path);
    EXPECT_EQ(folder.read(QStringLiteral("kept")), QByteArray("the user's earlier file"));
    const QByteArray written = folder.read(QStringLiteral("out.file"));
    // The opening bytes show the format: a PDF header, or the signature that starts an entry of a
    // ZIP archive, which a DOCX file is.
    EXPECT_TRUE(written.startsWith(GetParam() == NoteExporter::Format::pdf ? "%PDF-" : "PK\x03\x04"));
    // Hidden files are listed too, so a temporary file left beside the destination would be
    // noticed even with a name that starts with a dot.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("kept"), QStringLiteral("out.file")}));
}

// Runs the same check for both formats and names the cases, since an enum value would otherwise
// appear in the test's name as a number.
INSTANTIATE_TEST_SUITE_P(Formats, NoteExportReplace,
    testing::Values(NoteExporter::Format::pdf, NoteExporter::Format::docx),
    [](const auto &info) { return std::string(info.param == NoteExporter::Format::pdf ? "Pdf" : "Docx"); });

TEST(NoteExportModel, SavesThroughTheDialogAndConfirms)
{
    zelk::test::TempFolder folder;
    AppModel model;
    QStringList asked;
    // Takes the place of the save dialog: it records the proposed name and answers with a path in
    // the temporary folder. The return type is written out because the dialog may also answer with
    // nothing.
    model.chooseExportDestination = [&](const QString &proposed) -> std::optional<QString> {
        asked << proposed;
        return folder.file(proposed);
    };
    QSignalSpy toast(&model, &AppModel::toastChanged);
    model.exportNote(noteFrom(QStringLiteral("Meetings/Meeting v1.2.md"), QStringLiteral("Meeting v1.2"), QStringLiteral("Agenda")),
                     NoteExporter::Format::pdf);
    // The question is put before exportNote() returns. The proposal leaves out the note's folder
    // and adds the format's ending after the whole title; treating ".2" as an ending would have
    // given "Meeting v1.pdf".
    EXPECT_EQ(asked, QStringList(QStringLiteral("Meeting v1.2.pdf")));
    // The notice comes through the event loop after exportNote() has returned, so the file may be
    // read only after this wait.
    ASSERT_TRUE(toast.wait(30000));
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->message, QStringLiteral("Saved as Meeting v1.2.pdf"));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(run(QStringLiteral("pdftotext"), {folder.file(QStringLiteral("Meeting v1.2.pdf")), QStringLiteral("-")})
                    .contains(QStringLiteral("Agenda")));

    // Exports again through the same model with an empty body, which must be confirmed like any
    // other and bring a new notice in place of the first.
    model.exportNote(noteFrom(QStringLiteral("Meetings/Meeting v1.2.md"), QStringLiteral("Meeting v1.2"), {}),
                     NoteExporter::Format::docx);
    EXPECT_EQ(asked.last(), QStringLiteral("Meeting v1.2.docx"));
    ASSERT_TRUE(toast.wait(30000));
    EXPECT_EQ(model.toast()->message, QStringLiteral("Saved as Meeting v1.2.docx"));
}

TEST(NoteExportModel, CancellingDoesNothing)
{
    AppModel model;
    // An empty answer is how the dialog reports that the user cancelled.
    model.chooseExportDestination = [](const QString &) { return std::optional<QString>(); };
    QSignalSpy toast(&model, &AppModel::toastChanged);
    QSignalSpy error(&model, &AppModel::errorMessageChanged);
    model.exportNote(noteFrom(QStringLiteral("A.md"), QStringLiteral("A"), {}), NoteExporter::Format::pdf);
    // Delivers whatever may have been posted, so a notice or an error sent a little later would
    // still be counted.
    QCoreApplication::processEvents();
    // Counts cannot be negative, so a sum of 0 means that neither signal was sent.
    EXPECT_EQ(toast.count() + error.count(), 0);
}

TEST(NoteExportModel, AFailedWriteShowsTheError)
{
    zelk::test::TempFolder folder;
    AppModel model;
    // The parent folder does not exist, so the file cannot be created there. The dialog's answer
    // is valid in itself, and the failure comes from the writing.
    const QString path = folder.file(QStringLiteral("no such folder/A.docx"));
    model.chooseExportDestination = [&](const QString &) { return std::optional<QString>(path); };
    QSignalSpy error(&model, &AppModel::errorMessageChanged);
    model.exportNote(noteFrom(QStringLiteral("A.md"), QStringLiteral("A"), {}), NoteExporter::Format::docx);
    // The error also arrives through the event loop, once the writing has been tried.
    ASSERT_TRUE(error.wait(30000));
    ASSERT_TRUE(model.errorMessage());
    // The message has to name the file, so the user can tell which export failed.
    EXPECT_TRUE(model.errorMessage()->contains(QStringLiteral("A.docx"))) << model.errorMessage()->toStdString();
    EXPECT_FALSE(model.toast());
    // Neither a partial file nor the missing folder may have been created along the way.
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
