/*
 * Builds a Word package in memory from a QTextDocument. BodyWriter walks the frames and writes the
 * main document part, collecting link targets and ordered lists as it meets them. Those two
 * collections then decide the relationships part and the numbering part, so the whole body has to
 * be written before either is produced. The styles are fixed and tied to the body only by their
 * style ids. Finally libzip packs the parts into a buffer source, which is read back as the
 * returned bytes; a libzip failure is thrown as an Error.
 */
#include "model/DocxWriter.h"

#include "support/Errors.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QXmlStreamWriter>
#include <zip.h>

#include <memory>

namespace zelk {

namespace {

// These are identifiers that readers of the format compare as text, not addresses to be fetched;
// changing a character makes the elements unknown to them.
constexpr auto wordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr auto relationshipNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr auto packageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr auto hyperlinkType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// Numbering: 1 is the bullet list; every ordered list gets a numbering of its own from 2 on,
// so each one counts from 1 again.
constexpr int bulletNumbering = 1;

// Recognises inline code by its font: the fixed pitch flag, or else the first family in the list.
// A later fallback family does not count, so "Arial, Courier New" is ordinary text while "Courier
// New, Arial" is code.
bool isCode(const QTextCharFormat &format)
{
    if (format.fontFixedPitch())
        return true;
    const QStringList families = format.fontFamilies().toStringList();
    return !families.isEmpty() && (families.first() == QLatin1String("monospace")
                                   || families.first().startsWith(QLatin1String("Courier")));
}

// Writes the body as a stream, so elements must be opened and closed in document order. The
// constructor leaves document and body open, frame() fills the body, and finish() closes both. The
// object keeps raw pointers to the document's lists, so the document must stay alive and unchanged
// meanwhile.
class BodyWriter
{
public:
    // The output array belongs to the caller and must outlive the writer. Both prefixes are
    // declared on the root element because every later name is written with its prefix already in
    // the string.
    explicit BodyWriter(QByteArray *out) : m_xml(out)
    {
        m_xml.writeStartDocument(QStringLiteral("1.0"), true);
        m_xml.writeStartElement(QStringLiteral("w:document"));
        m_xml.writeNamespace(QLatin1String(wordNamespace), QStringLiteral("w"));
        m_xml.writeNamespace(QLatin1String(relationshipNamespace), QStringLiteral("r"));
        m_xml.writeStartElement(QStringLiteral("w:body"));
    }

    // Visits the frame's children in reading order. A table is also a QTextFrame, so the cast is
    // tried first; otherwise its cells would come out as loose paragraphs. Any other child frame
    // is entered recursively and leaves no trace of its own, its blocks simply joining the body.
    void frame(const QTextFrame *frame)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (const auto *table = qobject_cast<const QTextTable *>(it.currentFrame()))
                this->table(table);
            else if (it.currentFrame())
                this->frame(it.currentFrame());
            else
                block(it.currentBlock(), false);
        }
    }

    // Call once, after the last frame: the section properties have to be the last child of the
    // body, and the closing tags here match the two elements opened in the constructor.
    void finish()
    {
        // A4 with the PDF's margins: 11906 x 16838 twentieths of a point, 56 pt = 1120.
        m_xml.writeStartElement(QStringLiteral("w:sectPr"));
        m_xml.writeEmptyElement(QStringLiteral("w:pgSz"));
        m_xml.writeAttribute(QStringLiteral("w:w"), QStringLiteral("11906"));
        m_xml.writeAttribute(QStringLiteral("w:h"), QStringLiteral("16838"));
        m_xml.writeEmptyElement(QStringLiteral("w:pgMar"));
        for (const char *side : {"w:top", "w:right", "w:bottom", "w:left"})
            m_xml.writeAttribute(QLatin1String(side), QStringLiteral("1120"));
        // Header and footer distances are in twentieths of a point too: 720 is 36 pt from the page
        // edge.
        m_xml.writeAttribute(QStringLiteral("w:header"), QStringLiteral("720"));
        m_xml.writeAttribute(QStringLiteral("w:footer"), QStringLiteral("720"));
        m_xml.writeAttribute(QStringLiteral("w:gutter"), QStringLiteral("0"));
        m_xml.writeEndElement();
        m_xml.writeEndElement(); // body
        m_xml.writeEndElement(); // document
        m_xml.writeEndDocument();
    }

