/*
 * Implements the shared text rules on UTF-16 strings, with ICU for character properties,
 * normalisation, folding and search, and Qt for grapheme boundaries. Trimming and collapsing join
 * surrogate pairs into code points before they test a character. The comparisons build on each
 * other: normalizedNFC serves exactlyEqual and foldCase, and foldCase serves caseInsensitiveEqual.
 * The number readers share one overflow-checked digit loop. The only state kept between calls is
 * ICU's NFC instance.
 */
#include "support/Text.h"

#include "support/TextFile.h"

#include <QTextBoundaryFinder>
#include <cstring>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/ucol.h>
#include <unicode/usearch.h>

namespace zelk::Text {

bool isBlank(char32_t c)
{
    if (c < 0x80) // the hot case, without a property lookup
        return c == U' ' || c == U'\t';
    return u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

bool isWhiteSpace(char32_t c)
{
    if (c < 0x80) // the hot case: space, tab, LF, VT, FF, CR
        return c == U' ' || (c >= U'\t' && c <= U'\r');
    return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}

namespace {

// Moves both ends inwards while `pred` accepts the code point there. A surrogate without its
// partner is tested as a single unit. The backward loop stops at `begin`, so a text made up only
// of accepted characters gives an empty result.
template<typename Pred>
QString trimWith(QStringView text, Pred pred)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        char32_t c = text[begin].unicode();
        if (text[begin].isHighSurrogate() && begin + 1 < end && text[begin + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[begin], text[begin + 1]);
        if (!pred(c))
            break;
        // Only a joined pair exceeds U+FFFF, so the value itself tells how many units to skip.
        begin += c > 0xFFFF ? 2 : 1;
    }
    while (end > begin) {
        char32_t c = text[end - 1].unicode();
        qsizetype width = 1;
        if (text[end - 1].isLowSurrogate() && end - 2 >= begin && text[end - 2].isHighSurrogate()) {
            c = QChar::surrogateToUcs4(text[end - 2], text[end - 1]);
            width = 2;
        }
        if (!pred(c))
            break;
        end -= width;
    }
    return text.mid(begin, end - begin).toString();
}

const UNormalizer2 *nfc()
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance; it must not be closed.
    static const UNormalizer2 *n = unorm2_getNFCInstance(&status);
    return n;
}

} // namespace

QString normalizedNFC(QStringView text)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto *src = reinterpret_cast<const UChar *>(text.utf16());
    // Most of the cost is saved when the text is already in NFC: the check allocates nothing. If
    // the check fails with an error, the text is normalised all the same.
    if (unorm2_isNormalized(nfc(), src, int32_t(text.size()), &status) && U_SUCCESS(status))
        return text.toString();
    return text.toString().normalized(QString::NormalizationForm_C);
}

QString trimBlanks(QStringView text) { return trimWith(text, isBlank); }
QString trimWhiteSpace(QStringView text) { return trimWith(text, isWhiteSpace); }
QString trimSpacesAndTabs(QStringView text)
{
    return trimWith(text, [](char32_t c) { return c == U' ' || c == U'\t'; });
}

QString trimmedOf(QStringView text, QStringView characters)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Compares single units, so a character beyond U+FFFF in the set counts as two separate
    // halves.
    while (begin < end && characters.contains(text[begin]))
        ++begin;
    while (end > begin && characters.contains(text[end - 1]))
        --end;
    return text.mid(begin, end - begin).toString();
}

QString collapseWhiteSpace(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        if (isWhiteSpace(c)) {
            // The space is only noted here and written before the next visible character. Leading
            // white space notes none, as `out` is still empty, and trailing white space is never
            // written: "  a \n b " gives "a b".
            pendingSpace = !out.isEmpty();
        } else {
            if (pendingSpace)
                out += QLatin1Char(' ');
            pendingSpace = false;
            out += text[i];
            if (pair)
                out += text[i + 1];
        }
        // The pair's second unit has been dealt with along with the first.
        if (pair)
            ++i;
    }
    return out;
}

