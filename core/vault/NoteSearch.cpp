#include "vault/NoteSearch.h"

#include "support/Parallel.h"
#include "support/Text.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk {

namespace {

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
}

bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// Whether `text` with its ASCII letters lower-cased contains `needle` (itself folded, so with no
// upper-case ASCII letter), in UTF-16 units or UTF-8 bytes (where a needle's UTF-8 form can only
// match at a character's first byte). The first unit is looked for sixteen bytes at a time.
template <typename Unit>
bool containsAsciiLowered(const Unit *h, qsizetype n, const Unit *w, qsizetype m)
{
    if (m == 0)
        return true;
    if (n < m)
        return false;
    const Unit first = w[0];
    // For a letter, setting bit 5 maps exactly its two cases (and nothing else) onto it.
    const Unit mask = first >= Unit('a') && first <= Unit('z') ? 0x20 : 0;
    const qsizetype last = n - m;
    auto rest = [&](qsizetype at) {
        for (qsizetype j = 1; j < m; ++j)
            if (asciiLower(h[at + j]) != w[j])
                return false;
        return true;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    constexpr qsizetype lanes = 16 / sizeof(Unit);
    const bool bytes = sizeof(Unit) == 1;
    const __m128i wanted = bytes ? _mm_set1_epi8(char(first)) : _mm_set1_epi16(short(first));
    const __m128i bits = bytes ? _mm_set1_epi8(char(mask)) : _mm_set1_epi16(short(mask));
    for (; i + lanes <= last + 1; i += lanes) {
        const __m128i block = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i)), bits);
        unsigned hits = unsigned(_mm_movemask_epi8(bytes ? _mm_cmpeq_epi8(block, wanted) : _mm_cmpeq_epi16(block, wanted)));
        while (hits) {
            const int bit = __builtin_ctz(hits);
            if (rest(i + bit / qsizetype(sizeof(Unit))))
                return true;
            hits &= ~((bytes ? 1u : 3u) << bit);
        }
    }
#endif
    for (; i <= last; ++i)
        if (Unit(h[i] | mask) == first && rest(i))
            return true;
    return false;
}

bool containsAsciiLowered(QStringView text, QStringView needle)
{
    return containsAsciiLowered(reinterpret_cast<const char16_t *>(text.utf16()), text.size(),
                                reinterpret_cast<const char16_t *>(needle.utf16()), needle.size());
}

bool containsAsciiLowered(QByteArrayView text, QByteArrayView needle)
{
    return containsAsciiLowered(reinterpret_cast<const unsigned char *>(text.data()), text.size(),
                                reinterpret_cast<const unsigned char *>(needle.data()), needle.size());
}

const UNormalizer2 *nfc()
{
    UErrorCode status = U_ZERO_ERROR;
    static const UNormalizer2 *n = unorm2_getNFCInstance(&status);
    return n;
}

bool isComposedByICU(QStringView text)
{
    UErrorCode status = U_ZERO_ERROR;
    const bool composed = unorm2_isNormalized(nfc(), reinterpret_cast<const UChar *>(text.utf16()),
                                              int32_t(text.size()), &status);
    return U_SUCCESS(status) && composed;
}

// What the composed form's quick check needs of one character; the thread keeps the last few.
struct CompositionTraits
{
    char32_t character = 0xFFFFFFFF;
    quint8 combiningClass = 0;
    quint8 check = UNORM_YES;
};

const CompositionTraits &compositionTraits(char32_t c)
{
    thread_local CompositionTraits recent[256];
    CompositionTraits &slot = recent[(c ^ (c >> 8)) & 0xFF];
    if (slot.character != c) {
        slot.character = c;
        slot.combiningClass = quint8(u_getCombiningClass(UChar32(c)));
        slot.check = quint8(u_getIntPropertyValue(UChar32(c), UCHAR_NFC_QUICK_CHECK));
    }
    return slot;
}

// Whether the text is in composed form: the standard quick check (every character below U+0300
// is a starter that passes it, eight such units skipped at a time), and ICU's full check only
// where the quick one cannot tell.
bool isComposed(QStringView text)
{
    const char16_t *h = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    quint8 lastClass = 0;
    bool maybe = false;
    for (qsizetype i = 0; i < n; ++i) {
#if defined(__SSE2__)
        const __m128i bias = _mm_set1_epi16(short(0x8000));
        const __m128i below = _mm_set1_epi16(short(0x0300 ^ 0x8000));
        while (i + 8 <= n) {
            const __m128i block = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i)), bias);
            if (_mm_movemask_epi8(_mm_cmplt_epi16(block, below)) != 0xFFFF)
                break;
            lastClass = 0;
            i += 8;
        }
        if (i >= n)
            break;
