// Small text routines shared by the note model's scanners (lines of a body, blank trimming
// without copies, the task-line box). Private to core/vault (the build hides it from other
// layers): other code uses the scanners.
#pragma once

#include "support/Text.h"

#include <QStringView>
#include <algorithm>
#include <optional>
#include <vector>
#include <unicode/uchar.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk::NoteText {

// The blank-trimmed part of a text, without a copy (the set of Text::trimBlanks; every blank
// lies in the BMP, so no surrogate pair is ever cut).
inline bool isBlank(char16_t c)
{
    if (c < 0x80)
        return c == u' ' || c == u'\t';
    return Text::isBlank(c);
}

inline QStringView trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && isBlank(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

// Text::collapseWhiteSpace, without the rebuild when the text is collapsed already (the usual
// case for task texts): no white space at the ends, only single plain spaces inside.
inline QString collapsed(QString text)
{
    // Plain spaces at the ends (a meta tag taken from the end of a task leaves one) are cut
    // where they are.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    qsizetype begin = 0;
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    if (end < text.size())
        text.truncate(end);
    if (begin > 0)
        text.remove(0, begin);
    const qsizetype size = text.size();
    const QChar *data = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u' ') {
            if (i == 0 || i == size - 1 || data[i + 1] == QLatin1Char(' '))
                return Text::collapseWhiteSpace(text);
        } else if ((c < 0x80 && c >= u'\t' && c <= u'\r') || (c >= 0x80 && Text::isWhiteSpace(c))) {
            return Text::collapseWhiteSpace(text);
        }
    }
    return text;
}

inline bool startsWithAfterBlanks(QStringView text, QLatin1String prefix)
{
    qsizetype begin = 0;
    while (begin < text.size() && isBlank(text[begin].unicode()))
        ++begin;
    return text.mid(begin).startsWith(prefix);
}

// The end of `text` from `from` on, holding the text's own storage instead of a copy of its
// own: it ends where the text does, terminator included, and holds a reference on the whole,
// so it outlives the text safely; either detaches from the other when it changes, as any
// shared string does. A note's id so costs nothing beside its location.
inline QString sharedTail(const QString &text, qsizetype from)
{
    if (from <= 0)
        return text;
    // A string that does not own its units (raw data) gets a copy.
    if (!text.data_ptr().d)
        return text.mid(from);
    QString::DataPointer tail = text.data_ptr();
    from = std::min(from, tail.size);
    tail.ptr += from;
    tail.size -= from;
    return QString(std::move(tail));
}

// `folder` + "/" + `name`, in a string of exactly that size (one grown by appending keeps room
// to grow, which a note's location, held for the whole snapshot, does not need).
inline QString joinedPath(QStringView folder, QStringView name)
{
    QString out(folder.size() + 1 + name.size(), Qt::Uninitialized);
    QChar *units = out.data();
    std::copy(folder.begin(), folder.end(), units);
    units[folder.size()] = QLatin1Char('/');
    std::copy(name.begin(), name.end(), units + folder.size() + 1);
    return out;
}

// A list kept for the whole snapshot holds only its items: no room to grow, no storage at all
// when empty.
template<typename List>
void squeeze(List &list)
{
    if (list.isEmpty())
        list = List();
    else if (list.capacity() > list.size())
        list.squeeze();
}

// The place of the first line feed at or after `from` (or of a carriage return too, with
// `orReturn`), else `n`: eight units at a time, with no call per line.
inline qsizetype nextBreak(const char16_t *h, qsizetype n, qsizetype from, bool orReturn)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi16(short(u'\n'));
    const __m128i ret = _mm_set1_epi16(short(orReturn ? u'\r' : u'\n'));
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(block, feed), _mm_cmpeq_epi16(block, ret)));
        if (hits)
            return i + __builtin_ctz(unsigned(hits)) / 2;
    }
#endif
    for (; i < n; ++i)
        if (h[i] == u'\n' || (orReturn && h[i] == u'\r'))
            return i;
    return n;
}

