// What the task actions' and the task views' tests share: a vault opened in a model whose clock
// the test sets and whose reminders never reach a user manager, and a task found by its title.
#pragma once

#include "model/AppModel.h"
#include "model/ReminderScheduler.h"

#include <gtest/gtest.h>

namespace zelk::test {

inline void openForTasks(AppModel &model, const QString &folder, const QDateTime &now)
{
    model.reminders()->setClock([now] { return now; });
    model.reminders()->setCommandRunner([](const QStringList &, std::function<void(int)> done) { done(1); });
    model.setVault(Vault(folder));
    model.rescan();
}

// The first task of the model with that title; an empty one (and a failure) when there is none.
inline TaskItem taskTitled(const AppModel &model, const QString &title)
{
    for (const TaskItem &item : model.tasks())
        if (item.title == title)
            return item;
    ADD_FAILURE() << "no task " << title.toStdString();
    return {};
}

} // namespace zelk::test
