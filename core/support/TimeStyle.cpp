#include "support/TimeStyle.h"

namespace zelk::TimeStyle {

QString shortTime(const QTime &time, const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return time.toString(QStringLiteral("HH:mm"));
    return locale.toString(time, QLocale::ShortFormat);
}

} // namespace zelk::TimeStyle