    // Lists what the main document part refers to by id. It reads m_links, so it is complete only
    // after the body has been walked; a link met later would have an id in the body and no target
    // here.
    QByteArray relationships() const
    {
        QByteArray out;
        QXmlStreamWriter xml(&out);
        xml.writeStartDocument(QStringLiteral("1.0"), true);
        xml.writeStartElement(QStringLiteral("Relationships"));
        xml.writeDefaultNamespace(QLatin1String(packageRelationships));
        // An external target is kept as a plain address. Without that mode a reader would look for
        // the target as a part inside the package.
        const auto relation = [&](const QString &id, const QString &type, const QString &target, bool external) {
            xml.writeEmptyElement(QStringLiteral("Relationship"));
            xml.writeAttribute(QStringLiteral("Id"), id);
            xml.writeAttribute(QStringLiteral("Type"), type);
            xml.writeAttribute(QStringLiteral("Target"), target);
            if (external)
                xml.writeAttribute(QStringLiteral("TargetMode"), QStringLiteral("External"));
        };
        // Targets without the external mode are relative to the folder of the document part, so
        // "styles.xml" means word/styles.xml.
        relation(QStringLiteral("rIdStyles"),
                 QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"),
                 QStringLiteral("styles.xml"), false);
        relation(QStringLiteral("rIdNumbering"),
                 QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering"),
                 QStringLiteral("numbering.xml"), false);
        // The id comes from the same linkID() as the body uses, which is what keeps both sides in
        // step.
        for (qsizetype i = 0; i < m_links.size(); ++i)
            relation(linkID(i), QLatin1String(hyperlinkType), m_links[i], true);
        xml.writeEndElement();
        xml.writeEndDocument();
        return out;
    }

    // The number of distinct ordered lists met so far; numbering() in the namespace needs the
    // final count to define every id used in the body.
    int orderedLists() const { return int(m_orderedLists.size()); }

private:
    // Counts from 1: index 0 gives "rIdLink1". The prefix keeps link ids apart from rIdStyles and
    // rIdNumbering.
    static QString linkID(qsizetype index) { return QStringLiteral("rIdLink%1").arg(index + 1); }

