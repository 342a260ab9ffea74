// The line-by-line difference between two texts, as the proposals screen shows it before the
// user approves a change. A longest-common-subsequence alignment of whole lines; past 2000 lines
// on either side it gives up on alignment. Pure computation: no files, no state.
#pragma once

#include <QString>
#include <vector>

namespace zelk {

struct DiffLine
{
    enum class Kind { same, added, removed };

    Kind kind = Kind::same;
    QString text;

    // Texts compare as exactly equal (canonically equivalent forms are the same line).
    bool operator==(const DiffLine &other) const;

    // Lines of `oldText` and `newText` in display order. Where two alignments are equally long,
    // a new line comes before the old one, so an edited line reads "added" then "removed".
    static std::vector<DiffLine> compare(const QString &oldText, const QString &newText);

    // Beyond this many lines on either side the texts are not aligned.
    static constexpr qsizetype alignmentLimit = 2000;
};

} // namespace zelk