#endif
        const char16_t unit = h[i];
        if (unit < 0x0300) {
            lastClass = 0;
            continue;
        }
        char32_t c = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(h[i + 1]))
            c = QChar::surrogateToUcs4(unit, h[++i]);
        const CompositionTraits &traits = compositionTraits(c);
        if (traits.combiningClass != 0 && lastClass > traits.combiningClass)
            return false;
        if (traits.check == UNORM_NO)
            return false;
        if (traits.check == UNORM_MAYBE)
            maybe = true;
        lastClass = traits.combiningClass;
    }
    return !maybe || isComposedByICU(text);
}

// The default folding of one character (one unit, or a surrogate pair), at most three code
// points; the thread keeps the last few it met, since a text uses few characters again and again.
struct FoldedCharacter
{
    char32_t character = 0xFFFFFFFF;
    quint8 length = 0;
    char16_t units[6] = {};
};

const FoldedCharacter &foldedCharacter(const char16_t *at, qsizetype width)
{
    thread_local FoldedCharacter recent[256];
    const char32_t c = width == 2 ? QChar::surrogateToUcs4(at[0], at[1]) : char32_t(at[0]);
    FoldedCharacter &slot = recent[(c ^ (c >> 8)) & 0xFF];
    if (slot.character != c) {
        UChar folded[8];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = u_strFoldCase(folded, 8, reinterpret_cast<const UChar *>(at), int32_t(width),
                                             U_FOLD_CASE_DEFAULT, &status);
        slot.character = c;
        slot.length = U_SUCCESS(status) && length <= 6 ? quint8(length) : 0;
        std::memcpy(slot.units, folded, size_t(slot.length) * sizeof(char16_t));
    }
    return slot;
}

// What one pass over a text needs of a character beyond ASCII: its own part in the quick check
// of the composed form, its folding's part in the same check of the folded text, whether it
// folds to itself, and which ASCII units its folding gives (as bits of their low five bits).
struct CharacterFacts
{
    char32_t character = 0xFFFFFFFF;
    quint8 combiningClass = 0;
    quint8 check = UNORM_YES;
    // The class of the folding's first code point where the quick check looks at it (at or past
    // U+0300), else 0; the class the check holds after the folding.
    quint8 foldedFirstClass = 0;
    quint8 foldedLastClass = 0;
    bool foldsToNothing = false;
    // Within the folding: marks out of order, or a code point the check refuses.
    bool foldedRefused = false;
    bool foldedMaybe = false;
    bool foldsToItself = false;
    quint32 asciiBits = 0;
};

quint32 asciiBit(char16_t unit)
{
    return quint32(1) << (unit & 31);
}

const CharacterFacts &characterFacts(const char16_t *at, qsizetype width)
{
    thread_local CharacterFacts recent[256];
    const char32_t c = width == 2 ? QChar::surrogateToUcs4(at[0], at[1]) : char32_t(at[0]);
    CharacterFacts &slot = recent[(c ^ (c >> 8)) & 0xFF];
    if (slot.character == c)
        return slot;
    CharacterFacts facts;
    facts.character = c;
    const CompositionTraits &own = compositionTraits(c);
    facts.combiningClass = own.combiningClass;
    facts.check = own.check;
    const FoldedCharacter &folded = foldedCharacter(at, width);
    facts.foldsToNothing = folded.length == 0;
    facts.foldsToItself = folded.length == width && std::equal(at, at + width, folded.units);
    // The quick check of isComposed() over the folding's units, from an unknown class before.
    quint8 lastClass = 0;
    bool first = true;
    for (quint8 j = 0; j < folded.length; ++j) {
        const char16_t unit = folded.units[j];
        if (unit < 0x80)
            facts.asciiBits |= asciiBit(unit);
        if (unit < 0x0300) {
            lastClass = 0;
            first = false;
            continue;
        }
        char32_t point = unit;
        if (QChar::isHighSurrogate(unit) && j + 1 < folded.length && QChar::isLowSurrogate(folded.units[j + 1]))
            point = QChar::surrogateToUcs4(unit, folded.units[++j]);
        const CompositionTraits &traits = compositionTraits(point);
        if (first)
            facts.foldedFirstClass = traits.combiningClass;
        first = false;
        if (traits.combiningClass != 0 && lastClass > traits.combiningClass)
            facts.foldedRefused = true;
        if (traits.check == UNORM_NO)
            facts.foldedRefused = true;
        if (traits.check == UNORM_MAYBE)
            facts.foldedMaybe = true;
        lastClass = traits.combiningClass;
    }
    facts.foldedLastClass = lastClass;
    slot = facts;
    return slot;
}

