#include "model/NoteExport.h"

#include "design/Catalog.h"
#include "design/DesignResources.h"
#include "design/FileChooser.h"
#include "model/AppModel.h"
#include "model/DocxWriter.h"
#include "support/Errors.h"
#include "support/Regex.h"
#include "support/TextFile.h"
#include "vault/MarkdownFile.h"
#include "vault/MarkdownHtml.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace zelk {

namespace {

const QString unknownWriteError()
{
    return Catalog::tr("The file couldn’t be saved.");
}

// One page of the laid-out document. Qt's layout also draws the line just above the clip of
// a paragraph that runs on from the previous page: hidden by the clip, it would still be in the
// page's text (a copy that text extraction and search find). So such a paragraph's lines on
// this page are drawn one by one, and the rest of the page after it as usual.
void drawPage(QTextDocument &document, QPainter &painter, const QRectF &page)
{
    painter.save();
    painter.translate(0, -page.top());
    painter.setClipRect(page);
    painter.setPen(Qt::black);
    qreal rest = page.top();
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        const QTextLayout *layout = block.isValid() ? block.layout() : nullptr;
        if (!layout || layout->lineCount() == 0)
            continue;
        const QPointF origin = layout->position();
        const qreal first = origin.y() + layout->lineAt(0).y();
        const qreal last = origin.y() + layout->lineAt(layout->lineCount() - 1).rect().bottom();
        if (first >= page.top())
            break;
        if (last <= page.top())
            continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal top = origin.y() + line.y();
            if (top >= page.top() && top + line.height() <= page.bottom() + 1)
                line.draw(&painter, origin);
        }
        rest = last + 1;
        break;
    }
    // Lines that only touch the page's bottom edge belong to the next page.
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(page.left(), rest, page.width(), page.bottom() - 1 - rest);
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

// The ballot boxes in the bundle's own font: the PDF embeds it, so a page shows its task boxes
// also where no installed font has them.
void drawTaskBoxes(QTextDocument &document)
{
    const QString family = DesignResources::taskBoxesFamily();
    if (family.isEmpty())
        return;
    QTextCharFormat boxes;
    boxes.setFontFamilies(QStringList{family});
    for (const QString &box : {QStringLiteral("\u2610"), QStringLiteral("\u2611")})
        for (QTextCursor found = document.find(box); !found.isNull(); found = document.find(box, found))
            found.mergeCharFormat(boxes);
}

QByteArray printPdf(QTextDocument &document, const QString &title)
{
    drawTaskBoxes(document);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Zelk"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(NoteExporter::margin, NoteExporter::margin,
                                                   NoteExporter::margin, NoteExporter::margin),
                                         QPageLayout::Point));
        // Lay the text out in the writer's own units, one page high, so the document is
        // paginated exactly as printed and its width is the page's less both margins.
        document.documentLayout()->setPaintDevice(&writer);
        document.setDocumentMargin(0);
        const QRect body = writer.pageLayout().paintRectPixels(writer.resolution());
        document.setPageSize(QSizeF(body.size()));

        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(unknownWriteError());
        const int pages = document.pageCount();
        for (int page = 0; page < pages; ++page) {
            if (page > 0 && !writer.newPage())
                throw Error(unknownWriteError());
            drawPage(document, painter, QRectF(0, page * body.height(), body.width(), body.height()));
        }
        if (!painter.end())
            throw Error(unknownWriteError());
    }
    if (buffer.data().isEmpty())
        throw Error(unknownWriteError());
    return buffer.data();
}

// An embed ("![[Trip route.canvas]]") reads as the name of what it embeds, as a link reads
// as its text: its "!" and a diagram's ".canvas" are the note's source, not its words. Fenced
// code keeps every character.
QString withoutEmbedMarks(const QString &body)
{
    static const Regex embed(QStringLiteral("!\\[\\[([^\\]|\\n]+?)(?:\\.canvas)?((?:\\|[^\\]\\n]*)?)\\]\\]"),
                             Regex::CaseInsensitive);
    if (!body.contains(u"![["))
        return body;
    QStringList lines = body.split(u'\n');
    bool inFence = false;
    for (QString &line : lines) {
        if (line.startsWith(u"```")) {
            inFence = !inFence;
            continue;
        }
        if (!inFence && line.contains(u"![["))
            line = embed.replaceAll(line, [](const RegexMatch &m) {
                return QStringLiteral("[[") + m.captured(1) + m.captured(2) + QStringLiteral("]]");
            });
    }
    return lines.join(u'\n');
}

} // namespace

QString NoteExporter::proposedFileName(const Note &note, Format format)
{
    return note.fileName() + (format == Format::pdf ? QStringLiteral(".pdf") : QStringLiteral(".docx"));
}

std::unique_ptr<QTextDocument> NoteExporter::document(const Note &note)
{
    auto document = std::make_unique<QTextDocument>();
    // The page opens with the title: a body beginning with the same heading would print it twice.
    const QString whole = note.body.text();
    const MarkdownFile::HeadingSplit split = MarkdownFile::splitHeading(whole);
    const QString page = MarkdownHTML::render(note.title, withoutEmbedMarks(split.heading && *split.heading == note.title ? split.rest : whole));
    document->setHtml(page);
    // Qt sizes headings from the document's default font, a browser from the page's body: with
    // the body's font as the default an h2 is half as large again as the text, as the page means.
    const QTextCharFormat body = document->begin().charFormat();
    QFont base = document->defaultFont();
    if (body.hasProperty(QTextFormat::FontPointSize))
        base.setPointSizeF(body.fontPointSize());
    if (body.hasProperty(QTextFormat::FontFamilies))
        base.setFamilies(body.fontFamilies().toStringList());
    if (base != document->defaultFont()) {
        document->setDefaultFont(base);
        document->setHtml(page);
    }
    return document;
}

void NoteExporter::write(const Note &note, Format format, const QString &path)
{
    const std::unique_ptr<QTextDocument> page = document(note);
    // Rendered in full before the destination is touched, then swapped in whole.
    const QByteArray bytes = format == Format::pdf ? printPdf(*page, note.title) : DocxWriter::package(*page);
    TextFile::writeBytes(path, bytes);
}

void AppModel::exportNote(const Note &note, NoteExporter::Format format)
{
    const QString proposed = NoteExporter::proposedFileName(note, format);
    const std::optional<QString> chosen = chooseExportDestination
        ? chooseExportDestination(proposed)
        : FileChooser::saveFile(nullptr, proposed);
    if (!chosen || chosen->isEmpty())
        return;

    const QString path = *chosen;
    auto *watcher = new QFutureWatcher<std::optional<QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, path] {
        watcher->deleteLater();
        if (const std::optional<QString> failure = watcher->result())
            setErrorMessage(*failure);
        else
            setToast(Toast(Catalog::tr("Saved as ") + QFileInfo(path).fileName()));
    }, Qt::QueuedConnection);
    watcher->setFuture(QtConcurrent::run([note, format, path]() -> std::optional<QString> {
        try {
            NoteExporter::write(note, format, path);
            return std::nullopt;
        } catch (const Error &error) {
            return error.description();
        }
    }));
}

} // namespace zelk
