// A small WordprocessingML writer: a laid-out text document (the export page read by
// QTextDocument) as a DOCX package of headings, paragraphs with bold, italic, code and links,
// lists, quotes, code blocks and tables. Writes nothing to disk itself.
#pragma once

#include <QByteArray>

class QTextDocument;

namespace zelk {

struct DocxWriter
{
    // The zipped package. Throws Error when the archive cannot be built.
    static QByteArray package(const QTextDocument &document);
};

} // namespace zelk
