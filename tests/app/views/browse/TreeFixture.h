// What the tests of the all-notes and tags screens share: the screens over a copy of a fixture
// vault in the window, the tree's rows as texts, drags begun by the mouse on a row, drops sent
// as the events a drag delivers (offscreen, QDrag::exec does nothing), menus found by their
// entries, and the modal card answered through its own field and buttons.
#pragma once

#include "shell/ScenesSupport.h"

#include "design/Controls.h"
#include "design/ModalHost.h"
#include "views/browse/AllNotesView.h"
#include "views/browse/TagsView.h"
#include "views/browse/VaultTree.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <gmock/gmock.h>

namespace zelk::test {

class TreeTest : public SceneTest
{
protected:
    AllNotesView *allNotes()
    {
        if (model->route() != Route(Route::allNotes)) {
            model->setRoute(Route::allNotes);
            settle();
        }
        return screen<AllNotesView>();
    }
    VaultTreeView *view() { return allNotes()->tree(); }
    VaultTreeModel *tree() { return view()->tree(); }

    // Each shown row: its title, a folder's with "/" after it, "Show more (N)" as it reads.
    QStringList rowTexts()
    {
        QStringList texts;
        VaultTreeModel *rows = tree();
        for (int i = 0; i < rows->rowCount(); ++i) {
            const QString text = rows->index(i).data(Qt::DisplayRole).toString();
            texts << (rows->row(i).kind == VaultTreeRow::folder ? text + QLatin1Char('/') : text);
        }
        return texts;
    }
    int rowOf(VaultTreeRow::Kind kind, const QString &id)
    {
        const int row = tree()->rowOf(kind, id);
        EXPECT_GE(row, 0) << qPrintable(id);
        return row;
    }
    int folderRow(const char *id) { return rowOf(VaultTreeRow::folder, str(id)); }
    int noteRow(const char *id) { return rowOf(VaultTreeRow::note, str(id)); }

    // The mouse pressed on the row and moved past the drag distance, as the user starts a
    // drag: what the drag it began carries (its data copied before Qt drops the drag, as
    // offscreen no drag loop runs), null when no drag began.
    std::unique_ptr<QMimeData> dragRow(int row)
    {
        VaultTreeView *list = view();
        list->scrollTo(tree()->index(row));
        const QPoint from = list->visualRect(tree()->index(row)).center();
        const QList<QDrag *> before = list->findChildren<QDrag *>();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        std::unique_ptr<QMimeData> carried;
        for (int step = 1; step <= 4 && !carried; ++step) {
            const QPoint to = from + QPoint(0, step * QApplication::startDragDistance());
            QMouseEvent move(QEvent::MouseMove, to, list->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(list->viewport(), &move);
            for (QDrag *drag : list->findChildren<QDrag *>())
                if (!before.contains(drag) && drag->mimeData()) {
                    carried = std::make_unique<QMimeData>();
                    for (const QString &format : drag->mimeData()->formats())
                        carried->setData(format, drag->mimeData()->data(format));
                }
        }
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from);
        settle();
        return carried;
    }

    // Enter, move and drop of `text` over the folder row, as a drag from elsewhere delivers
    // them; true when the drop was taken.
    bool dropOn(const char *folderID, const QString &text)
    {
        QMimeData data;
        data.setText(text);
        return dropOn(folderID, data);
    }
    bool dropOn(const char *folderID, const QMimeData &data)
    {
        VaultTreeView *list = view();
        const int row = folderRow(folderID);
        if (row < 0)
            return false;
        list->scrollTo(tree()->index(row));
        const QPoint at = list->visualRect(tree()->index(row)).center();
        QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(list->viewport(), &move);
        EXPECT_EQ(tree()->targeted(), str(folderID));
        QDropEvent drop(QPointF(at), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(list->viewport(), &drop);
        const bool taken = drop.isAccepted();
        settle();
        return taken;
    }

    // The error notice read and closed, as the user does.
    void dismissError()
    {
        model->setErrorMessage(std::nullopt);
        root->modalHost()->dismiss();
        settle();
    }

    static QStringList entries(const QMenu &menu)
    {
        QStringList texts;
        for (const QAction *action : menu.actions())
            texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
        return texts;
    }
    static void trigger(QMenu &menu, const QString &text)
    {
        for (QAction *action : menu.actions())
            if (action->text() == text) {
                action->trigger();
                settle();
                return;
            }
        ADD_FAILURE() << "no entry " << qPrintable(text);
    }
    // The row's menu entry chosen.
    void choose(int row, const char *entry)
    {
        std::unique_ptr<QMenu> menu(view()->menuFor(row));
        ASSERT_TRUE(menu);
        trigger(*menu, str(entry));
    }

    // Types into the modal card's field and presses its confirm button.
    void answer(const QString &text)
    {
        ModalHost *host = root->modalHost();
        ASSERT_NE(host->field(), nullptr);
        host->field()->lineEdit()->selectAll();
        host->field()->lineEdit()->insert(text);
        confirm();
    }
    void confirm()
    {
        ModalHost *host = root->modalHost();
        ASSERT_NE(host->confirmButton(), nullptr);
        QTest::mouseClick(host->confirmButton(), Qt::LeftButton);
        settle();
    }
};

} // namespace zelk::test
