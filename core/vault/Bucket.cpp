/*
 * Recognises a role from a folder's name by skipping leading numbering and separators, then
 * comparing what is left with the raw values in structure(). The skipping works on code points and
 * their combining marks, so a character is never split.
 */
#include "vault/Bucket.h"

#include "support/Text.h"

#include <unicode/uchar.h>

namespace zelk {

QList<Bucket> Bucket::structure()
{
    // matching() searches just this list, so a folder named "Sources" or "Other" gets no role.
    return {projects, areas, resources, archive, inbox};
}

namespace {

char32_t codePointAt(QStringView text, qsizetype i, qsizetype *width)
{
    // An unpaired surrogate is returned as it stands with width 1, so the caller still moves
    // forward.
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *width = 2;
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    }
    *width = 1;
    return text[i].unicode();
}

bool isNumeral(char32_t c)
{
    // Wider than the ASCII digits: a character such as "½" has a numeric value too.
    return u_getNumericValue(UChar32(c)) != U_NO_NUMERIC_VALUE;
}

// A mark that extends the character before it, so "1" plus a combining mark is skipped whole.
bool extendsCharacter(char32_t c)
{
    return u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_EXTEND
        || u_getIntPropertyValue(UChar32(c), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_SPACING_MARK
        || c == 0x200D;
}

} // namespace

std::optional<Bucket> Bucket::matching(QStringView folderName)
{
    qsizetype i = 0;
    while (i < folderName.size()) {
        qsizetype width = 1;
        const char32_t c = codePointAt(folderName, i, &width);
        const bool numeral = isNumeral(c);
        if (!(numeral || c == U' ' || c == U'-' || c == U'_' || c == U'.'))
            break;
        // A space, "-", "_" or "." with a combining mark on it is another character, not numbering.
        if (!numeral && i + width < folderName.size()) {
            qsizetype nextWidth = 1;
            if (extendsCharacter(codePointAt(folderName, i + width, &nextWidth)))
                break;
        }
        i += width;
        while (numeral && i < folderName.size()) {
            const char32_t mark = codePointAt(folderName, i, &width);
            if (!extendsCharacter(mark))
                break;
            i += width;
        }
    }
    // For "2 - Areas" four characters are skipped and "Areas" is left. The rest must match whole,
    // so "Areas old" has no role, nor has a name of numbering alone such as "2024".
    const QStringView rest = folderName.mid(i);
    if (rest.isEmpty())
        return std::nullopt;
    for (Bucket bucket : structure())
        if (Text::caseInsensitiveEqual(rest, bucket.rawValue()))
            return bucket;
    return std::nullopt;
}

} // namespace zelk
