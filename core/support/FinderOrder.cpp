#include "support/FinderOrder.h"

#include "support/Text.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace zelk::FinderOrder {

namespace {

// Qt's collator ignores numeric mode under the C/POSIX locale, so use en_US there.
QLocale collationLocale()
{
    QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return system;
}

// QCollator is not safe to share between threads; give each thread its own.
const QCollator &collator()
{
    thread_local QCollator c = [] {
        QCollator made(collationLocale());
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setIgnorePunctuation(false);
        return made;
    }();
    return c;
}

} // namespace

int compare(QStringView a, QStringView b)
{
    int r = collator().compare(a, b);
    if (r != 0)
        return r < 0 ? -1 : 1;
    return Text::compareCodePoints(a, b);
}

std::vector<qsizetype> sortedOrder(const QStringList &names)
{
    std::vector<qsizetype> order(size_t(names.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    // Keys compare as the collator compares their strings; making them costs more than a few
    // comparisons, so short lists compare directly.
    if (names.size() < 16) {
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return less(names[a], names[b]); });
        return order;
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(names.size()));
    for (const QString &name : names)
        keys.push_back(collator().sortKey(name));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int r = keys[size_t(a)].compare(keys[size_t(b)]);
        if (r != 0)
            return r < 0;
        return Text::compareCodePoints(names[a], names[b]) < 0;
    });
    return order;
}

} // namespace zelk::FinderOrder
