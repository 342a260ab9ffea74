// A menu's entries as its texts, and choosing one by its text, for tests of screens whose menus
// hold ordinary items.
#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <gtest/gtest.h>

namespace zelk::test {

inline QStringList entries(const QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << action->text();
    return texts;
}

inline void trigger(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions())
        if (action->text() == text) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no entry " << text.toStdString();
}

} // namespace zelk::test