// Calls visit(line) for each line of a body, cut as Text::splitLinesAnyBreak cuts (LF, CR and
// CR LF); stops early when visit returns false.
template<typename Visit>
void forEachBodyLine(QStringView text, bool keepEmpty, Visit visit)
{
    const char16_t *h = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (true) {
        const qsizetype end = nextBreak(h, size, start, true);
        if (end == size) {
            if (keepEmpty || size > start)
                visit(text.mid(start));
            return;
        }
        const qsizetype next = h[end] == u'\r' && end + 1 < size && h[end + 1] == u'\n' ? end + 2 : end + 1;
        if (keepEmpty || end > start)
            if (!visit(text.mid(start, end - start)))
                return;
        start = next;
    }
}

// Which of the characters the scanners start from a text holds, found in one pass, so that a
// scanner that could find nothing is not run: a code mark, a CR, a bracket, a "#", and "- ["
// (what mayHoldTask() looks for).
struct Marks
{
    bool backtick = false;
    bool carriageReturn = false;
    bool bracket = false;
    bool hash = false;
    bool taskBox = false;
};

// With `hashes` and `brackets`, the places of every "#" and "[" are added to them, in order.
inline Marks marksOf(QStringView text, std::vector<qsizetype> *hashes = nullptr, std::vector<qsizetype> *brackets = nullptr)
{
    Marks marks;
    const char16_t *h = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    auto mark = [&](qsizetype i) {
        switch (h[i]) {
        case u'`':
            marks.backtick = true;
            break;
        case u'\r':
            marks.carriageReturn = true;
            break;
        case u'#':
            marks.hash = true;
            if (hashes)
                hashes->push_back(i);
            break;
        case u'[':
            marks.bracket = true;
            if (brackets)
                brackets->push_back(i);
            if (i >= 2 && h[i - 1] == u' ' && h[i - 2] == u'-')
                marks.taskBox = true;
            break;
        default:
            break;
        }
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i backtick = _mm_set1_epi16(short(u'`'));
    const __m128i carriageReturn = _mm_set1_epi16(short(u'\r'));
    const __m128i bracket = _mm_set1_epi16(short(u'['));
    const __m128i hash = _mm_set1_epi16(short(u'#'));
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, backtick), _mm_cmpeq_epi16(block, carriageReturn)),
                                          _mm_or_si128(_mm_cmpeq_epi16(block, bracket), _mm_cmpeq_epi16(block, hash)));
        for (unsigned bits = unsigned(_mm_movemask_epi8(hits)); bits; bits &= ~(3u << __builtin_ctz(bits)))
            mark(i + __builtin_ctz(bits) / 2);
    }
#endif
    for (; i < n; ++i)
        mark(i);
    return marks;
}

// Whether "[[" occurs anywhere (a search for one unit, then a look at the next).
inline bool holdsDoubleBracket(QStringView text)
{
    for (qsizetype i = text.indexOf(QLatin1Char('[')); i >= 0 && i + 1 < text.size(); i = text.indexOf(QLatin1Char('['), i + 1))
        if (text[i + 1] == QLatin1Char('['))
            return true;
    return false;
}

// Whether "- [" occurs anywhere: every task line holds it.
inline bool mayHoldTask(QStringView text)
{
    for (qsizetype i = text.indexOf(QLatin1Char('[')); i >= 0; i = text.indexOf(QLatin1Char('['), i + 1))
        if (i >= 2 && text[i - 1] == QLatin1Char(' ') && text[i - 2] == QLatin1Char('-'))
            return true;
    return false;
}

// The match of ^(\s*)- \[([ xX])\] (.*)$ (ICU: \s is White_Space, "." stops at line
// terminators, "$" also matches before one final terminator), found without the pattern.
struct BoxMatch
{
    qsizetype indentEnd;
    QChar box;
    qsizetype restStart;
    qsizetype restEnd;
};

inline bool isRegexSpace(char16_t c)
{
    if (c < 0x80)
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    // ICU's \s is the White_Space property (U+0085 included), not only [\t\n\f\r\p{Z}].
    return !QChar::isSurrogate(c) && Text::isWhiteSpace(c);
}