enum class OnePass { asciiLowered, foldedAsRead, undecided };

// In one pass over a text, what classify() finds in several: whether the text is ASCII,
// whether it is composed and its folding one character at a time is too (both by the quick
// check alone), and whether every character folds to itself. Undecided where the quick check
// cannot tell or refuses; those few texts take the passes that decide.
class OnePassClassifier
{
public:
    void ascii() { m_lastClass = m_foldedLastClass = 0; }
    // A character beyond ASCII (`point` its code point, or a lone surrogate); false where the
    // pass cannot decide.
    bool add(char32_t point, const CharacterFacts &facts)
    {
        m_beyondAscii = true;
        if (point < 0x0300) {
            m_lastClass = 0;
        } else {
            if (facts.combiningClass != 0 && m_lastClass > facts.combiningClass)
                return false;
            if (facts.check != UNORM_YES)
                return false;
            m_lastClass = facts.combiningClass;
        }
        if (facts.foldedRefused || facts.foldedMaybe)
            return false;
        if (!facts.foldsToNothing) {
            if (facts.foldedFirstClass != 0 && m_foldedLastClass > facts.foldedFirstClass)
                return false;
            m_foldedLastClass = facts.foldedLastClass;
        }
        m_allToThemselves = m_allToThemselves && facts.foldsToItself;
        m_bits |= facts.asciiBits;
        return true;
    }
    // A character whose part is plain (see PlainCharacter): the same as add() with its facts.
    void addPlain(bool foldsToItself, quint8 foldedLastClass, quint32 asciiBits)
    {
        m_beyondAscii = true;
        m_lastClass = 0;
        m_foldedLastClass = foldedLastClass;
        m_allToThemselves = m_allToThemselves && foldsToItself;
        m_bits |= asciiBits;
    }
    OnePass result(quint32 &asciiBits) const
    {
        if (!m_beyondAscii || m_allToThemselves)
            return OnePass::asciiLowered;
        asciiBits = m_bits;
        return OnePass::foldedAsRead;
    }

private:
    quint8 m_lastClass = 0;
    quint8 m_foldedLastClass = 0;
    bool m_beyondAscii = false;
    bool m_allToThemselves = true;
    quint32 m_bits = 0;
};

// Past the run of ASCII units at `i` (up to the first unit beyond ASCII, or the end), sixteen
// bytes at a time; whether there was any.
bool skipAscii(const char16_t *h, qsizetype n, qsizetype &i)
{
    const qsizetype from = i;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        const unsigned ascii = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, high), zero)));
        if (ascii != 0xFFFF) {
            i += __builtin_ctz(~ascii) / 2;
            return i > from;
        }
    }
#endif
    while (i < n && h[i] < 0x80)
        ++i;
    return i > from;
}

bool skipAscii(const unsigned char *h, qsizetype n, qsizetype &i)
{
    const qsizetype from = i;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const unsigned beyond = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i))));
        if (beyond != 0) {
            i += __builtin_ctz(beyond);
            return i > from;
        }
    }
#endif
    while (i < n && h[i] < 0x80)
        ++i;
    return i > from;
}

// The character beyond ASCII at `i`: its code point, its UTF-16 units, and the units it takes
// here. A lone surrogate stands for itself; false at UTF-8 that is not well formed.
bool characterAt(const char16_t *h, qsizetype n, qsizetype i, char32_t &point, char16_t (&units)[2],
                 qsizetype &count, qsizetype &width)
{
    const char16_t unit = h[i];
    width = count = QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(h[i + 1]) ? 2 : 1;
    point = width == 2 ? QChar::surrogateToUcs4(unit, h[i + 1]) : char32_t(unit);
    units[0] = unit;
    units[1] = width == 2 ? h[i + 1] : 0;
    return true;
}

