// The editable values of one task line, made from a task and handed to the caller of
// Vault::update to change. The calendar block id is not the caller's to see or set.
#pragma once

#include "vault/TaskLine.h"

#include <QString>
#include <optional>

namespace zelk {

class Vault;

struct TaskEdit
{
    TaskStatus status = TaskStatus::todo;
    std::optional<QString> due;
    std::optional<TaskPriority> priority;
    std::optional<QString> reminder;
    std::optional<qint64> duration;
    std::optional<QString> start;
    QString text;

    TaskEdit() = default;
    explicit TaskEdit(const TaskItem &task)
        : status(task.status), due(task.due), priority(task.priority), reminder(task.reminder),
          duration(task.duration), start(task.start), text(task.text), m_block(task.block) {}

private:
    friend class Vault;
    // Kept, dropped or newly made by the vault's write rule.
    std::optional<QString> m_block;
};

} // namespace zelk