inline bool isLineTerminator(char16_t c)
{
    return (c >= u'\n' && c <= u'\r') || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

inline std::optional<BoxMatch> matchBox(QStringView line)
{
    const qsizetype size = line.size();
    qsizetype i = 0;
    while (i < size && isRegexSpace(line[i].unicode()))
        ++i;
    if (size - i < 6 || line[i] != QLatin1Char('-') || line[i + 1] != QLatin1Char(' ') || line[i + 2] != QLatin1Char('[')
        || line[i + 4] != QLatin1Char(']') || line[i + 5] != QLatin1Char(' '))
        return std::nullopt;
    const QChar box = line[i + 3];
    if (box != QLatin1Char(' ') && box != QLatin1Char('x') && box != QLatin1Char('X'))
        return std::nullopt;
    const qsizetype restStart = i + 6;
    qsizetype end = restStart;
    while (end < size && !isLineTerminator(line[end].unicode()))
        ++end;
    const bool atEnd = end == size || end == size - 1
        || (end == size - 2 && line[end] == QLatin1Char('\r') && line[end + 1] == QLatin1Char('\n'));
    if (!atEnd)
        return std::nullopt;
    return BoxMatch{i, box, restStart, end};
}

inline char32_t codePointAt(QStringView text, qsizetype i, qsizetype *width)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    }
    *width = 1;
    return text[i].unicode();
}

inline char32_t codePointBefore(QStringView text, qsizetype i)
{
    if (i >= 2 && text[i - 1].isLowSurrogate() && text[i - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[i - 2], text[i - 1]);
    return text[i - 1].unicode();
}

// ICU's \w: Alphabetic, Mark, Decimal_Number, Connector_Punctuation, ZWNJ and ZWJ.
inline bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (c == 0x200C || c == 0x200D)
        return true;
    if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC))
        return true;
    const int8_t type = u_charType(UChar32(c));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK
        || type == U_DECIMAL_DIGIT_NUMBER || type == U_CONNECTOR_PUNCTUATION;
}