bool characterAt(const unsigned char *h, qsizetype n, qsizetype i, char32_t &point, char16_t (&units)[2],
                 qsizetype &count, qsizetype &width)
{
    const unsigned char c = h[i];
    width = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (width == 0 || c > 0xF4 || i + width > n)
        return false;
    point = width == 2 ? (c & 0x1F) : width == 3 ? (c & 0x0F) : (c & 0x07);
    for (qsizetype j = 1; j < width; ++j) {
        if ((h[i + j] & 0xC0) != 0x80)
            return false;
        point = (point << 6) | (h[i + j] & 0x3F);
    }
    // Overlong forms, surrogates and points past the last are no well-formed characters.
    if ((width == 3 && (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF)))
        || (width == 4 && (point < 0x10000 || point > 0x10FFFF)))
        return false;
    count = point >= 0x10000 ? 2 : 1;
    units[0] = count == 2 ? QChar::highSurrogate(point) : char16_t(point);
    units[1] = count == 2 ? QChar::lowSurrogate(point) : 0;
    return true;
}

// What the pass needs of a character from U+0080 to U+07FF (two bytes of UTF-8, the accented
// letters of most languages) where its part is plain: a starter that passes the quick check and
// whose folding gives characters that do, from a starter on. Each parsing thread keeps the
// answer for every such character it met, by code point.
struct PlainCharacter
{
    // 0 not yet known, 1 plain, 2 not (the full facts decide).
    quint8 state = 0;
    quint8 foldedLastClass = 0;
    bool foldsToItself = false;
    quint32 asciiBits = 0;
};

constexpr char32_t plainFirst = 0x80;
constexpr char32_t plainEnd = 0x800;

const PlainCharacter &plainCharacter(PlainCharacter *known, char32_t point)
{
    PlainCharacter &slot = known[point - plainFirst];
    if (slot.state == 0) {
        const char16_t unit = char16_t(point);
        const CharacterFacts &facts = characterFacts(&unit, 1);
        const bool plain = facts.combiningClass == 0 && facts.check == UNORM_YES && !facts.foldedRefused
            && !facts.foldedMaybe && !facts.foldsToNothing && facts.foldedFirstClass == 0;
        slot.foldedLastClass = facts.foldedLastClass;
        slot.foldsToItself = facts.foldsToItself;
        slot.asciiBits = facts.asciiBits;
        slot.state = plain ? 1 : 2;
    }
    return slot;
}

// The one pass over a text's UTF-16 units or its UTF-8 bytes (a body's, half as many).
template<typename Unit>
OnePass classifyInOnePass(const Unit *h, qsizetype n, quint32 &asciiBits)
{
    thread_local PlainCharacter plainKnown[plainEnd - plainFirst];
    PlainCharacter *known = plainKnown;
    OnePassClassifier pass;
    qsizetype i = 0;
    while (true) {
        if (skipAscii(h, n, i))
            pass.ascii();
        if (i >= n)
            break;
        // The usual character beyond ASCII, taken without the general facts.
        char32_t plainPoint = 0;
        qsizetype plainWidth = 0;
        if constexpr (sizeof(Unit) == 1) {
            const unsigned char c = h[i];
            if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (h[i + 1] & 0xC0) == 0x80) {
                plainPoint = (char32_t(c & 0x1F) << 6) | char32_t(h[i + 1] & 0x3F);
                plainWidth = 2;
            }
        } else if (h[i] < plainEnd) {
            plainPoint = h[i];
            plainWidth = 1;
        }
        if (plainWidth) {
            const PlainCharacter &plain = plainCharacter(known, plainPoint);
            if (plain.state == 1) {
                pass.addPlain(plain.foldsToItself, plain.foldedLastClass, plain.asciiBits);
                i += plainWidth;
                continue;
            }
        }
        char32_t point = 0;
        char16_t units[2];
        qsizetype count = 0;
        qsizetype width = 0;
        if (!characterAt(h, n, i, point, units, count, width) || !pass.add(point, characterFacts(units, count)))
            return OnePass::undecided;
        i += width;
    }
    return pass.result(asciiBits);
}

// Folding alone, without the composing around it, as a string of its own.
QString foldedWhole(QStringView text)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    const int32_t needed = u_strFoldCase(nullptr, 0, source, int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    QString out(needed, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    u_strFoldCase(reinterpret_cast<UChar *>(out.data()), needed, source, int32_t(text.size()), U_FOLD_CASE_DEFAULT, &status);
    return U_SUCCESS(status) ? out : QString();
}

// The same into `out`: one character at a time (the
// default folding of a character does not depend on its neighbours), ASCII eight units at a
// time without ICU.
QStringView foldOnlyInto(QStringView text, std::vector<char16_t> &out)
{
    const char16_t *h = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    // A unit folds to at most three.
    if (out.size() < size_t(3 * n))
        out.resize(size_t(3 * n));
    char16_t *o = out.data();
    qsizetype i = 0;
    while (i < n) {
#if defined(__SSE2__)
        const __m128i high = _mm_set1_epi16(short(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        const __m128i beforeA = _mm_set1_epi16(short(u'A' - 1));
        const __m128i afterZ = _mm_set1_epi16(short(u'Z' + 1));
        const __m128i bit = _mm_set1_epi16(0x20);
        for (; i + 8 <= n; i += 8, o += 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(block, high), zero)) != 0xFFFF)
                break;
            const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(block, beforeA), _mm_cmplt_epi16(block, afterZ));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_add_epi16(block, _mm_and_si128(upper, bit)));
        }
