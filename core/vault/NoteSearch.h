// The matching rule of the note search, and each note's search form: its title, body and tags
// case-folded once (Unicode folding of the NFC form), when the scan parses the note, so that a
// search folds only its query. Nothing here reads files or orders results.
#pragma once

#include "vault/Note.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

namespace zelk {

// The folded query.
struct SearchNeedle
{
    // `query` as the user typed it, already trimmed.
    explicit SearchNeedle(QStringView query);

    QString folded;
    QByteArray utf8;
    // The longest proper border of each prefix of `folded`, for matching a folded stream.
    std::vector<qsizetype> borders;
    bool isAscii = false;
    // For an ASCII needle, its units as bits of their low five bits.
    quint32 asciiBits = 0;
    // False when the query holds a lone surrogate, which UTF-8 cannot carry: such a query is
    // matched by folding every text at search time.
    bool hasUtf8 = true;
};

// One text and what its search needs beside it. Where folding does nothing but lower-case ASCII
// letters, nothing: the text is searched with its ASCII letters lowered on the fly. Where the
// text is in composed form and folding keeps it so (almost every text), nothing either: the
// search folds it character by character as it reads (Unicode case folding is the same for
// each character wherever it stands). Only the rest keep their folded form, as UTF-8 (a valid
// UTF-8 needle can only match there at character boundaries, so containment is as in UTF-16).
class FoldedText
{
public:
    FoldedText() = default;
    explicit FoldedText(const QString &text);
    // A body: judged on its text, searched in its UTF-8 form.
    FoldedText(const QString &text, const NoteBody &body);

    // Whether this was made from `text` itself: the source is held, so a changed text has
    // detached from it.
    bool isFormOf(const QString &text) const
    {
        return !m_isBody && text.constData() == m_source.constData() && text.size() == m_source.size();
    }
    bool isFormOf(const NoteBody &body) const
    {
        const QByteArray &bytes = body.utf8();
        return m_isBody && bytes.constData() == m_utf8Source.constData()
            && bytes.size() == m_utf8Source.size();
    }
    bool contains(const SearchNeedle &needle) const;
    // The bytes kept beside the text.
    qsizetype extraBytes() const { return m_folded.size(); }

private:
    enum class Way : quint8 { asciiLowered, foldedAsRead, kept };
    void classify(const QString &text);
    void classifyByPasses(const QString &text);
    // One of the two: the text, or a body's bytes.
    QString m_source;
    QByteArray m_utf8Source;
    QByteArray m_folded;
    // For a text folded as read: the ASCII units that the folding of its other characters gives,
    // as bits of their low five bits (all bits where unknown).
    quint32 m_foldedAscii = 0;
    Way m_way = Way::asciiLowered;
    bool m_isBody = false;
};

struct NoteSearchForm
{
    FoldedText title;
    FoldedText body;
    QStringList tagSource;
    std::vector<FoldedText> tags;

    static std::shared_ptr<const NoteSearchForm> of(const Note &note);
    // The same, with the body's text at hand.
    static std::shared_ptr<const NoteSearchForm> of(const Note &note, const QString &bodyText);
};

namespace NoteSearch {

enum class Match { none, elsewhere, inTitle };

// Whether the note's title, else its body or a tag, contains the folded needle. Uses the note's
// search form where it still belongs to the note's texts, else folds them here; both give the
// same answer.
Match match(const Note &note, const SearchNeedle &needle);

// The rule itself on one text, folding it now: `text` folded contains the folded needle.
bool containsFolding(const QString &text, const SearchNeedle &needle);

} // namespace NoteSearch

} // namespace zelk
