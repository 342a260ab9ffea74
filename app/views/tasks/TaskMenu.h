// The menu of changes for one task, built anew for each task: its notes, its text, status, due
// day, reminder, duration, start time and priority, and its removal. Every entry calls one of
// the model's task actions with the task as it was when the menu was built; the menu writes
// nothing itself. Main thread only.
#pragma once

#include "vault/TaskEdit.h"

#include <QMenu>
#include <functional>
#include <optional>

namespace zelk {

class AppModel;

class TaskMenu : public QMenu
{
    Q_OBJECT

public:
    TaskMenu(AppModel *model, const TaskItem &task, QWidget *parent = nullptr);

    const TaskItem &task() const { return m_task; }

    // A new menu for the task at `globalPos`, deleted once it closes. It has no parent, so the
    // view that opened it may be rebuilt by what an entry does.
    static TaskMenu *popUp(AppModel *model, const TaskItem &task, const QPoint &globalPos);

private:
    void edit(const std::function<void(TaskEdit &)> &change);
    // Today on the model's clock, `days` calendar days on; nothing when there is no such day.
    std::optional<QString> day(int days) const;

    AppModel *m_model;
    TaskItem m_task;
};

} // namespace zelk