#endif
        for (const qsizetype stop = std::min(n, i + 8); i < stop; ++i) {
            const char16_t c = h[i];
            if (c < 0x80) {
                *o++ = asciiLower(c);
                continue;
            }
            const qsizetype width = QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(h[i + 1]) ? 2 : 1;
            const FoldedCharacter &folded = foldedCharacter(h + i, width);
            for (quint8 j = 0; j < folded.length; ++j)
                *o++ = folded.units[j];
            i += width - 1;
        }
    }
    return QStringView(out.data(), o - out.data());
}

// The folded needle matched against a stream of folded units, with the needle's borders.
struct StreamMatch
{
    explicit StreamMatch(const SearchNeedle &needle)
        : w(reinterpret_cast<const char16_t *>(needle.folded.utf16())), borders(needle.borders.data()),
          m(needle.folded.size())
    {
    }
    // Whether the needle ends with this unit.
    bool feed(char16_t unit)
    {
        while (matched > 0 && w[matched] != unit)
            matched = borders[matched - 1];
        if (w[matched] == unit)
            ++matched;
        return matched == m;
    }

    const char16_t *w;
    const qsizetype *borders;
    qsizetype m;
    qsizetype matched = 0;
};

// Whether `text`, folded one character at a time as it is read, contains `needle` (matched as
// it goes, so that no folded copy is made).
bool containsFoldingAsRead(QStringView text, const SearchNeedle &needle)
{
    if (needle.folded.isEmpty())
        return true;
    StreamMatch stream(needle);
    const char16_t *h = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype n = text.size();
    // Between matches only a unit that could start one needs the matcher: an ASCII one that
    // lowers to the needle's first, or any other (its folding may give that).
    const char16_t first = stream.w[0];
    const char16_t mask = first >= u'a' && first <= u'z' ? 0x20 : 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (stream.matched == 0) {
#if defined(__SSE2__)
            const __m128i wanted = _mm_set1_epi16(short(first));
            const __m128i bits = _mm_set1_epi16(short(mask));
            const __m128i high = _mm_set1_epi16(short(0xFF80));
            const __m128i zero = _mm_setzero_si128();
            while (i + 8 <= n) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
                const __m128i hit = _mm_cmpeq_epi16(_mm_or_si128(block, bits), wanted);
                const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(block, high), zero);
                const unsigned found = unsigned(_mm_movemask_epi8(_mm_or_si128(hit, _mm_xor_si128(ascii, _mm_set1_epi16(-1)))));
                if (found) {
                    i += __builtin_ctz(found) / 2;
                    break;
                }
                i += 8;
            }
#endif
            while (i < n && h[i] < 0x80 && char16_t(h[i] | mask) != first)
                ++i;
            if (i >= n)
                break;
        }
        const char16_t c = h[i];
        if (c < 0x80) {
            if (stream.feed(asciiLower(c)))
                return true;
            continue;
        }
        const qsizetype width = QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(h[i + 1]) ? 2 : 1;
        const FoldedCharacter &folded = foldedCharacter(h + i, width);
        for (quint8 j = 0; j < folded.length; ++j)
            if (stream.feed(folded.units[j]))
                return true;
        i += width - 1;
    }
    return false;
}

