/*
 * Builds PDF files byte by byte for tests, and draws text into images that can stand for scanned
 * pages. The PDF side first collects numbered object bodies, since pages refer to their font,
 * picture and content by number. Only then are they written out, with the byte offset of each
 * noted for the cross-reference table at the end.
 */
#include "PdfFixtures.h"

#include <QFont>
#include <QPainter>

namespace zelk::test {

QByteArray makePdf(const QList<PdfPage> &pages, QSizeF size)
{
    QList<QByteArray> objects; // numbered from 1
    // The new object's number is the list size after the append, as numbering starts at 1.
    const auto add = [&](const QByteArray &body) {
        objects << body;
        return int(objects.size());
    };
    // These two must come first: the literal references 1 0 R and 2 0 R below depend on their
    // places.
    add({}); // catalog, filled in below
    add({}); // pages
    const int font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    QList<int> kids;
    for (const PdfPage &page : pages) {
        QByteArray content;
        QByteArray resources = "/Font << /F1 " + QByteArray::number(font) + " 0 R >>";
        if (!page.picture.isNull()) {
            const QImage gray = page.picture.convertToFormat(QImage::Format_Grayscale8);
            QByteArray pixels;
            // Rows are copied one by one because QImage pads each to a multiple of four bytes: 5
            // pixels take 8 bytes, but the PDF wants 5.
            for (int y = 0; y < gray.height(); ++y)
                pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());
            const int image = add("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(gray.width())
                                  + " /Height " + QByteArray::number(gray.height())
                                  + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length "
                                  + QByteArray::number(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream");
            resources += " /XObject << /Im1 " + QByteArray::number(image) + " 0 R >>";
            // The picture is a unit square scaled to the page, and is drawn first so that the text
            // lies over it.
            content += "q " + QByteArray::number(size.width()) + " 0 0 " + QByteArray::number(size.height())
                + " 0 0 cm /Im1 Do Q\n";
        }
        if (!page.layer.isEmpty()) {
            QByteArray escaped = page.layer;
            // Backslashes go first, or those added before the brackets would be doubled.
            escaped.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
            content += "BT /F1 12 Tf 10 " + QByteArray::number(size.height() / 2) + " Td (" + escaped + ") Tj ET\n";
        }
        const int stream = add("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                               + "endstream");
        kids << add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(size.width()) + ' '
                    + QByteArray::number(size.height()) + "] /Resources << " + resources + " >> /Contents "
                    + QByteArray::number(stream) + " 0 R >>");
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray list;
    for (int kid : kids)
        list += QByteArray::number(kid) + " 0 R ";
    objects[1] = "<< /Type /Pages /Kids [" + list + "] /Count " + QByteArray::number(kids.size()) + " >>";

    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // One entry more than there are objects, for the free entry 0. Each entry is exactly 20 bytes;
    // object 1 starts after the 15-byte header, giving 0000000015.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QImage scanOf(const QString &text, QSizeF size)
{
    QImage image(int(size.width() * 2), int(size.height() * 2), QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect().adjusted(24, 0, -24, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text);
    return image;
}

} // namespace zelk::test
