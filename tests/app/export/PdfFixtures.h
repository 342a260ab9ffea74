// Small PDF files made in the test: pages with a literal text layer (Helvetica, exactly the
// given characters) and an optional picture, so both ways of reading a document can be shown.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

namespace zelk::test {

struct PdfPage
{
    // Characters of the text layer, drawn as they are (no layout); empty for none.
    QByteArray layer;
    // A picture covering the page (a scan); null for none.
    QImage picture;
};

// A PDF of these pages, all of `size` points.
QByteArray makePdf(const QList<PdfPage> &pages, QSizeF size = {360, 90});

// A picture of `text` as a scanner would give it at 144 dpi for a page of `size` points:
// black Liberation Sans on white.
QImage scanOf(const QString &text, QSizeF size = {360, 90});

} // namespace zelk::test