// The same over a body's UTF-8 bytes (valid UTF-8: the body of a read note, or a text encoded),
// each character decoded as it is read.
bool containsFoldingAsRead(QByteArrayView text, const SearchNeedle &needle)
{
    if (needle.folded.isEmpty())
        return true;
    StreamMatch stream(needle);
    const auto *h = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype n = text.size();
    const char16_t first = stream.w[0];
    const unsigned char mask = first >= u'a' && first <= u'z' ? 0x20 : 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (stream.matched == 0) {
#if defined(__SSE2__)
            // A needle that starts with other than ASCII waits for a byte with its high bit set,
            // as 0x80 does.
            const __m128i wanted = _mm_set1_epi8(char(first < 0x80 ? first : 0x80));
            const __m128i bits = _mm_set1_epi8(char(mask));
            while (i + 16 <= n) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
                const __m128i hit = _mm_cmpeq_epi8(_mm_or_si128(block, bits), wanted);
                // A byte with its high bit set starts (or continues) another character.
                const unsigned found = unsigned(_mm_movemask_epi8(hit) | _mm_movemask_epi8(block));
                if (found) {
                    i += __builtin_ctz(found);
                    break;
                }
                i += 16;
            }
#endif
            while (i < n && h[i] < 0x80 && (h[i] | mask) != first)
                ++i;
            if (i >= n)
                break;
        }
        const unsigned char c = h[i];
        if (c < 0x80) {
            if (stream.feed(asciiLower(c)))
                return true;
            continue;
        }
        // The character's code point; a byte that starts none stands for itself, as no valid
        // needle unit can match it.
        const qsizetype width = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        char16_t units[2];
        qsizetype count = 1;
        if (width == 1 || i + width > n) {
            units[0] = 0xFFFD;
        } else {
            char32_t point = width == 2 ? (c & 0x1F) : width == 3 ? (c & 0x0F) : (c & 0x07);
            for (qsizetype j = 1; j < width; ++j)
                point = (point << 6) | (h[i + j] & 0x3F);
            if (point >= 0x10000) {
                units[0] = QChar::highSurrogate(point);
                units[1] = QChar::lowSurrogate(point);
                count = 2;
            } else {
                units[0] = char16_t(point);
            }
            i += width - 1;
        }
        const FoldedCharacter &folded = foldedCharacter(units, count);
        for (quint8 j = 0; j < folded.length; ++j)
            if (stream.feed(folded.units[j]))
                return true;
    }
    return false;
}

} // namespace

SearchNeedle::SearchNeedle(QStringView query)
    : folded(Text::foldCase(query)), isAscii(zelk::isAscii(folded)), hasUtf8(!hasLoneSurrogate(folded))
{
    if (hasUtf8)
        utf8 = folded.toUtf8();
    if (isAscii)
        for (QChar c : std::as_const(folded))
            asciiBits |= asciiBit(c.unicode());
    borders.assign(size_t(folded.size()), 0);
    for (qsizetype i = 1, k = 0; i < folded.size(); ++i) {
        while (k > 0 && folded[i] != folded[k])
            k = borders[size_t(k - 1)];
        if (folded[i] == folded[k])
            ++k;
        borders[size_t(i)] = k;
    }
}

FoldedText::FoldedText(const QString &text)
{
    classify(text, nullptr);
}

FoldedText::FoldedText(const QString &text, const NoteBody &body)
{
    classify(text, &body.utf8());
}

void FoldedText::classify(const QString &text, const QByteArray *body)
{
    // A body's one pass reads its UTF-8 form (the same text, in half the units).
    switch (body ? classifyInOnePass(reinterpret_cast<const unsigned char *>(body->constData()), body->size(),
                                     m_foldedAscii)
                 : classifyInOnePass(reinterpret_cast<const char16_t *>(text.utf16()), text.size(), m_foldedAscii)) {
    case OnePass::asciiLowered:
        return;
    case OnePass::foldedAsRead:
        m_way = Way::foldedAsRead;
        return;
    case OnePass::undecided:
        break;
    }
    m_foldedAscii = ~quint32(0);
    classifyByPasses(text);
}

void FoldedText::classifyByPasses(const QString &text)
{
    if (zelk::isAscii(text))
        return;
    // The search's folding composes the text, folds it and composes again. Where the text is
    // composed and folding keeps it so (almost always), that is folding alone, made here in a
    // buffer the thread keeps.
    // The buffer stays below the allocator's threshold for blocks of their own: one such
    // block freed raises that threshold for good, and large texts then stay in the heaps
    // where a trim cannot always reach them. Longer texts are folded into a string of their own.
    constexpr qsizetype buffered = 16 * 1024;
    thread_local std::vector<char16_t> foldedOnly;
    QString ownFolding;
    QString fullyFolded;
    QStringView folded;
    bool asRead = false;
    if (isComposed(text)) {
        if (text.size() <= buffered) {
            folded = foldOnlyInto(text, foldedOnly);
        } else {
            ownFolding = foldedWhole(text);
            folded = ownFolding;
        }
        asRead = isComposed(folded);
    }
    if (!asRead) {
        fullyFolded = Text::foldCase(text);
        folded = fullyFolded;
    }
    bool simple = folded.size() == text.size();
    for (qsizetype i = 0; simple && i < text.size(); ++i)
        simple = folded[i].unicode() == asciiLower(text[i].unicode());
    if (simple)
        return;
    if (asRead) {
        m_way = Way::foldedAsRead;
        return;
    }
    m_way = Way::kept;
    m_folded = fullyFolded.toUtf8();
    // The encoder leaves room for three bytes a unit; only what it wrote is kept.
    m_folded.squeeze();
}

