// What the tests of the Inbox, the collections, a collection's page and the archive share: a
// copy of a fixture vault whose files are dated with touch -d, notes written and dated the same
// way, and the texts a screen shows.
#pragma once

#include "TreeFixture.h"

#include "design/DisplayText.h"
#include "design/Motion.h"
#include "views/browse/ArchiveView.h"
#include "views/browse/CollectionDetailView.h"
#include "views/browse/CollectionsView.h"
#include "views/browse/FolderGrid.h"
#include "views/browse/InboxView.h"
#include "views/browse/NoteList.h"

#include <QDirIterator>
#include <QMimeData>

namespace zelk::test {

class CollectionsTest : public TreeTest
{
protected:
    void TearDown() override
    {
        InboxView::setDropImport({});
        Motion::setReducedOverride(std::nullopt);
        TreeTest::TearDown();
    }

    // A moment `days` whole days (and an hour) before now.
    static QDateTime daysAgo(int days) { return QDateTime::currentDateTime().addDays(-days).addSecs(-3600); }

    // Pins a file's (or folder's) modification date as the user's tools would.
    void date(const QString &relative, const QDateTime &modified)
    {
        run(QStringLiteral("touch"), {QStringLiteral("-m"), QStringLiteral("-d"), QStringLiteral("@%1").arg(modified.toSecsSinceEpoch()),
                                      folder.file(relative)});
    }
    void write(const QString &relative, const QString &text, const QDateTime &modified)
    {
        folder.writeText(relative, text);
        date(relative, modified);
    }
    // Copies the fixture vault, every file changed `days` ago; the vault is not opened yet.
    void copyDated(const char *fixture, int days = 1)
    {
        copyFolder(fixturePath(str(fixture)), folder.path());
        QDirIterator files(folder.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (files.hasNext())
            date(QDir(folder.path()).relativeFilePath(files.next()), daysAgo(days));
    }
    void show(const Route &route)
    {
        model->setRoute(route);
        settle();
    }
    void reload()
    {
        model->reload(true);
        settle();
    }

    // Every text a label shows inside `screen`.
    static QStringList texts(const QWidget *screen)
    {
        QStringList shown;
        for (const Label *label : screen->findChildren<Label *>())
            if (label->isVisibleTo(screen) || !screen->isVisible())
                shown << label->text();
        return shown;
    }
    template<typename Widget>
    static QList<Widget *> named(const QWidget *screen, const char *name)
    {
        QList<Widget *> found;
        for (Widget *widget : screen->findChildren<Widget *>(QString::fromLatin1(name)))
            if (widget->isVisibleTo(screen))
                found << widget;
        return found;
    }
    static QStringList labels(const QWidget *screen, const char *name)
    {
        QStringList shown;
        for (const Label *label : named<Label>(screen, name))
            shown << label->text();
        return shown;
    }
};

} // namespace zelk::test