// The matches of the task meta-tag pattern, found without it: "#" not after a word character,
// "/" or "#"; one of the seven forms; then no word character, "/" or "-". Every form has a
// fixed length except dur/ (1 to 4 digits, taken greedily: a shorter run would leave a digit
// for the look-ahead to refuse). visit(start, end) gets the range of "#" and the tag.
template<typename Visit>
void forEachMeta(QStringView text, Visit visit)
{
    const qsizetype size = text.size();
    auto digits = [&](qsizetype at, qsizetype count) {
        if (at + count > size)
            return false;
        for (qsizetype k = at; k < at + count; ++k)
            if (text[k] < QLatin1Char('0') || text[k] > QLatin1Char('9'))
                return false;
        return true;
    };
    auto literal = [&](qsizetype at, QLatin1String word) { return text.mid(at).startsWith(word); };
    auto formEnd = [&](qsizetype at) -> qsizetype {
        // Most "#" start no form: the first letter rules out all but one or two.
        if (at >= size)
            return -1;
        switch (text[at].unicode()) {
        case u's': case u'd': case u'p': case u'r': case u'a': case u'b':
            break;
        default:
            return -1;
        }
        if (literal(at, QLatin1String("status/doing")))
            return at + 12;
        if (literal(at, QLatin1String("due/")))
            return digits(at + 4, 4) && literal(at + 8, QLatin1String("-")) && digits(at + 9, 2)
                    && literal(at + 11, QLatin1String("-")) && digits(at + 12, 2) ? at + 14 : -1;
        if (literal(at, QLatin1String("prio/high")))
            return at + 9;
        if (literal(at, QLatin1String("prio/low")))
            return at + 8;
        if (literal(at, QLatin1String("remind/")))
            return digits(at + 7, 2) && literal(at + 9, QLatin1String(":")) && digits(at + 10, 2) ? at + 12 : -1;
        if (literal(at, QLatin1String("dur/"))) {
            qsizetype end = at + 4;
            while (end < at + 8 && digits(end, 1))
                ++end;
            return end > at + 4 ? end : -1;
        }
        if (literal(at, QLatin1String("at/")))
            return digits(at + 3, 2) && literal(at + 5, QLatin1String(":")) && digits(at + 6, 2) ? at + 8 : -1;
        if (literal(at, QLatin1String("block/"))) {
            for (qsizetype k = at + 6; k < at + 14; ++k)
                if (k >= size || !((text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'))
                                   || (text[k] >= QLatin1Char('a') && text[k] <= QLatin1Char('f'))))
                    return -1;
            return at + 14;
        }
        return -1;
    };
    for (qsizetype i = text.indexOf(QLatin1Char('#')); i >= 0;) {
        qsizetype end = -1;
        if (i == 0 || [&] {
                const char32_t before = codePointBefore(text, i);
                return before != U'/' && before != U'#' && !isWordCharacter(before);
            }())
            end = formEnd(i + 1);
        if (end >= 0 && end < size) {
            qsizetype width = 1;
            const char32_t after = codePointAt(text, end, &width);
            if (after == U'/' || after == U'-' || isWordCharacter(after))
                end = -1;
        }
        if (end >= 0) {
            visit(i, end);
            i = text.indexOf(QLatin1Char('#'), end);
        } else {
            i = text.indexOf(QLatin1Char('#'), i + 1);
        }
    }
}

// The places of one character in a text: searched for, or taken from a list found beforehand
// (marksOf's, of a text whose end this text is: `offset` units after its start).
class CharacterPlaces
{
public:
    CharacterPlaces(QStringView text, char16_t character) : m_text(text), m_character(character) {}
    CharacterPlaces(const std::vector<qsizetype> &places, qsizetype offset) : m_places(&places), m_offset(offset) {}

    // The first place at or after `from`, -1 when there is none. The scanners ask for places
    // further on each time: the places are walked from the last one found, so that a note's
    // scan costs one pass over them, whatever their number.
    qsizetype next(qsizetype from) const
    {
        if (!m_places)
            return m_text.indexOf(QChar(m_character), from);
        const std::vector<qsizetype> &places = *m_places;
        const qsizetype wanted = from + m_offset;
        if (m_at > 0 && places[m_at - 1] >= wanted)
            m_at = size_t(std::lower_bound(places.begin(), places.end(), wanted) - places.begin());
        while (m_at < places.size() && places[m_at] < wanted)
            ++m_at;
        return m_at == places.size() ? -1 : places[m_at] - m_offset;
    }

private:
    QStringView m_text;
    char16_t m_character = 0;
    const std::vector<qsizetype> *m_places = nullptr;
    qsizetype m_offset = 0;
    mutable size_t m_at = 0;
};

inline bool isLetter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return (U_GET_GC_MASK(UChar32(c)) & U_GC_L_MASK) != 0;
}

