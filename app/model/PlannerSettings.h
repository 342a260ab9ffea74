// The tasks screen's remembered settings in the user defaults: the mode ("plannerMode"), whether
// the hours panel is wanted beside the planner ("plannerHours"), and the planner's backlog,
// weekends and work hours. One object signals every change, so the shell's panel follows the
// screen's picker and the planner's buttons at once. Main thread only.
#pragma once

#include "support/RawValue.h"

#include <QObject>

namespace zelk {

// The five modes of the tasks screen, in the picker's order.
struct PlannerMode : RawValueEnum<PlannerMode>
{
    enum Value : quint8 { day, week, calendar, list, kanban };
    static constexpr std::array<QStringView, 5> rawValues{u"day", u"week", u"calendar", u"list", u"kanban"};

    constexpr PlannerMode(Value v = week) : value(v) {}
    constexpr operator Value() const { return value; }

    // "Day", "Week", "Month", "List", "Kanban", translated.
    QString label() const;
    // Day and week hand the screen to the planner.
    bool isPlanner() const { return value == day || value == week; }

    Value value;
};

class PlannerSettings : public QObject
{
    Q_OBJECT

public:
    static PlannerSettings &shared();

    // The stored mode; a missing or unknown text ("Kanban") reads as week.
    PlannerMode mode() const;
    // Only the mode picker writes it.
    void setMode(PlannerMode mode);
    // "plannerHours", default true.
    bool showsHours() const;
    void setShowsHours(bool shows);
    // "plannerBacklog", default true.
    bool showsBacklog() const;
    void setShowsBacklog(bool shows);
    // "plannerHideWeekends", default false.
    bool hidesWeekends() const;
    void setHidesWeekends(bool hides);
    // "plannerWorkHours", default 8; what is stored outside 1 to 16 reads as the nearer end.
    static constexpr int fewestWorkHours = 1;
    static constexpr int mostWorkHours = 16;
    int workHours() const;
    void setWorkHours(int hours);

Q_SIGNALS:
    void changed();

private:
    using QObject::QObject;
    void write(const QString &key, const QVariant &value);
};

} // namespace zelk
