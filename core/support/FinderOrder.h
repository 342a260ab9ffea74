// The file manager's order of names: locale collation, case-insensitive, digit runs by
// value, with a code-point tie-break so that different names never compare equal.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace zelk::FinderOrder {

int compare(QStringView a, QStringView b);
inline bool less(QStringView a, QStringView b) { return compare(a, b) < 0; }

// The places of `names` in this order (first the index of the least name), as a stable sort by
// `less` gives them; each name is turned into its collation key once rather than compared
// anew at every step.
std::vector<qsizetype> sortedOrder(const QStringList &names);

} // namespace zelk::FinderOrder
