/*
 * Reads a PDF in two attempts. The poppler text layer is tried first, and non-blank text on even
 * one page ends the work there. Only a wholly blank layer leads to rendering pages and passing
 * them through a single Recognizer, whose engine is loaded once per document. A page that cannot
 * be opened or rendered is skipped rather than failing the document.
 */
#include "model/DocumentText.h"

#include "support/Text.h"

#include <QtConcurrent/QtConcurrentRun>
#include <poppler-qt6.h>
#include <tesseract/baseapi.h>

#include <memory>

namespace zelk {

namespace {

// One engine for all the pages of a document: loading three languages costs far more than a
// blank page does.
class Recognizer
{
public:
    Recognizer()
    {
        // Init answers 0 on success; on failure m_ready stays false and recognize() returns empty
        // text.
        m_ready = m_api.Init(nullptr, DocumentText::languages, tesseract::OEM_LSTM_ONLY) == 0;
        if (m_ready)
            m_api.SetPageSegMode(tesseract::PSM_AUTO);
    }
    ~Recognizer() { m_api.End(); }

    QString recognize(const QImage &image)
    {
        if (!m_ready || image.isNull())
            return {};
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        // One byte per pixel, but Qt pads rows to four bytes: a 10 pixel row takes 12, so the
        // stride is passed separately from the width.
        m_api.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
        m_api.SetSourceResolution(int(DocumentText::renderDpi));
        QStringList lines;
        if (m_api.Recognize(nullptr) == 0) {
            std::unique_ptr<tesseract::ResultIterator> it(m_api.GetIterator());
            if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
                do {
                    const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                    // In a do-while, continue still evaluates Next(), so a line without text
                    // cannot loop for ever.
                    if (!text)
                        continue;
                    const QString line = Text::trimWhiteSpace(QString::fromUtf8(text.get()));
                    if (!line.isEmpty())
                        lines << line;
                } while (it->Next(tesseract::RIL_TEXTLINE));
            }
        }
        // Clear runs after the iterator's scope has ended, since the iterator reads the engine's
        // results.
        m_api.Clear();
        return lines.join(QLatin1Char('\n'));
    }

private:
    tesseract::TessBaseAPI m_api;
    bool m_ready = false;
};

} // namespace

QString DocumentText::recognize(const QImage &image)
{
    Recognizer recognizer;
    return recognizer.recognize(image);
}

std::optional<QString> DocumentText::read(const QString &pdfPath)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdfPath);
    // A document still locked by a password is treated like an unreadable one.
    if (!document || document->isLocked())
        return std::nullopt;

    const int pageCount = document->numPages();
    QStringList layer;
    for (int i = 0; i < pageCount; ++i) {
        if (const std::unique_ptr<Poppler::Page> page = document->page(i))
            layer << page->text(QRectF());
    }
    const QString text = layer.join(QLatin1Char('\n'));
    if (!Text::trimWhiteSpace(text).isEmpty())
        return text;

    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    Recognizer recognizer;
    QStringList pages;
    // With 250 pages, only indexes 0 to 199 are rendered.
    for (int i = 0; i < qMin(pageCount, pageLimit); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        if (!page)
            continue;
        const QImage image = page->renderToImage(renderDpi, renderDpi);
        if (image.isNull())
            continue;
        pages << recognizer.recognize(image);
    }
    const QString recognised = pages.join(QStringLiteral("\n\n"));
    if (Text::trimWhiteSpace(recognised).isEmpty())
        return std::nullopt;
    return recognised;
}

QFuture<std::optional<QString>> DocumentText::readLater(const QString &pdfPath)
{
    // The path is captured by value because the task may outlive the caller's string.
    return QtConcurrent::run([pdfPath] { return read(pdfPath); });
}

} // namespace zelk
