/*
 * Fills a menu with the actions for one folder. Each action holds its own copy of the folder, so
 * it still works after the snapshot it was built from has been replaced.
 */
#include "views/browse/CollectionMenu.h"

#include "design/Catalog.h"
#include "design/DisplayText.h"
#include "model/AppModel.h"

#include <QMenu>

namespace zelk {

QList<Organization::Place> CollectionMenu::destinations(const AppModel &model, const FolderNode &folder)
{
    QList<Organization::Place> places;
    // Compared by role, not by place: for a project, with places for the Inbox, projects and
    // areas, only areas remains.
    for (const Organization::Place &place : model.snapshot().organization.places)
        if (place.role != Bucket::inbox && place.role != folder.bucket)
            places.append(place);
    return places;
}

// The model is the receiver of the connections, so they end with whichever goes first, the action
// or the model.
void CollectionMenu::fill(QMenu &menu, AppModel *model, const FolderNode &folder)
{
    QObject::connect(menu.addAction(Catalog::tr("Rename")), &QAction::triggered, model,
                     [model, folder] { model->askToRename(folder); });
    QObject::connect(menu.addAction(Catalog::tr("Icon")), &QAction::triggered, model,
                     [model, folder] { model->setIconFolder(folder); });
    for (const Organization::Place &place : destinations(*model, folder)) {
        QAction *action = menu.addAction(Catalog::fill(Catalog::tr("Move to %@"), {DisplayText::menuLabel(model->title(place))}));
        QObject::connect(action, &QAction::triggered, model, [model, folder, place] { model->move(folder, place); });
    }
    menu.addSeparator();
    QObject::connect(menu.addAction(Catalog::tr("Remove folder")), &QAction::triggered, model,
                     [model, folder] { model->askToRemove(folder); });
}

} // namespace zelk
