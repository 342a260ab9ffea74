// Task reminders: the pending set rebuilt from each applied snapshot, and the prompt that sets
// a task's reminder time.
#include "model/AppModel.h"

#include "design/Catalog.h"
#include "model/ReminderScheduler.h"
#include "support/Regex.h"
#include "support/Text.h"
#include "vault/Reminders.h"

namespace zelk {

using namespace Qt::Literals::StringLiterals;

void AppModel::scheduleReminders()
{
    m_reminders->schedule(Reminders::upcoming(m_snapshot, m_reminders->now()));
}

void AppModel::askForReminder(const TaskItem &task)
{
    ModalRequest request;
    request.title = Catalog::tr("Reminder");
    request.message = Catalog::tr("Type a time like 14:30. It rings on the task's due day.");
    request.pose = Mascot::Pose::idea;
    request.kind = ModalRequest::Prompt{u"Time"_s, u"Save"_s, task.reminder.value_or(u"09:00"_s),
                                        [this, task](const QString &entered) { setReminder(task, entered); }};
    setModal(request);
}

void AppModel::setReminder(const TaskItem &task, const QString &time)
{
    // ASCII digits only: the task line reads nothing else back.
    static const Regex hoursAndMinutes(u"([01][0-9]|2[0-3]):[0-5][0-9]"_s);
    const QString trimmed = Text::trimSpacesAndTabs(time);
    if (!hoursAndMinutes.matchesWhole(trimmed)) {
        setErrorMessage(Catalog::tr("Type the time as HH:MM, like 14:30."));
        return;
    }
    const QString today = TaskDay::string(m_reminders->now());
    update(task, [trimmed, today](TaskEdit &edit) {
        edit.reminder = trimmed;
        if (!edit.due)
            edit.due = today;
    });
}

} // namespace zelk
