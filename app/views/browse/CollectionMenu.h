// The one menu of a collection's folder actions (a project, an area, a topic): "Rename",
// "Icon", a "Move to" entry per place of another role than the Inbox and its own, and
// "Remove folder". Built anew each time from the snapshot of that moment, into a context menu
// or a pull-down menu. Main thread only.
#pragma once

#include "vault/Note.h"
#include "vault/Organization.h"

#include <QList>

class QMenu;

namespace zelk {

class AppModel;

struct CollectionMenu
{
    // The places a collection can move to, in the organisation's order.
    static QList<Organization::Place> destinations(const AppModel &model, const FolderNode &folder);
    // Appends the entries to `menu`.
    static void fill(QMenu &menu, AppModel *model, const FolderNode &folder);
};

} // namespace zelk