    // Writes the table properties, then the column grid, then the rows, the order the format
    // prescribes. Borders are given on the table itself, so they do not depend on the named style.
    void table(const QTextTable *table)
    {
        m_xml.writeStartElement(QStringLiteral("w:tbl"));
        m_xml.writeStartElement(QStringLiteral("w:tblPr"));
        m_xml.writeEmptyElement(QStringLiteral("w:tblStyle"));
        m_xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("Table"));
        // A width of 0 with type auto leaves the final table width to the program that lays out
        // the document.
        m_xml.writeEmptyElement(QStringLiteral("w:tblW"));
        m_xml.writeAttribute(QStringLiteral("w:w"), QStringLiteral("0"));
        m_xml.writeAttribute(QStringLiteral("w:type"), QStringLiteral("auto"));
        m_xml.writeStartElement(QStringLiteral("w:tblBorders"));
        for (const char *side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
            m_xml.writeEmptyElement(QLatin1String(side));
            m_xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("single"));
            // Border widths are in eighths of a point, so 4 is a line of half a point.
            m_xml.writeAttribute(QStringLiteral("w:sz"), QStringLiteral("4"));
            m_xml.writeAttribute(QStringLiteral("w:space"), QStringLiteral("0"));
            m_xml.writeAttribute(QStringLiteral("w:color"), QStringLiteral("auto"));
        }
        m_xml.writeEndElement(); // tblBorders
        m_xml.writeEmptyElement(QStringLiteral("w:tblLook"));
        m_xml.writeAttribute(QStringLiteral("w:firstRow"), QStringLiteral("1"));
        m_xml.writeEndElement(); // tblPr
        m_xml.writeStartElement(QStringLiteral("w:tblGrid"));
        for (int c = 0; c < table->columns(); ++c) {
            m_xml.writeEmptyElement(QStringLiteral("w:gridCol"));
            // 9666 is the page width less both side margins, 11906 - 2 x 1120, shared equally with
            // the remainder dropped: four columns get 2416 each.
            m_xml.writeAttribute(QStringLiteral("w:w"), QString::number(9666 / qMax(1, table->columns())));
        }
        m_xml.writeEndElement();
        for (int r = 0; r < table->rows(); ++r) {
            m_xml.writeStartElement(QStringLiteral("w:tr"));
            // The first row is marked as a header, which makes Word repeat it at the top of each
            // page the table continues on.
            if (r == 0) {
                m_xml.writeStartElement(QStringLiteral("w:trPr"));
                m_xml.writeEmptyElement(QStringLiteral("w:tblHeader"));
                m_xml.writeEndElement();
            }
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                m_xml.writeStartElement(QStringLiteral("w:tc"));
                bool wrote = false;
                // For a merged cell Qt returns the same cell at every position it covers.
                // Comparing the coordinates writes its content at the top left position only: a
                // cell spanning columns 0 and 1 gives its text at 0 and an empty paragraph at 1.
                if (cell.isValid() && cell.row() == r && cell.column() == c) {
                    for (auto it = cell.begin(); !it.atEnd(); ++it) {
                        if (!it.currentFrame()) {
                            // An empty block in a cell still produces a paragraph, because inCell
                            // is true, so setting wrote here is correct even without text.
                            block(it.currentBlock(), true);
                            wrote = true;
                        }
                    }
                }
                if (!wrote) // a cell holds at least one paragraph
                    m_xml.writeEmptyElement(QStringLiteral("w:p"));
                m_xml.writeEndElement(); // tc
            }
            m_xml.writeEndElement(); // tr
        }
        m_xml.writeEndElement(); // tbl
    }

    // Only the id is written; it has to match a style defined in styles(). Must be called first
    // inside the paragraph properties, where the format expects the style.
    void paragraphStyle(const QString &style)
    {
        m_xml.writeEmptyElement(QStringLiteral("w:pStyle"));
        m_xml.writeAttribute(QStringLiteral("w:val"), style);
    }

    // Writes one text block as one paragraph: properties first, then a run for each fragment, a
    // stretch of text in one character format. Non-breakable lines are taken as the mark of a code
    // block, each line being a block of its own.
    void block(const QTextBlock &block, bool inCell)
    {
        const QTextBlockFormat format = block.blockFormat();
        const bool code = format.nonBreakableLines();
        // Qt leaves an empty paragraph after a table; the page itself holds none.
        if (block.length() <= 1 && !code && !inCell)
            return;

        m_xml.writeStartElement(QStringLiteral("w:p"));
        m_xml.writeStartElement(QStringLiteral("w:pPr"));
        // A paragraph has one style, so the first match wins: a heading that is also a list item
        // becomes a heading without a number. Plain paragraphs outside tables get no style element
        // and fall to the default, Normal. Levels above 6 are written as Heading6, the deepest one
        // defined.
        if (format.headingLevel() > 0) {
            paragraphStyle(QStringLiteral("Heading%1").arg(qMin(format.headingLevel(), 6)));
        } else if (const QTextList *list = block.textList()) {
            paragraphStyle(QStringLiteral("ListParagraph"));
            m_xml.writeStartElement(QStringLiteral("w:numPr"));
            // Level 0 is the only level the numbering part defines, so every list item is written
            // at it.
            m_xml.writeEmptyElement(QStringLiteral("w:ilvl"));
            m_xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("0"));
            m_xml.writeEmptyElement(QStringLiteral("w:numId"));
            m_xml.writeAttribute(QStringLiteral("w:val"), QString::number(numbering(list)));
            m_xml.writeEndElement();
        } else if (code) {
            paragraphStyle(QStringLiteral("SourceCode"));
        } else if (format.intProperty(QTextFormat::BlockQuoteLevel) > 0) {
            paragraphStyle(QStringLiteral("Quote"));
        } else if (inCell) {
            paragraphStyle(QStringLiteral("Compact"));
        }
        m_xml.writeEndElement(); // pPr

        const bool heading = format.headingLevel() > 0;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments that are not valid carry no text or format to write.
            if (!fragment.isValid())
                continue;
            const QTextCharFormat chars = fragment.charFormat();
            // An anchor can also be a mere named position; without an address it is written as
            // ordinary text.
            const QString href = chars.isAnchor() ? chars.anchorHref() : QString();
            if (!href.isEmpty()) {
                m_xml.writeStartElement(QStringLiteral("w:hyperlink"));
                // A link whose text changes format, such as one with a bold word, arrives as
                // several fragments. Each gets its own hyperlink element, all with the same
                // relationship id.
                m_xml.writeAttribute(QStringLiteral("r:id"), linkID(linkIndex(href)));
                run(fragment.text(), chars, code, true, heading);
                m_xml.writeEndElement();
            } else {
                run(fragment.text(), chars, code, false, heading);
            }
        }
        m_xml.writeEndElement(); // p
    }

    // Headings are bold by their style; their runs carry no weight of their own.
    void run(const QString &text, const QTextCharFormat &chars, bool inCodeBlock, bool link, bool inHeading)
    {
        // Run properties come before the text, and the character style comes before bold and
        // italic, as the format orders them.
        m_xml.writeStartElement(QStringLiteral("w:r"));
        m_xml.writeStartElement(QStringLiteral("w:rPr"));
        // A run can name only one character style, so for a link in fixed pitch the link style is
        // the one kept. Inside a code block the code style is left out because the paragraph style
        // sets the font.
        if (link) {
            m_xml.writeEmptyElement(QStringLiteral("w:rStyle"));
            m_xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("Hyperlink"));
        } else if (!inCodeBlock && isCode(chars)) {
            m_xml.writeEmptyElement(QStringLiteral("w:rStyle"));
            m_xml.writeAttribute(QStringLiteral("w:val"), QStringLiteral("VerbatimChar"));
        }
        if (chars.fontWeight() >= QFont::Bold && !inHeading)
            m_xml.writeEmptyElement(QStringLiteral("w:b"));
        if (chars.fontItalic())
            m_xml.writeEmptyElement(QStringLiteral("w:i"));
        m_xml.writeEndElement(); // rPr
        // Line separators inside a block become breaks; everything else is plain text.
        const QStringList pieces = text.split(QChar(QChar::LineSeparator));
        // A break goes before each piece but the first, and before empty pieces as well, so
        // repeated separators survive: "a", "", "b" becomes a, break, break, b.
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                m_xml.writeEmptyElement(QStringLiteral("w:br"));
            if (pieces[i].isEmpty())
                continue;
            m_xml.writeStartElement(QStringLiteral("w:t"));
            // Without this, Word may drop spaces at the ends of a piece, which would join words
            // across runs and lose the indentation of code.
            m_xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            m_xml.writeCharacters(pieces[i]);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement(); // r
    }

    // Returns the position of an address, adding it when new, so that repeated links share one
    // relationship. Entries are never removed or reordered, as ids already written to the body
    // depend on their index.
    qsizetype linkIndex(const QString &href)
    {
        const qsizetype known = m_links.indexOf(href);
        if (known >= 0)
            return known;
        m_links << href;
        return m_links.size() - 1;
    }

    // Gives the numbering id for an item's list. Only decimal lists are ordered here; every other
    // list style shares the bullet numbering. Items of one list share a QTextList, so they find
    // the same id and keep counting.
    int numbering(const QTextList *list)
    {
        if (list->format().style() != QTextListFormat::ListDecimal)
            return bulletNumbering;
        const auto known = m_orderedLists.constFind(list);
        if (known != m_orderedLists.cend())
            return *known;
        // Computed before the insertion: with no list known yet the id is 1 + 1 + 0 = 2, and the
        // next list gets 3. The ids therefore run without gaps, which numbering() relies on when
        // it is given only the count.
        const int id = bulletNumbering + 1 + int(m_orderedLists.size());
        m_orderedLists.insert(list, id);
        return id;
    }

    QXmlStreamWriter m_xml;
    // Distinct link addresses in the order first met.
    QStringList m_links;
    // The numbering id of each ordered list, keyed by the list's address in the document.
    QHash<const QTextList *, int> m_orderedLists;
};

