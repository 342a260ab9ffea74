// The file manager's order of names: locale collation, case-insensitive, digit runs by
// value, with a code-point tie-break so that different names never compare equal.
#pragma once

#include <QString>
#include <QStringView>

namespace zelk::FinderOrder {

int compare(QStringView a, QStringView b);
inline bool less(QStringView a, QStringView b) { return compare(a, b) < 0; }

} // namespace zelk::FinderOrder
