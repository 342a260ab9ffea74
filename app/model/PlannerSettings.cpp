#include "model/PlannerSettings.h"

#include "design/Catalog.h"

#include <QSettings>

namespace zelk {

namespace {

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

} // namespace zelk
