// Export of a note outside the vault, as an A4 PDF or a Word document: the core's export page
// read into a QTextDocument, then printed by QPdfWriter or written by our DOCX writer. Both
// write atomically: the destination is replaced only by a complete file.
#pragma once

#include "vault/Note.h"

#include <QString>
#include <memory>

class QTextDocument;

namespace zelk {

struct NoteExporter
{
    enum class Format { pdf, docx };

    // The save dialog's proposed name: the note's file name with ".pdf" or ".docx".
    static QString proposedFileName(const Note &note, Format format);
    // The export page of the note as a text document (safe off the main thread).
    static std::unique_ptr<QTextDocument> document(const Note &note);
    // Writes the note to `path`. Throws Error (FileError for the file system's failures).
    static void write(const Note &note, Format format, const QString &path);

    // The PDF page: A4 with 56 pt margins, so 483 pt of text width.
    static constexpr double margin = 56.0;
};

} // namespace zelk