// Tells readers the type of each part. The two defaults go by extension, which covers both
// relationship files; the three overrides name parts whose type is more specific than plain XML.
// These names must match the entries made in package().
QByteArray contentTypes()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
        "<Override PartName=\"/word/numbering.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>"
        "</Types>");
}

// The entry point of the package: readers follow this relationship to find the main document part.
// Its target is relative to the package root, unlike those in relationships().
QByteArray packageRelationshipsPart()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
        "</Relationships>");
}

// The export page's look: Helvetica 12 pt, headings in bold at the page's sizes.
QByteArray styles()
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("w:styles"));
    xml.writeNamespace(QLatin1String(wordNamespace), QStringLiteral("w"));

    // The font is set for all four script classes; a slot left out could be drawn in another font.
    const auto fonts = [&](const QString &family) {
        xml.writeEmptyElement(QStringLiteral("w:rFonts"));
        for (const char *slot : {"w:ascii", "w:hAnsi", "w:cs", "w:eastAsia"})
            xml.writeAttribute(QLatin1String(slot), family);
    };
    // Writes the common shape of an element whose whole content is one w:val attribute.
    const auto value = [&](const QString &element, const QString &val) {
        xml.writeEmptyElement(element);
        xml.writeAttribute(QStringLiteral("w:val"), val);
    };

    // Defaults apply beneath every style. Font size is in half-points, so 24 is 12 pt; spacing is
    // in twentieths of a point, so 120 leaves 6 pt after a paragraph.
    xml.writeStartElement(QStringLiteral("w:docDefaults"));
    xml.writeStartElement(QStringLiteral("w:rPrDefault"));
    xml.writeStartElement(QStringLiteral("w:rPr"));
    fonts(QStringLiteral("Helvetica"));
    value(QStringLiteral("w:sz"), QStringLiteral("24"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("w:pPrDefault"));
    xml.writeStartElement(QStringLiteral("w:pPr"));
    xml.writeEmptyElement(QStringLiteral("w:spacing"));
    xml.writeAttribute(QStringLiteral("w:after"), QStringLiteral("120"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement(); // docDefaults

    // One row of the style table. A null basedOn or a zero size means that the element is not
    // written and the value is inherited.
    struct Style
    {
        const char *type;
        const char *id;
        const char *name;
        const char *basedOn;
        int size; // half-points, 0 for the default
        bool bold;
        bool mono;
        int indent; // twentieths of a point
    };
    // The ids are the ones the body writes, so renaming one means changing it there too. Heading
    // sizes run from 48, which is 24 pt, down to 16, which is 8 pt and smaller than body text.
    static const Style list[] = {
        {"paragraph", "Normal", "Normal", nullptr, 0, false, false, 0},
        {"paragraph", "Heading1", "heading 1", "Normal", 48, true, false, 0},
        {"paragraph", "Heading2", "heading 2", "Normal", 36, true, false, 0},
        {"paragraph", "Heading3", "heading 3", "Normal", 28, true, false, 0},
        {"paragraph", "Heading4", "heading 4", "Normal", 24, true, false, 0},
        {"paragraph", "Heading5", "heading 5", "Normal", 20, true, false, 0},
        {"paragraph", "Heading6", "heading 6", "Normal", 16, true, false, 0},
        {"paragraph", "ListParagraph", "List Paragraph", "Normal", 0, false, false, 0},
        {"paragraph", "Quote", "Quote", "Normal", 0, false, false, 800},
        {"paragraph", "SourceCode", "Source Code", "Normal", 20, false, true, 0},
        {"paragraph", "Compact", "Compact", "Normal", 0, false, false, 0},
        {"character", "VerbatimChar", "Verbatim Char", nullptr, 0, false, true, 0},
        {"character", "Hyperlink", "Hyperlink", nullptr, 0, false, false, 0},
    };
    for (const Style &style : list) {
        xml.writeStartElement(QStringLiteral("w:style"));
        xml.writeAttribute(QStringLiteral("w:type"), QLatin1String(style.type));
        // Marks the style for paragraphs that name none, as block() leaves plain ones.
        if (qstrcmp(style.id, "Normal") == 0)
            xml.writeAttribute(QStringLiteral("w:default"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("w:styleId"), QLatin1String(style.id));
        value(QStringLiteral("w:name"), QLatin1String(style.name));
        if (style.basedOn)
            value(QStringLiteral("w:basedOn"), QLatin1String(style.basedOn));
        const bool heading = qstrncmp(style.id, "Heading", 7) == 0;
        // Styles with nothing to change in the paragraph get no properties element and inherit
        // everything.
        if (heading || style.indent || qstrcmp(style.id, "SourceCode") == 0 || qstrcmp(style.id, "Compact") == 0) {
            xml.writeStartElement(QStringLiteral("w:pPr"));
            if (heading) {
                // Keeps a heading on the same page as the paragraph after it.
                xml.writeEmptyElement(QStringLiteral("w:keepNext"));
                xml.writeEmptyElement(QStringLiteral("w:spacing"));
                xml.writeAttribute(QStringLiteral("w:before"), QStringLiteral("240"));
                xml.writeAttribute(QStringLiteral("w:after"), QStringLiteral("120"));
                // Outline levels count from 0 and the digit is the eighth character of the id:
                // "Heading3" gives '3' - '1' = 2.
                value(QStringLiteral("w:outlineLvl"), QString::number(style.id[7] - '1'));
            } else if (style.indent) {
                // Indents both sides: the 800 of Quote is 40 pt.
                xml.writeEmptyElement(QStringLiteral("w:ind"));
                xml.writeAttribute(QStringLiteral("w:left"), QString::number(style.indent));
                xml.writeAttribute(QStringLiteral("w:right"), QString::number(style.indent));
            } else {
                // Lines of code are separate paragraphs, so the default 6 pt after each would pull
                // a listing apart; Compact does the same for text in cells.
                xml.writeEmptyElement(QStringLiteral("w:spacing"));
                xml.writeAttribute(QStringLiteral("w:after"), QStringLiteral("0"));
            }
            xml.writeEndElement();
        }
        if (style.size || style.bold || style.mono || qstrcmp(style.id, "Hyperlink") == 0) {
            xml.writeStartElement(QStringLiteral("w:rPr"));
            if (style.mono)
                fonts(QStringLiteral("Courier New"));
            if (style.bold)
                xml.writeEmptyElement(QStringLiteral("w:b"));
            // The link style has neither size nor weight in the table, so its look is set here by
            // id; the condition above names it for the same reason.
            if (qstrcmp(style.id, "Hyperlink") == 0) {
                value(QStringLiteral("w:color"), QStringLiteral("0000EE"));
                value(QStringLiteral("w:u"), QStringLiteral("single"));
            }
            if (style.size)
                value(QStringLiteral("w:sz"), QString::number(style.size));
            xml.writeEndElement();
        }
        xml.writeEndElement(); // style
    }
    // Tables are drawn by their own borders; the style only gives cells their padding.
    xml.writeStartElement(QStringLiteral("w:style"));
    xml.writeAttribute(QStringLiteral("w:type"), QStringLiteral("table"));
    xml.writeAttribute(QStringLiteral("w:styleId"), QStringLiteral("Table"));
    value(QStringLiteral("w:name"), QStringLiteral("Table"));
    xml.writeStartElement(QStringLiteral("w:tblPr"));
    xml.writeStartElement(QStringLiteral("w:tblCellMar"));
    for (const char *side : {"w:top", "w:left", "w:bottom", "w:right"}) {
        xml.writeEmptyElement(QLatin1String(side));
        // The unit dxa is a twentieth of a point, so 80 pads each side by 4 pt.
        xml.writeAttribute(QStringLiteral("w:w"), QStringLiteral("80"));
        xml.writeAttribute(QStringLiteral("w:type"), QStringLiteral("dxa"));
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();

    xml.writeEndElement(); // styles
    xml.writeEndDocument();
    return out;
}

// Defines the numberings the body refers to. Two abstract definitions hold the look, bullet and
// decimal, and each concrete numbering points to one of them. With two ordered lists, the ids are
// 1 for bullets, then 2 and 3; with none, only the bullet one is written.
QByteArray numbering(int orderedLists)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("w:numbering"));
    xml.writeNamespace(QLatin1String(wordNamespace), QStringLiteral("w"));
    const auto value = [&](const QString &element, const QString &val) {
        xml.writeEmptyElement(element);
        xml.writeAttribute(QStringLiteral("w:val"), val);
    };
    // The id here belongs to the abstract definitions and is separate from the numbering ids that
    // paragraphs use.
    const auto abstract = [&](int id, const QString &format, const QString &text) {
        xml.writeStartElement(QStringLiteral("w:abstractNum"));
        xml.writeAttribute(QStringLiteral("w:abstractNumId"), QString::number(id));
        value(QStringLiteral("w:multiLevelType"), QStringLiteral("singleLevel"));
        xml.writeStartElement(QStringLiteral("w:lvl"));
        xml.writeAttribute(QStringLiteral("w:ilvl"), QStringLiteral("0"));
        value(QStringLiteral("w:start"), QStringLiteral("1"));
        value(QStringLiteral("w:numFmt"), format);
        value(QStringLiteral("w:lvlText"), text);
        value(QStringLiteral("w:lvlJc"), QStringLiteral("left"));
        xml.writeStartElement(QStringLiteral("w:pPr"));
        xml.writeEmptyElement(QStringLiteral("w:ind"));
        // Text starts 36 pt in and the marker hangs 18 pt to its left, so wrapped lines align with
        // the text.
        xml.writeAttribute(QStringLiteral("w:left"), QStringLiteral("720"));
        xml.writeAttribute(QStringLiteral("w:hanging"), QStringLiteral("360"));
        xml.writeEndElement();
        xml.writeEndElement(); // lvl
        xml.writeEndElement(); // abstractNum
    };
    abstract(0, QStringLiteral("bullet"), QStringLiteral("\u2022"));
    // The %1 is Word's own placeholder for the number at the first level, giving "1.", "2." and so
    // on. It must reach the file as it is, so do not call arg() on it.
    abstract(1, QStringLiteral("decimal"), QStringLiteral("%1."));

    // All abstract definitions have to come before the first concrete numbering.
    xml.writeStartElement(QStringLiteral("w:num"));
    xml.writeAttribute(QStringLiteral("w:numId"), QString::number(bulletNumbering));
    value(QStringLiteral("w:abstractNumId"), QStringLiteral("0"));
    xml.writeEndElement();
    for (int i = 0; i < orderedLists; ++i) {
        xml.writeStartElement(QStringLiteral("w:num"));
        // Must stay the same formula as in BodyWriter::numbering(), or items would point to
        // another list or to none.
        xml.writeAttribute(QStringLiteral("w:numId"), QString::number(bulletNumbering + 1 + i));
        value(QStringLiteral("w:abstractNumId"), QStringLiteral("1"));
        xml.writeStartElement(QStringLiteral("w:lvlOverride"));
        xml.writeAttribute(QStringLiteral("w:ilvl"), QStringLiteral("0"));
        // All ordered lists share abstract definition 1, and Word would count on from one to the
        // next without this restart.
        value(QStringLiteral("w:startOverride"), QStringLiteral("1"));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// Discards the archive without writing it, which is what is wanted when an error is thrown before
// the close has succeeded.
struct ArchiveDeleter
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
// Gives up one reference; the source itself goes when its last reference does.
struct SourceDeleter
{
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};

// The text is copied into a QString before the throw, because the error may belong to an archive
// or source that is destroyed as the stack unwinds.
[[noreturn]] void fail(zip_error_t *error)
{
    const QString reason = QString::fromUtf8(zip_error_strerror(error));
    throw Error(QStringLiteral("The Word document could not be built: %1").arg(reason));
}

} // namespace

// The steps depend on each other: the body is finished before the parts are listed, the parts
// outlive the archive, and the archive is closed before the buffer is read.
QByteArray DocxWriter::package(const QTextDocument &document)
{
    QByteArray documentXml;
    BodyWriter writer(&documentXml);
    writer.frame(document.rootFrame());
    writer.finish();

    // The relationships and the count of ordered lists are taken from the writer here, after its
    // walk, so they cover every id in the body.
    const QList<std::pair<const char *, QByteArray>> parts = {
        {"[Content_Types].xml", contentTypes()},
        {"_rels/.rels", packageRelationshipsPart()},
        {"word/document.xml", documentXml},
        {"word/_rels/document.xml.rels", writer.relationships()},
        {"word/styles.xml", styles()},
        {"word/numbering.xml", numbering(writer.orderedLists())},
    };

    // The archive is built in memory; the caller writes it to disk atomically.
    zip_error_t error;
    zip_error_init(&error);
    // An empty source that grows as the archive is written into it. It is declared before the
    // archive and so is destroyed after it.
    std::unique_ptr<zip_source_t, SourceDeleter> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer)
        fail(&error);
    // Truncating starts a new archive instead of trying to read one from the empty buffer.
    std::unique_ptr<zip_t, ArchiveDeleter> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive)
        fail(&error);
    zip_source_keep(buffer.get()); // the archive took one reference; ours outlives it

    for (const auto &[name, data] : parts) {
        // The last argument, 0, leaves the bytes owned by the list of parts. libzip reads them
        // only in zip_close, so the list must live at least until then.
        zip_source_t *source = zip_source_buffer(archive.get(), data.constData(), zip_uint64_t(data.size()), 0);
        // Once added, the source belongs to the archive. When adding fails it still belongs to
        // this code and is freed here, before the error is thrown.
        if (!source || zip_file_add(archive.get(), name, source, ZIP_FL_ENC_UTF_8) < 0) {
            if (source)
                zip_source_free(source);
            fail(zip_get_error(archive.get()));
        }
    }
    // The compressing and writing happen here. A failed close leaves the archive allocated, so the
    // pointer still owns it and discards it during the throw.
    if (zip_close(archive.get()) < 0)
        fail(zip_get_error(archive.get()));
    archive.release(); // closed: zip_close freed it

    zip_stat_t stat;
    // The source now holds the finished archive and is opened again for reading.
    if (zip_source_open(buffer.get()) < 0)
        fail(zip_source_error(buffer.get()));
    zip_source_stat(buffer.get(), &stat);
    QByteArray bytes;
    bytes.resize(qsizetype(stat.size));
    const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), stat.size);
    zip_source_close(buffer.get());
    // A read error gives -1 and a short read gives fewer bytes; both differ from the expected
    // size, so a partial package is never returned.
    if (read != zip_int64_t(stat.size))
        fail(zip_source_error(buffer.get()));
    return bytes;
}

} // namespace zelk