namespace {

template<typename Units>
bool containsAsWay(quint8 way, quint32 foldedAscii, const QByteArray &folded, Units text, const SearchNeedle &needle)
{
    constexpr bool isBody = std::is_same_v<Units, QByteArrayView>;
    auto lowered = [&] {
        if constexpr (isBody)
            return containsAsciiLowered(text, QByteArrayView(needle.utf8));
        else
            return containsAsciiLowered(text, QStringView(needle.folded));
    };
    switch (way) {
    case 0: // lowered ASCII
        return lowered();
    case 1: // folded as read
        // An ASCII needle none of whose units the folding of any other character gives can
        // only match within the text's runs of ASCII, as lowered.
        if (needle.isAscii && (foldedAscii & needle.asciiBits) == 0)
            return lowered();
        return containsFoldingAsRead(text, needle);
    default:
        break;
    }
    if (needle.utf8.isEmpty())
        return true;
    return ::memmem(folded.constData(), size_t(folded.size()), needle.utf8.constData(), size_t(needle.utf8.size()))
        != nullptr;
}

bool sameText(const QString &a, const QString &b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

bool FoldedText::contains(QStringView text, const SearchNeedle &needle) const
{
    return containsAsWay(quint8(m_way), m_foldedAscii, m_folded, text, needle);
}

bool FoldedText::contains(QByteArrayView body, const SearchNeedle &needle) const
{
    return containsAsWay(quint8(m_way), m_foldedAscii, m_folded, body, needle);
}

SearchForms::Fold SearchForms::foldOf(const FoldedText &text, std::mutex &keptLock)
{
    Fold fold;
    fold.foldedAscii = text.m_foldedAscii;
    fold.way = quint32(text.m_way);
    fold.kept = 0;
    if (text.m_way == FoldedText::Way::kept) {
        // Few texts keep a folded form: one lock for them all is enough.
        std::lock_guard<std::mutex> guard(keptLock);
        fold.kept = quint32(m_kept.size());
        m_kept.push_back(text.m_folded);
    }
    return fold;
}

FoldedText SearchForms::textOf(const Fold &fold, const std::vector<QByteArray> &kept)
{
    FoldedText text;
    text.m_foldedAscii = fold.foldedAscii;
    text.m_way = FoldedText::Way(fold.way);
    if (text.m_way == FoldedText::Way::kept)
        text.m_folded = kept[fold.kept];
    return text;
}

SearchForms::Builder::Builder(qsizetype count, const std::function<qsizetype(qsizetype)> &tagCount)
    : m_forms(std::make_shared<SearchForms>())
{
    m_forms->m_entries.resize(size_t(count) + 1);
    quint32 tags = 0;
    for (qsizetype i = 0; i < count; ++i) {
        m_forms->m_entries[size_t(i)].firstTag = tags;
        tags += quint32(tagCount(i));
    }
    m_forms->m_entries[size_t(count)].firstTag = tags;
    m_forms->m_tags.resize(tags);
}

void SearchForms::Builder::add(qsizetype place, const Note &note, const Source &source)
{
    SearchForms &forms = *m_forms;
    Entry &entry = forms.m_entries[size_t(place)];
    Fold *tagForms = forms.m_tags.data() + entry.firstTag;
    if (source.earlier) {
        // Taken over as they are; only a folded text kept beside is carried over by itself.
        const SearchForms &earlier = *source.earlier;
        const Entry &old = earlier.m_entries[size_t(source.place)];
        auto takeOver = [&](const Fold &fold) {
            return fold.way == quint32(FoldedText::Way::kept) ? forms.foldOf(textOf(fold, earlier.m_kept), m_keptLock)
                                                              : fold;
        };
        entry.title = takeOver(old.title);
        entry.body = takeOver(old.body);
        const Fold *oldTags = earlier.m_tags.data() + old.firstTag;
        for (qsizetype t = 0; t < note.tags.size(); ++t)
            tagForms[t] = takeOver(oldTags[t]);
        return;
    }
    entry.title = forms.foldOf(source.title ? *source.title : FoldedText(note.title), m_keptLock);
    entry.body = forms.foldOf(source.body ? *source.body : FoldedText(note.body.text(), note.body), m_keptLock);
    for (qsizetype t = 0; t < note.tags.size(); ++t)
        tagForms[t] = forms.foldOf(FoldedText(note.tags[t]), m_keptLock);
}

std::shared_ptr<const SearchForms> SearchForms::Builder::finish(const QList<Note> &notes)
{
    m_forms->m_notes = notes;
    return std::move(m_forms);
}

std::shared_ptr<const SearchForms> SearchForms::make(const QList<Note> &notes,
                                                     const std::function<Source(qsizetype)> &source)
{
    Builder builder(notes.size(), [&](qsizetype i) { return notes[i].tags.size(); });
    constexpr qsizetype run = 512;
    Parallel::forEach(size_t((notes.size() + run - 1) / run), 1, [&](size_t r) {
        for (qsizetype i = qsizetype(r) * run, end = std::min(notes.size(), i + run); i < end; ++i)
            builder.add(i, notes[i], source(i));
    });
    return builder.finish(notes);
}

std::shared_ptr<const SearchForms> SearchForms::of(const QList<Note> &notes)
{
    return make(notes, [](qsizetype) { return Source{}; });
}

bool SearchForms::holds(const QList<Note> &notes, qsizetype place) const
{
    if (place < 0 || place >= m_notes.size() || place >= notes.size())
        return false;
    const Note &note = notes[place];
    const Note &made = m_notes[place];
    const QByteArray &body = note.body.utf8();
    const QByteArray &madeBody = made.body.utf8();
    return sameText(note.title, made.title) && body.constData() == madeBody.constData()
        && body.size() == madeBody.size() && note.tags.constData() == made.tags.constData()
        && note.tags.size() == made.tags.size();
}

bool SearchForms::contains(const Fold &fold, QStringView text, const SearchNeedle &needle) const
{
    static const QByteArray none;
    return containsAsWay(quint8(fold.way), fold.foldedAscii,
                         fold.way == quint32(FoldedText::Way::kept) ? m_kept[fold.kept] : none, text, needle);
}

NoteSearch::Match SearchForms::match(const Note &note, qsizetype place, const SearchNeedle &needle) const
{
    const Entry &entry = m_entries[size_t(place)];
    if (contains(entry.title, note.title, needle))
        return NoteSearch::Match::inTitle;
    static const QByteArray none;
    const Fold &body = entry.body;
    if (containsAsWay(quint8(body.way), body.foldedAscii,
                      body.way == quint32(FoldedText::Way::kept) ? m_kept[body.kept] : none,
                      QByteArrayView(note.body.utf8()), needle))
        return NoteSearch::Match::elsewhere;
    for (qsizetype t = 0; t < note.tags.size(); ++t)
        if (contains(m_tags[entry.firstTag + size_t(t)], note.tags[t], needle))
            return NoteSearch::Match::elsewhere;
    return NoteSearch::Match::none;
}

qsizetype SearchForms::keptBytes(qsizetype place) const
{
    const Entry &entry = m_entries[size_t(place)];
    qsizetype bytes = 0;
    auto add = [&](const Fold &fold) {
        if (fold.way == quint32(FoldedText::Way::kept))
            bytes += m_kept[fold.kept].size();
    };
    add(entry.title);
    add(entry.body);
    for (quint32 t = entry.firstTag; t < m_entries[size_t(place) + 1].firstTag; ++t)
        add(m_tags[t]);
    return bytes;
}

namespace NoteSearch {

bool containsFolding(const QString &text, const SearchNeedle &needle)
{
    // Pure ASCII folds to its ASCII lower case: Qt's case-insensitive search answers the same.
    if (isAscii(text))
        return needle.isAscii && text.contains(needle.folded, Qt::CaseInsensitive);
    return Text::foldCase(text).contains(needle.folded);
}

Match match(const Note &note, const SearchNeedle &needle)
{
    if (containsFolding(note.title, needle))
        return Match::inTitle;
    if (containsFolding(note.body.text(), needle))
        return Match::elsewhere;
    for (const QString &tag : note.tags)
        if (containsFolding(tag, needle))
            return Match::elsewhere;
    return Match::none;
}

} // namespace NoteSearch

} // namespace zelk
