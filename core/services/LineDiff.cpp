#include "services/LineDiff.h"

#include "support/Text.h"

#include <QHash>
#include <QStringList>
#include <cstdint>

namespace zelk {

bool DiffLine::operator==(const DiffLine &other) const
{
    return kind == other.kind && Text::exactlyEqual(text, other.text);
}

namespace {

// An empty text has no lines; otherwise every LF cuts, so a final LF leaves an empty last line.
QStringList linesOf(const QString &text)
{
    if (text.isEmpty())
        return {};
    return Text::splitLines(text);
}

// Below U+0300 no character changes under NFC or combines with a neighbour, so most lines are
// their own key and skip the normaliser.
bool isPlainlyNormalized(const QString &line)
{
    for (QChar c : line)
        if (c.unicode() >= 0x300)
            return false;
    return true;
}

// Gives every line a number, canonically equivalent lines the same one, so that the table
// compares integers instead of texts.
std::vector<int> numbered(const QStringList &lines, QHash<QString, int> &numbers)
{
    std::vector<int> result;
    result.reserve(lines.size());
    for (const QString &line : lines) {
        const QString key = isPlainlyNormalized(line) ? line : Text::normalizedNFC(line);
        auto it = numbers.constFind(key);
        if (it == numbers.constEnd())
            it = numbers.insert(key, int(numbers.size()));
        result.push_back(it.value());
    }
    return result;
}

} // namespace

std::vector<DiffLine> DiffLine::compare(const QString &oldText, const QString &newText)
{
    const QStringList a = linesOf(oldText);
    const QStringList b = linesOf(newText);
    const qsizetype n = a.size();
    const qsizetype m = b.size();

    std::vector<DiffLine> result;
    result.reserve(size_t(n + m));

    if (n > alignmentLimit || m > alignmentLimit) {
        for (const QString &line : a)
            result.push_back({Kind::removed, line});
        for (const QString &line : b)
            result.push_back({Kind::added, line});
        return result;
    }

    QHash<QString, int> numbers;
    const std::vector<int> x = numbered(a, numbers);
    const std::vector<int> y = numbered(b, numbers);

    // L[i][j]: length of the longest common subsequence of a[i...] and b[j...]. At most 2000,
    // so 16 bits hold it and the full table stays near 8 MB.
    const qsizetype width = m + 1;
    std::vector<std::uint16_t> table(size_t((n + 1) * width), 0);
    auto at = [&](qsizetype i, qsizetype j) -> std::uint16_t & { return table[size_t(i * width + j)]; };
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j) {
            if (x[size_t(i)] == y[size_t(j)])
                at(i, j) = std::uint16_t(at(i + 1, j + 1) + 1);
            else
                at(i, j) = std::max(at(i + 1, j), at(i, j + 1));
        }
    }

    qsizetype i = 0;
    qsizetype j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && x[size_t(i)] == y[size_t(j)]) {
            result.push_back({Kind::same, a[i]});
            ++i;
            ++j;
        } else if (i == n) {
            result.push_back({Kind::added, b[j++]});
        } else if (j == m) {
            result.push_back({Kind::removed, a[i++]});
        } else if (at(i, j + 1) >= at(i + 1, j)) {
            result.push_back({Kind::added, b[j++]});
        } else {
            result.push_back({Kind::removed, a[i++]});
        }
    }
    return result;
}

} // namespace zelk
