// Which guides' lessons the user finished: the ids kept under "completedGuides", joined by
// commas. The lesson screen writes it; the guides list reads it.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace zelk::GuideProgress {

inline const QString key = QStringLiteral("completedGuides");

// The ids of the stored text: split at commas, empty pieces dropped, nothing trimmed.
inline QSet<QString> ids(const QString &stored)
{
    const QStringList pieces = stored.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return QSet<QString>(pieces.begin(), pieces.end());
}

} // namespace zelk::GuideProgress
