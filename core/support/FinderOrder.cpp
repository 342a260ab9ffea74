#include "support/FinderOrder.h"

#include "support/Text.h"

#include <QCollator>
#include <QLocale>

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

} // namespace zelk::FinderOrder
