#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTextDocument>

#include <vector>

namespace zelk {

// A document's words and its outline's headings ("## " and "### " lines), kept block by block
// as the document changes: an edit costs the blocks it touches, never a copy of the whole text.
class TextTally : public QObject
{
    Q_OBJECT

public:
    struct Block
    {
        qint32 words = 0;
        qint32 headings = 0;
        // The heading lines as the plain text has them, so the outline reads no block again.
        QStringList lines;
        bool operator==(const Block &) const = default;
    };

    explicit TextTally(QObject *parent = nullptr);

    // The blocks of a document's plain text (its toPlainText()), one a line; empty where the
    // lines are not the document's blocks (a line separator inside a block).
    static std::vector<Block> of(QStringView plain, int blockCount);
    static std::vector<Block> of(const QTextDocument &document);
    static Block ofBlock(QStringView text);

    // Follows `document` from `blocks` (its blocks' tally, counted here when it does not fit).
    void follow(QTextDocument *document, std::vector<Block> blocks = {});
    const QTextDocument *document() const { return m_document; }

    qsizetype words() const { return m_words; }
    QStringList headings() const;

Q_SIGNALS:
    // The document changed and its tally with it.
    void changed();
    // An edit touched a heading line, before or after.
    void headingsChanged();

private:
    void contentsChange(int position, int removed, int added);
    void recount();

    QPointer<QTextDocument> m_document;
    std::vector<Block> m_blocks;
    qsizetype m_words = 0;
    qsizetype m_headings = 0;
};

} // namespace zelk