inline bool isTagCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '/' || c == '-';
    return (U_GET_GC_MASK(UChar32(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// Calls visit(tag) for each inline tag (without "#"), in order, repeats kept: the same matches
// as MarkdownScanner::inlineTag(), "#" not after a word character, "/" or "#", a letter, then
// letters, numbers, "_", "/" and "-".
template<typename Visit>
void forEachInlineTag(QStringView text, const CharacterPlaces &hashes, Visit visit)
{
    const qsizetype size = text.size();
    qsizetype i = hashes.next(0);
    while (i >= 0 && i + 1 < size) {
        bool matched = false;
        if (i == 0 || [&] {
                const char32_t before = codePointBefore(text, i);
                return before != U'/' && before != U'#' && !isWordCharacter(before);
            }()) {
            qsizetype width = 1;
            if (isLetter(codePointAt(text, i + 1, &width))) {
                qsizetype end = i + 1 + width;
                while (end < size && isTagCharacter(codePointAt(text, end, &width)))
                    end += width;
                visit(text.mid(i + 1, end - i - 1));
                i = hashes.next(end);
                matched = true;
            }
        }
        if (!matched)
            i = hashes.next(i + 1);
    }
}

template<typename Visit>
void forEachInlineTag(QStringView text, Visit visit)
{
    forEachInlineTag(text, CharacterPlaces(text, u'#'), visit);
}

// Calls visit(target) for each wiki-link target, trimmed, in order, repeats kept: the same
// matches as MarkdownScanner::wikilink(), "[[", a target without "]", "|" or "#", optionally
// "#" or "|" and a run without "]", then "]]". No backtracking can make a failed start succeed.
template<typename Visit>
void forEachLink(QStringView view, const CharacterPlaces &brackets, Visit visit)
{
    const qsizetype size = view.size();
    // Searching for one character is much faster than for two.
    auto next = [&](qsizetype from) {
        for (qsizetype at = brackets.next(from); at >= 0; at = brackets.next(at + 1))
            if (at + 1 < size && view[at + 1] == QLatin1Char('['))
                return at;
        return qsizetype(-1);
    };
    // Where the last searches for the target's end and for the closing "]" stopped: a later
    // start before those places stops there too (what lies between holds none), so that many
    // "[[" left open cost one pass, not one each.
    qsizetype targetEnd = -1;
    qsizetype closeFrom = -1, close = -1;
    qsizetype i = next(0);
    while (i >= 0) {
        qsizetype j = i + 2;
        if (targetEnd >= j) {
            j = targetEnd;
        } else {
            while (j < size) {
                const QChar c = view[j];
                if (c == QLatin1Char(']') || c == QLatin1Char('|') || c == QLatin1Char('#'))
                    break;
                ++j;
            }
            targetEnd = j;
        }
        qsizetype matchEnd = -1;
        if (j > i + 2 && j < size) {
            qsizetype k = j;
            if (view[k] != QLatin1Char(']')) {
                ++k;
                if (closeFrom >= 0 && closeFrom <= k && close >= k) {
                    k = close;
                } else {
                    closeFrom = k;
                    while (k < size && view[k] != QLatin1Char(']'))
                        ++k;
                    close = k;
                }
            }
            if (k + 1 < size && view[k] == QLatin1Char(']') && view[k + 1] == QLatin1Char(']'))
                matchEnd = k + 2;
        }
        if (matchEnd < 0) {
            i = next(i + 1);
            continue;
        }
        visit(trimmedBlanks(view.mid(i + 2, j - i - 2)));
        i = next(matchEnd);
    }
}

template<typename Visit>
void forEachLink(QStringView view, Visit visit)
{
    forEachLink(view, CharacterPlaces(view, u'['), visit);
}

// The matches of \[\[([^\]|#]+)(?:\|([^\]]*))?\]\] (task links), found without the pattern.
struct TaskLinkMatch
{
    qsizetype start, end, targetStart, targetEnd, aliasStart, aliasEnd; // alias -1 when absent
};

template<typename Visit>
void forEachTaskLink(QStringView text, Visit visit)
{
    const qsizetype size = text.size();
    for (qsizetype i = text.indexOf(QLatin1String("[[")); i >= 0;) {
        qsizetype j = i + 2;
        while (j < size && text[j] != QLatin1Char(']') && text[j] != QLatin1Char('|') && text[j] != QLatin1Char('#'))
            ++j;
        TaskLinkMatch m{i, -1, i + 2, j, -1, -1};
        if (j > i + 2 && j < size) {
            qsizetype k = j;
            if (text[j] == QLatin1Char('|')) {
                k = j + 1;
                while (k < size && text[k] != QLatin1Char(']'))
                    ++k;
                m.aliasStart = j + 1;
                m.aliasEnd = k;
            }
            if (text[j] != QLatin1Char('#') && k + 1 < size && text[k] == QLatin1Char(']') && text[k + 1] == QLatin1Char(']'))
                m.end = k + 2;
        }
        if (m.end < 0) {
            i = text.indexOf(QLatin1String("[["), i + 1);
            continue;
        }
        visit(m);
        i = text.indexOf(QLatin1String("[["), m.end);
    }
}

} // namespace zelk::NoteText
