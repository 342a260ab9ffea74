// Which guides' lessons the user finished: the ids kept under "completedGuides", joined by
// commas. The lesson screen writes it; the guides list reads it.
#pragma once

#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>

namespace zelk::GuideProgress {

inline const QString key = QStringLiteral("completedGuides");

// The ids of the stored text: split at commas, empty pieces dropped, nothing trimmed.
inline QSet<QString> ids(const QString &stored)
{
    const QStringList pieces = stored.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return QSet<QString>(pieces.begin(), pieces.end());
}

// The stored text with `id` added: every id once, sorted by code point, joined by commas.
inline QString adding(const QString &id, const QString &stored)
{
    QSet<QString> all = ids(stored);
    if (!id.isEmpty())
        all.insert(id);
    QStringList sorted(all.begin(), all.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted.join(QLatin1Char(','));
}

// The record as stored: a hand-written "a,b" reads back from the settings file as a list.
inline QString stored(const QVariant &value)
{
    return value.userType() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(',')) : value.toString();
}

// The record in the user's settings now.
inline QString read()
{
    return stored(QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).value(key));
}

// Adds a finished guide to the stored record, written whole.
inline void record(const QString &id)
{
    QSettings settings(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
    settings.setValue(key, adding(id, stored(settings.value(key))));
}

} // namespace zelk::GuideProgress
