// The text of PDF documents read by poppler and tesseract: the text layer kept as it is, pages
// without one recognised in each language, the page limit, and nothing for nothing.
#include "PdfFixtures.h"
#include "TestSupport.h"
#include "model/DocumentText.h"

#include <QFutureWatcher>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::makePdf;
using zelk::test::PdfPage;
using zelk::test::scanOf;
using zelk::test::str;

namespace {

// Makes a PDF of the pages, each of the given size in points, and reads it back. The folder goes
// away on return, so the reading has to be complete by then.
std::optional<QString> readPdf(const QList<PdfPage> &pages, QSizeF size = {360, 90})
{
    zelk::test::TempFolder folder;
    return DocumentText::read(folder.write(QStringLiteral("document.pdf"), makePdf(pages, size)));
}

TEST(DocumentTextLayer, KeepsTheLayerWithItsOwnBlanks)
{
    // Blank pages around the text: the layer's line breaks stay, nothing is trimmed.
    const std::optional<QString> text = readPdf({{"   ", {}}, {"Quarterly figures", {}}, {"   ", {}}});
    ASSERT_TRUE(text);
    // Three pages give two line breaks, one after the blank first page and one before the blank
    // last page.
    EXPECT_EQ(*text, QStringLiteral("\nQuarterly figures\n"));
}

TEST(DocumentTextLayer, TheLayerWinsOverPictures)
{
    // A page with both: the layer is read and nothing is recognised.
    const std::optional<QString> text = readPdf({{"Layer words", scanOf(QStringLiteral("Picture words"))}});
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QStringLiteral("Layer words")));
    EXPECT_FALSE(text->contains(QStringLiteral("Picture")));
}

TEST(DocumentTextLayer, ALayerOfOnlyBlanksGoesToRecognition)
{
    const std::optional<QString> text = readPdf({{"        ", scanOf(QStringLiteral("Recognised instead"))}});
    ASSERT_TRUE(text);
    // Looks for one word, not the whole sentence, since recognition may slip on a letter. On
    // failure the message shows what was read.
    EXPECT_TRUE(text->contains(QStringLiteral("Recognised"))) << text->toStdString();
}

struct LanguageCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    const char *sentence;
    const char *word;
};

class DocumentTextLanguages : public testing::TestWithParam<LanguageCase> {};

TEST_P(DocumentTextLanguages, RecognisesAnImageOnlyPage)
{
    // The page has a picture and no text, which leaves recognition as the only source.
    const std::optional<QString> text = readPdf({{{}, scanOf(str(GetParam().sentence))}});
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(str(GetParam().word))) << text->toStdString();
}

// The Portuguese and Spanish words carry accents or a tilde, so they match only if those letters
// are recognised too.
INSTANTIATE_TEST_SUITE_P(Scans, DocumentTextLanguages,
    testing::Values(LanguageCase{"Portuguese", "A reunião de amanhã começa às nove", "reunião"},
                    LanguageCase{"English", "The quick brown fox jumps over the lazy dog", "quick"},
                    LanguageCase{"Spanish", "El niño leerá el informe mañana", "mañana"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DocumentTextScan, PagesJoinWithAnEmptyLine)
{
    const std::optional<QString> text = readPdf({{{}, scanOf(QStringLiteral("First page"))},
                                                 {{}, scanOf(QStringLiteral("Second page"))}});
    ASSERT_TRUE(text);
    // Recognised pages are separated by two line breaks, where the pages of a text layer had one
    // between them.
    EXPECT_EQ(*text, QStringLiteral("First page\n\nSecond page"));
}

TEST(DocumentTextScan, ReadsOnlyTheFirstTwoHundredPages)
{
    // Blank pages but for the 200th and the 201st; small pages keep the scan quick.
    const QSizeF size(180, 60);
    QList<PdfPage> pages(250);
    // The list counts from zero, so index 199 is the 200th page, the last one read, and index 200
    // is the first one left out.
    pages[199].picture = scanOf(QStringLiteral("Included"), size);
    pages[200].picture = scanOf(QStringLiteral("Excluded"), size);
    const std::optional<QString> text = readPdf(pages, size);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(QStringLiteral("Included"))) << text->toStdString();
    EXPECT_FALSE(text->contains(QStringLiteral("Excluded")));
    // Every recognised page counts, also the empty ones: 199 empty lines before the 200th.
    EXPECT_EQ(text->split(QStringLiteral("\n\n")).size(), 200);
}

TEST(DocumentTextScan, NothingRecognisedGivesNothing)
{
    QImage white(720, 180, QImage::Format_Grayscale8);
    white.fill(Qt::white);
    // Two empty pages joined would still make a text of line breaks. The result is no text at all,
    // so a caller can tell that nothing was found.
    EXPECT_EQ(readPdf({{{}, white}, {{}, white}}), std::nullopt);
    EXPECT_EQ(DocumentText::recognize(white), QString());
}

TEST(DocumentTextScan, AnUnreadableFileGivesNothing)
{
    zelk::test::TempFolder folder;
    // Has the opening bytes of a PDF but nothing a reader could open. The next case has no file at
    // all.
    EXPECT_EQ(DocumentText::read(folder.write(QStringLiteral("broken.pdf"), "%PDF-1.4 this is no document")),
              std::nullopt);
    EXPECT_EQ(DocumentText::read(folder.file(QStringLiteral("missing.pdf"))), std::nullopt);
}

TEST(DocumentTextScan, RecognisesLinesInOrder)
{
    // The picture is taller than the default page to make room for two lines.
    const QImage image = scanOf(QStringLiteral("Upper line of text\nLower line of text"), {360, 140});
    EXPECT_EQ(DocumentText::recognize(image), QStringLiteral("Upper line of text\nLower line of text"));
}

TEST(DocumentTextScan, ReadsOffTheMainThread)
{
    zelk::test::TempFolder folder;
    // The folder must outlive the background reading, so it stays in the test's own scope.
    const QString path = folder.write(QStringLiteral("scan.pdf"), makePdf({{{}, scanOf(QStringLiteral("Background"))}}));
    QFutureWatcher<std::optional<QString>> watcher;
    // The spy is in place before the future is set, so even a very quick reading cannot finish
    // unnoticed.
    QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(DocumentText::readLater(path));
    // Waiting runs the event loop, through which the watcher reports the end of the work.
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_TRUE(watcher.result());
    EXPECT_TRUE(watcher.result()->contains(QStringLiteral("Background")));
}

} // namespace
