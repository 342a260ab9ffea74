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

// What each entry shows: its text read as the menu reads it, "&&" an ampersand and a lone "&"
// the mark of a shortcut, which is not shown.
inline QStringList shownEntries(const QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << action->iconText();
    return texts;
}

// Chooses the entry that shows `text`.
inline void triggerShown(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions())
        if (action->iconText() == text) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no entry shows " << text.toStdString();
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
