// The vault as a folder tree in one list: the rows of the open folders flattened into one
// model (folder rows, note rows and one "Show more (N)" row per list of notes past its page),
// so only rows that are shown exist, painted by one delegate. The tree's state (open folders,
// the selected note, how far each list is shown) belongs to the screen that holds it. Folder
// rows take dropped notes and folders; rows offer their menus. Main thread only.
#pragma once

#include "vault/Note.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>
#include <optional>

class QMenu;

namespace zelk {

class AppModel;

struct VaultTreeRow
{
    enum Kind : quint8 { folder, note, more };
    Kind kind = folder;
    int depth = 0;
    // The folder's or note's id; for "Show more" the key of its list.
    QString id;
    QString title;
    // A folder's notes, its subfolders' included; the hidden notes of "Show more".
    qint64 count = 0;
    // Folders that play no role at the top may be dragged and offer the collection menu.
    bool draggable = false;
};

class VaultTreeModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int pageSize = 50;
    enum Roles { KindRole = Qt::UserRole + 1, DepthRole, IDRole, CountRole, ExpandedRole, SelectedRole, TargetedRole };

    using QAbstractListModel::QAbstractListModel;

    // The tree of `root`; `matches` instead while a filter is typed (nothing for the tree).
    void setTree(const FolderNode &root);
    void setMatches(const std::optional<QList<Note>> &matches);
    bool showsMatches() const { return m_matches.has_value(); }

    const QSet<QString> &expanded() const { return m_expanded; }
    void setExpanded(const QSet<QString> &expanded);
    void toggle(const QString &folderID);
    const std::optional<QString> &selection() const { return m_selection; }
    void setSelection(const std::optional<QString> &noteID);
    // The folder row a drag hovers over.
    void setTargeted(const std::optional<QString> &folderID);
    const std::optional<QString> &targeted() const { return m_targeted; }
    // Shows another page of the list whose "Show more" row this is.
    void showMore(const QString &listKey);

    const QList<VaultTreeRow> &rows() const { return m_rows; }
    const VaultTreeRow &row(int index) const { return m_rows.at(index); }
    // The row of a folder or note id, -1 when it is not shown.
    int rowOf(VaultTreeRow::Kind kind, const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

Q_SIGNALS:
    void selectionChanged();
    void expandedChanged();

private:
    void rebuild();
    void addFolder(const FolderNode &folder, int depth);
    void addNotes(const QList<Note> &notes, int depth, const QString &listKey);
    void changeRow(int index);

    FolderNode m_root;
    std::optional<QList<Note>> m_matches;
    QSet<QString> m_expanded;
    std::optional<QString> m_selection;
    std::optional<QString> m_targeted;
    // How many notes each list shows beyond its first page.
    QHash<QString, int> m_limits;
    QList<VaultTreeRow> m_rows;
};

// One row 28 high: the icon in a box of 20, 8 apart from the name, inset depth × 16 + 8 on
// the left and 12 on the right; a folder's count at the right; the targeted or selected fill
// and the faint one under the pointer.
class VaultTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 28;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static int inset(int depth) { return depth * 16 + 8; }
};

class VaultTreeView : public QListView
{
    Q_OBJECT

public:
    VaultTreeView(AppModel *model, QWidget *parent = nullptr);

    VaultTreeModel *tree() const { return m_tree; }
    // What a click on the row does: a folder opens or closes, a note is selected, a list
    // shows more.
    void activate(int row);
    // The row's context menu, built anew; the caller owns it. Null for "Show more".
    QMenu *menuFor(int row);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The folder row under a point of the viewport.
    std::optional<QString> folderAt(const QPoint &point) const;

    AppModel *m_model;
    VaultTreeModel *m_tree;
};

} // namespace zelk