QStringList splitLines(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

QStringList splitLinesAnyBreak(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lines << text.mid(start, i - start);
            // Skips the LF of a CR LF pair, which would otherwise add an empty line: "a\r\nb\rc"
            // gives "a", "b", "c".
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // What follows the last break is a line even when empty, so an empty text gives one empty
    // line.
    lines << text.mid(start);
    return lines;
}

namespace {

// Whether composition starts afresh at `at`: the character there never combines with what
// comes before it (the end counts too).
bool startsAfresh(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return true;
    // A position inside a surrogate pair is no place to cut.
    if (text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        return false;
    char32_t c = text[at].unicode();
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        c = QChar::surrogateToUcs4(text[at], text[at + 1]);
    return unorm2_hasBoundaryBefore(nfc(), UChar32(c));
}

} // namespace

bool exactlyEqual(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    // Only what lies between the longest common start and end can differ: that stretch is
    // composed alone, widened to where composition starts afresh in both.
    const qsizetype shorter = std::min(a.size(), b.size());
    // Whole runs first, compared as memory: a long note differs from its saved text in a few
    // places.
    constexpr qsizetype run = 4096;
    qsizetype start = 0;
    while (start + run <= shorter && std::memcmp(a.data() + start, b.data() + start, run * sizeof(QChar)) == 0)
        start += run;
    while (start < shorter && a[start] == b[start])
        ++start;
    // Different characters below U+0300 with none of those after them that could join them: a
    // composition starts afresh before and after each, so the forms differ there.
    auto alone = [](QStringView text, qsizetype at) {
        return text[at].unicode() < 0x300 && (at + 1 == text.size() || text[at + 1].unicode() < 0x300);
    };
    // "abc" and "abd" are settled here. "e" followed by U+0301 against the single character "é" is
    // not, since the mark after the "e" may join it.
    if (start < shorter && alone(a, start) && alone(b, start))
        return false;
    qsizetype endA = a.size(), endB = b.size();
    // The common end may not reach back past `start`, or units would be counted in both the common
    // start and the common end: "aa" and "aaa" share a start of 2, which leaves "" against "a".
    while (endA - run >= start && endB - run >= start &&
           std::memcmp(a.data() + endA - run, b.data() + endB - run, run * sizeof(QChar)) == 0) {
        endA -= run;
        endB -= run;
    }
    while (endA > start && endB > start && a[endA - 1] == b[endB - 1]) {
        --endA;
        --endB;
    }
    // One index serves both texts, because everything before it is the same in both. With "a"
    // against "a" plus U+0301 the common start is 1, and it moves back to 0 because the mark
    // belongs to the "a".
    while (start > 0 && !(startsAfresh(a, start) && startsAfresh(b, start)))
        --start;
    // Both ends move in step over the common end, so they reach the ends of their texts together.
    while (endA < a.size() && !(startsAfresh(a, endA) && startsAfresh(b, endB))) {
        ++endA;
        ++endB;
    }
    return normalizedNFC(a.mid(start, endA - start)) == normalizedNFC(b.mid(start, endB - start));
}

QString foldCase(QStringView text)
{
    QString n = normalizedNFC(text);
    UErrorCode status = U_ZERO_ERROR;
    // Called without a buffer, this only measures: folding can lengthen a text, as "ß" becomes
    // "ss".
    int32_t needed = u_strFoldCase(nullptr, 0, reinterpret_cast<const UChar *>(n.utf16()),
                                   int32_t(n.size()), U_FOLD_CASE_DEFAULT, &status);
    QString out(needed, Qt::Uninitialized);
    // The measuring call leaves a buffer overflow error in `status`, and ICU does nothing when
    // handed a failed status.
    status = U_ZERO_ERROR;
    u_strFoldCase(reinterpret_cast<UChar *>(out.data()), needed,
                  reinterpret_cast<const UChar *>(n.utf16()), int32_t(n.size()),
                  U_FOLD_CASE_DEFAULT, &status);
    // Folding can break NFC (e.g. U+1E9E); normalise once more so equal texts compare equal.
    return normalizedNFC(out);
}

bool caseInsensitiveEqual(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    return foldCase(a) == foldCase(b);
}

bool containsIgnoringCaseAndDiacritics(QStringView haystack, QStringView needle)
{
    if (needle.isEmpty())
        return true;
    // Primary strength ignores case and diacritics, as the platform's option pair does.
    UErrorCode status = U_ZERO_ERROR;
    // The search object refers to both buffers without copying them, so the views must stay valid
    // until it is closed.
    UStringSearch *search = usearch_open(reinterpret_cast<const UChar *>(needle.utf16()),
                                         int32_t(needle.size()),
                                         reinterpret_cast<const UChar *>(haystack.utf16()),
                                         int32_t(haystack.size()), "", nullptr, &status);
    if (U_FAILURE(status))
        return false;
    ucol_setStrength(usearch_getCollator(search), UCOL_PRIMARY);
    // A changed strength takes effect in the search only after a reset. From then on "resume"
    // finds "Résumé".
    usearch_reset(search);
    int32_t pos = usearch_first(search, &status);
    // Closed before the result is examined, so a failed search releases it too.
    usearch_close(search);
    return U_SUCCESS(status) && pos != USEARCH_DONE;
}

int compareCodePoints(QStringView a, QStringView b)
{
    // ICU refuses a null buffer (and then answers 0), which a null QString gives.
    if (a.isEmpty() || b.isEmpty())
        return int(!a.isEmpty()) - int(!b.isEmpty());
    // The last argument asks for code point order: U+FF5E comes before U+1F600, although its unit
    // 0xFF5E is greater than the pair's first unit, 0xD83D.
    return u_strCompare(reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                        reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()), true);
}

QString firstCharacters(const QString &text, int count)
{
    if (count <= 0)
        return {};
    // A text has no more characters than units, so one this short fits whole; a simple one is
    // returned without setting up a boundary finder.
    if (text.size() <= count) {
        bool simple = true;
        for (QChar c : text)
            if (c.isSurrogate() || c.unicode() >= 0x300) { simple = false; break; }
        if (simple)
            return text;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype pos = 0;
    while (seen < count) {
        qsizetype next = finder.toNextBoundary();
        // The text ended before `count` characters were seen.
        if (next < 0)
            return text;
        pos = next;
        ++seen;
    }
    return text.left(pos);
}

QString firstCharactersFitting(const QString &text, qsizetype bytes)
{
    // A UTF-16 unit takes at most 3 bytes in UTF-8 (a surrogate pair 4 for its two units).
    if (text.size() * 3 <= bytes || text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype used = 0;
    while (true) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        const qsizetype size = QStringView(text).mid(kept, next - kept).toUtf8().size();
        // Stops before the first character that would not fit, without trying later, smaller ones.
        // "aé€" takes 1 + 2 + 3 bytes, so a limit of 5 keeps "aé". If even the first character is
        // too large, the result is empty.
        if (used + size > bytes)
            break;
        used += size;
        kept = next;
    }
    return text.left(kept);
}

qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    // The finder answers -1 once it is past the end, which also makes an empty text count 0.
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

namespace {
// Reads the digits after any sign; a lone sign arrives here as an empty text and gives nothing.
// Only ASCII digits count, not those of other scripts.
std::optional<qint64> readDigits(QStringView text, bool negative)
{
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    // The negative range reaches one further: 9223372036854775808 is allowed after a minus sign
    // only.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        quint64 digit = c.unicode() - '0';
        // Tested before multiplying, so `value` never passes `limit`. After 922337203685477580 a
        // positive number may take a 7, as (limit - 7) / 10 is just that value, but not an 8,
        // which lowers the quotient by one.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // Negated while unsigned, because the smallest qint64 has no positive counterpart to negate.
    return negative ? qint64(0 - value) : qint64(value);
}
} // namespace

std::optional<qint64> parseInteger(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (text[0] == QLatin1Char('-'))
        return readDigits(text.mid(1), true);
    if (text[0] == QLatin1Char('+'))
        return readDigits(text.mid(1), false);
    return readDigits(text, false);
}

std::optional<qint64> parseDigits(QStringView text)
{
    return readDigits(text, false);
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<QString> percentDecoded(QStringView text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') {
            out += bytes[i];
            continue;
        }
        // Both digits must lie inside the text: the "%" ending "100%" gives nothing.
        if (i + 2 >= bytes.size())
            return std::nullopt;
        const int high = hexDigitValue(bytes[i + 1]);
        const int low = hexDigitValue(bytes[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    // Decoded only once all bytes are collected, since one character may be spread over several
    // escapes: "%C3%A9" is the two bytes of "é".
    return TextFile::decode(out, true);
}

} // namespace zelk::Text
