// Text rules shared by every subsystem: the trimming sets, collapsing, line cutting,
// the comparisons (exactly equal, case-insensitive equal, code-point order), cutting
// by user-perceived characters and strict number reading.
// Each rule lives here once; callers pick the one their format names.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace zelk {

namespace Text {

// Blank characters: the Unicode space separators (Zs, no-break space included) and the tab.
// Never LF or CR.
bool isBlank(char32_t c);
// Unicode White_Space: blanks plus the line and paragraph breaks.
bool isWhiteSpace(char32_t c);

// Removes blank characters at both ends (never line breaks).
QString trimBlanks(QStringView text);
// Removes white space and line breaks at both ends.
QString trimWhiteSpace(QStringView text);
// Removes only " " and "\t" at both ends.
QString trimSpacesAndTabs(QStringView text);
// Removes any of `characters` (UTF-16 units) at both ends.
QString trimmedOf(QStringView text, QStringView characters);
// Splits at White_Space characters, drops empty pieces, joins with single spaces.
QString collapseWhiteSpace(QStringView text);

// Cuts at every LF; a CR before it stays on its line. "a\n" gives {"a", ""}.
QStringList splitLines(const QString &text);
// Cuts at LF, CR and CR LF (a CR LF pair is one break), as the scanning operations do.
QStringList splitLinesAnyBreak(const QString &text);

// Equality with canonically equivalent forms equal, case significant.
bool exactlyEqual(QStringView a, QStringView b);
// The NFC form: exactly equal texts have equal forms (a key for hashing such texts).
QString normalizedNFC(QStringView text);
// Unicode case folding of the NFC form; accents stay significant.
QString foldCase(QStringView text);
bool caseInsensitiveEqual(QStringView a, QStringView b);
// Case- and diacritic-insensitive containment (the search of notes and items).
bool containsIgnoringCaseAndDiacritics(QStringView haystack, QStringView needle);
// Ordering by Unicode scalar values (surrogate-aware, unlike QString's UTF-16 order).
int compareCodePoints(QStringView a, QStringView b);
inline bool codePointLess(QStringView a, QStringView b) { return compareCodePoints(a, b) < 0; }

// The first `count` user-perceived characters (grapheme clusters).
QString firstCharacters(const QString &text, int count);
// The longest run of whole user-perceived characters from the start whose UTF-8 form takes at
// most `bytes` bytes (file names must fit the file system's limit on a name's bytes).
QString firstCharactersFitting(const QString &text, qsizetype bytes);
qsizetype characterCount(const QString &text);

// Whole-text integer: optional sign, ASCII digits only, no blanks, no overflow.
std::optional<qint64> parseInteger(QStringView text);
// Same, but unsigned digits only (no sign), e.g. for times and days.
std::optional<qint64> parseDigits(QStringView text);

// The value of one hexadecimal digit (either case), -1 for any other byte.
int hexDigitValue(char c);
// Percent-escapes decoded and the bytes read as strict UTF-8 (a leading byte-order mark kept);
// nothing for a "%" without two hexadecimal digits or bytes that are no UTF-8.
std::optional<QString> percentDecoded(QStringView text);

} // namespace Text

} // namespace zelk
