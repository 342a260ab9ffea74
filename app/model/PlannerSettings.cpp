/*
 * Keeps the planner's choices in QSettings and reads them from there at each call, so the object
 * holds no copy of its own. Getters supply the default for a missing value. Setters compare the
 * new value with the stored one, store it, and only then emit changed(), so a slot that calls a
 * getter already sees the new value. Storing the same value again emits nothing.
 */
#include "model/PlannerSettings.h"

#include "design/Catalog.h"

#include <QSettings>
#include <algorithm>

namespace zelk {

namespace {

// QSettings can't be copied; returning it works because the object is built directly in the
// caller.
QSettings defaults() { return QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")); }

} // namespace

QString PlannerMode::label() const
{
    switch (value) {
    case day:
        return Catalog::tr("Day");
    case week:
        return Catalog::tr("Week");
    case calendar:
        return Catalog::tr("Month");
    case list:
        return Catalog::tr("List");
    case kanban:
        return Catalog::tr("Kanban");
    }
    return {};
}

PlannerSettings &PlannerSettings::shared()
{
    static PlannerSettings settings;
    return settings;
}

PlannerMode PlannerSettings::mode() const
{
    return PlannerMode::fromRawValue(defaults().value(QStringLiteral("plannerMode")).toString()).value_or(PlannerMode::week);
}

void PlannerSettings::setMode(PlannerMode mode)
{
    QSettings settings = defaults();
    const bool same = settings.value(QStringLiteral("plannerMode")).toString() == mode.rawValue();
    settings.setValue(QStringLiteral("plannerMode"), mode.rawValue());
    if (!same)
        Q_EMIT changed();
}

bool PlannerSettings::showsHours() const
{
    return defaults().value(QStringLiteral("plannerHours"), true).toBool();
}

void PlannerSettings::setShowsHours(bool shows) { write(QStringLiteral("plannerHours"), shows); }

bool PlannerSettings::showsBacklog() const
{
    return defaults().value(QStringLiteral("plannerBacklog"), true).toBool();
}

void PlannerSettings::setShowsBacklog(bool shows) { write(QStringLiteral("plannerBacklog"), shows); }

bool PlannerSettings::hidesWeekends() const
{
    return defaults().value(QStringLiteral("plannerHideWeekends"), false).toBool();
}

void PlannerSettings::setHidesWeekends(bool hides) { write(QStringLiteral("plannerHideWeekends"), hides); }

int PlannerSettings::workHours() const
{
    bool ok = false;
    const int hours = defaults().value(QStringLiteral("plannerWorkHours"), 8).toInt(&ok);
    // Text that isn't a number gives 8, while a stored 0 reads as 1 and 40 as 16.
    return ok ? std::clamp(hours, fewestWorkHours, mostWorkHours) : 8;
}

void PlannerSettings::setWorkHours(int hours)
{
    // Clamped before the comparison, so with 16 stored, asking for 20 emits nothing.
    write(QStringLiteral("plannerWorkHours"), std::clamp(hours, fewestWorkHours, mostWorkHours));
}

void PlannerSettings::write(const QString &key, const QVariant &value)
{
    QSettings settings = defaults();
    // Compared as text, because a settings file may hand back a bool as "true". The contains()
    // test makes the first write of a key count as a change, even when it equals the getter's
    // default.
    const bool same = settings.contains(key) && settings.value(key).toString() == value.toString();
    settings.setValue(key, value);
    if (!same)
        Q_EMIT changed();
}

} // namespace zelk
