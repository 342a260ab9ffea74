// The matching rule of the note search, and the notes' search forms: each title, body and tag
// case-folded once (Unicode folding of the NFC form), when the scan parses the note, so that a
// search folds only its query. Nothing here reads files or orders results.
#pragma once

#include "vault/Note.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <mutex>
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

// How one text is searched. Where folding does nothing but lower-case ASCII letters, nothing
// is needed: the text is searched with its ASCII letters lowered on the fly. Where the text is in
// composed form and folding keeps it so (almost every text), nothing either: the search folds it
// character by character as it reads (Unicode case folding is the same for each character
// wherever it stands). Only the rest keep their folded form, as UTF-8 (a valid UTF-8 needle can
// only match there at character boundaries, so containment is as in UTF-16).
class FoldedText
{
public:
    FoldedText() = default;
    explicit FoldedText(const QString &text);
    // A body: judged on its text, searched in its UTF-8 form.
    FoldedText(const QString &text, const NoteBody &body);

    // Whether the text this was made from, given again (a body as its bytes), contains the
    // needle.
    bool contains(QStringView text, const SearchNeedle &needle) const;
    bool contains(QByteArrayView body, const SearchNeedle &needle) const;
    // The bytes kept beside the text.
    qsizetype extraBytes() const { return m_folded.size(); }

private:
    friend class SearchForms;
    enum class Way : quint8 { asciiLowered, foldedAsRead, kept };
    void classify(const QString &text, const QByteArray *body);
    void classifyByPasses(const QString &text);
    // For a text folded as read: the ASCII units that the folding of its other characters gives,
    // as bits of their low five bits (all bits where unknown).
    quint32 m_foldedAscii = 0;
    Way m_way = Way::asciiLowered;
    QByteArray m_folded;
};

namespace NoteSearch {
enum class Match { none, elsewhere, inTitle };
}

// The search forms of one list of notes, by place: each note's title, body and tags
// classified once (FoldedText), in a few bytes each, the few folded forms kept beside. The
// forms hold the list they were made for, so a note is searched through its form only while
// its title, body and tags are the very texts the form was made from; any other note is folded
// as it is searched. Made by the scan (a snapshot made by hand has none).
class SearchForms
{
public:
    // What a note's form is made from: the title and body forms its parse made, or the form at
    // `place` of an earlier list (a note taken again unchanged).
    struct Source
    {
        const FoldedText *title = nullptr;
        const FoldedText *body = nullptr;
        const SearchForms *earlier = nullptr;
        qsizetype place = -1;
    };
    // The forms made in parts: room for `count` notes, the i-th holding tagCount(i) tags; then
    // each note's form, from any thread (each place once), its tags classified there; then the
    // list the forms are for.
    class Builder
    {
    public:
        Builder(qsizetype count, const std::function<qsizetype(qsizetype)> &tagCount);
        void add(qsizetype place, const Note &note, const Source &source);
        std::shared_ptr<const SearchForms> finish(const QList<Note> &notes);

    private:
        std::shared_ptr<SearchForms> m_forms;
        std::mutex m_keptLock;
    };
    // The forms of `notes`, each note's from its source.
    static std::shared_ptr<const SearchForms> make(const QList<Note> &notes,
                                                   const std::function<Source(qsizetype)> &source);
    // The same, every form made here.
    static std::shared_ptr<const SearchForms> of(const QList<Note> &notes);

    // Whether `notes` is the very list the forms were made for.
    bool isFor(const QList<Note> &notes) const
    {
        return notes.constData() == m_notes.constData() && notes.size() == m_notes.size();
    }
    // Whether the form at `place` belongs to that note of `notes`.
    bool holds(const QList<Note> &notes, qsizetype place) const;
    // The search of notes[place] through its form, which must hold it.
    NoteSearch::Match match(const Note &note, qsizetype place, const SearchNeedle &needle) const;
    // The folded bytes kept for the note's texts.
    qsizetype keptBytes(qsizetype place) const;

private:
    // A text's form: its way and ASCII bits, and where kept, its place among the kept forms.
    struct Fold
    {
        quint32 foldedAscii = 0;
        quint32 way : 2 = 0;
        quint32 kept : 30 = 0;
    };
    struct Entry
    {
        Fold title;
        Fold body;
        quint32 firstTag = 0;
    };
    Fold foldOf(const FoldedText &text, std::mutex &keptLock);
    static FoldedText textOf(const Fold &fold, const std::vector<QByteArray> &kept);
    bool contains(const Fold &fold, QStringView text, const SearchNeedle &needle) const;

    QList<Note> m_notes;
    std::vector<Entry> m_entries;
    // Every note's tag forms, in place order; a note's run ends where the next note's begins.
    std::vector<Fold> m_tags;
    // The folded texts kept, in the order they were made.
    std::vector<QByteArray> m_kept;
};

namespace NoteSearch {

// Whether the note's title, else its body or a tag, contains the folded needle, folding them
// here (SearchForms::match gives the same answer).
Match match(const Note &note, const SearchNeedle &needle);

// The rule itself on one text, folding it now: `text` folded contains the folded needle.
bool containsFolding(const QString &text, const SearchNeedle &needle);

} // namespace NoteSearch

} // namespace zelk
