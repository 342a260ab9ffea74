/*
 * Flattens a folder tree, or a list of matching notes, into rows, paints them and turns clicks,
 * menus and drags into calls on the tree's model and on AppModel. The tree model's setters store
 * their state first and then either rebuild all rows inside a model reset or announce single
 * changed rows. The delegate knows a row only through the model's roles. A drop is carried out by
 * AppModel; the tree itself draws from the root it was last given, so changed folders appear with
 * the next setTree.
 */
#include "views/browse/VaultTree.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "views/browse/CollectionMenu.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

namespace zelk {

namespace {

// The key of the match list's paging: no folder id holds a line break.
const QString matchesKey = QStringLiteral("\n");

// An id "Work" goes through the catalog, while "Work/Inbox" contains a slash and keeps its name as
// written.
QString folderTitle(const FolderNode &folder)
{
    // A top-level folder's name may be one of the catalog's (the roles' English names).
    return folder.id.contains(QLatin1Char('/')) ? folder.name : Catalog::lookup(folder.name);
}

} // namespace

// --- The model ---

void VaultTreeModel::setTree(const FolderNode &root)
{
    m_root = root;
    rebuild();
}

// Each new set of matches starts at its first page again, while the folders' own limits stay.
// Passing nothing brings the tree back with the folders open and paged as before.
void VaultTreeModel::setMatches(const std::optional<QList<Note>> &matches)
{
    m_matches = matches;
    m_limits.remove(matchesKey);
    rebuild();
}

// The match list does not depend on the open folders, so no rebuild is needed while it shows; the
// stored set takes effect when the tree returns. The signal goes out in both cases, but not for an
// equal set.
void VaultTreeModel::setExpanded(const QSet<QString> &expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    if (!m_matches)
        rebuild();
    Q_EMIT expandedChanged();
}

void VaultTreeModel::toggle(const QString &folderID)
{
    // Works on a copy, because setExpanded compares against m_expanded: a change made in place
    // would look like no change and skip both rebuild and signal. remove() returns false for a
    // folder that was closed, which is then inserted.
    QSet<QString> expanded = m_expanded;
    if (!expanded.remove(folderID))
        expanded.insert(folderID);
    setExpanded(expanded);
}

// The id is stored without a check that such a note exists or is shown. A note without a row
// simply has nothing to repaint, and the signal is still sent.
void VaultTreeModel::setSelection(const std::optional<QString> &noteID)
{
    if (noteID == m_selection)
        return;
    // The new value must be in place before a row is announced, since views read SelectedRole
    // again in answer to dataChanged. The old id is kept so that its row loses the fill.
    const std::optional<QString> before = std::exchange(m_selection, noteID);
    if (before)
        changeRow(rowOf(VaultTreeRow::note, *before));
    if (noteID)
        changeRow(rowOf(VaultTreeRow::note, *noteID));
    Q_EMIT selectionChanged();
}

// Called for every move of a drag, so the early return spares repainting while the pointer stays
// on one folder.
void VaultTreeModel::setTargeted(const std::optional<QString> &folderID)
{
    if (folderID == m_targeted)
        return;
    const std::optional<QString> before = std::exchange(m_targeted, folderID);
    if (before)
        changeRow(rowOf(VaultTreeRow::folder, *before));
    if (folderID)
        changeRow(rowOf(VaultTreeRow::folder, *folderID));
}

// A key not seen before starts at 0 in the hash, so the first call gives that list 50 notes beyond
// its first page. Limits are only dropped for the match list, so a folder closed and opened again
// keeps its length.
void VaultTreeModel::showMore(const QString &listKey)
{
    m_limits[listKey] += pageSize;
    rebuild();
}

// A linear search over the shown rows. The kind must match too: an open folder with over 50 notes
// has a "Show more" row carrying the same id as the folder row.
int VaultTreeModel::rowOf(VaultTreeRow::Kind kind, const QString &id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].kind == kind && m_rows[i].id == id)
            return i;
    return -1;
}

// Takes rowOf's result as it comes; -1 means the row is not shown and nothing is announced. With
// no roles named, the signal covers all of them.
void VaultTreeModel::changeRow(int index)
{
    if (index >= 0)
        Q_EMIT dataChanged(this->index(index), this->index(index));
}

// A reset makes views forget their own selection and current row. The open folders, the selected
// note and the target are held by id, not by row number, and therefore survive it.
void VaultTreeModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    if (m_matches) {
        addNotes(*m_matches, 0, matchesKey);
    } else {
        // as_const keeps the loop from detaching, and so copying, the shared list.
        for (const FolderNode &folder : std::as_const(m_root.folders))
            addFolder(folder, 0);
        // The root has no row of its own; its notes follow the top-level folders at depth 0 and
        // are paged under the root's id.
        addNotes(m_root.notes, 0, m_root.id);
    }
    endResetModel();
}

// Adds the folder's row and, if it is open, its subfolders and then its notes one level deeper. A
// closed folder ends the descent, but open folders below it stay in m_expanded and show open again
// once it is reopened.
void VaultTreeModel::addFolder(const FolderNode &folder, int depth)
{
    VaultTreeRow row;
    row.kind = VaultTreeRow::folder;
    row.depth = depth;
    row.id = folder.id;
    row.title = folderTitle(folder);
    row.count = folder.noteCount();
    // Nested folders can always be dragged, top-level ones only in the bucket "other".
    row.draggable = depth > 0 || folder.bucket == Bucket::other;
    m_rows.append(row);
    if (!m_expanded.contains(folder.id))
        return;
    for (const FolderNode &child : folder.folders)
        addFolder(child, depth + 1);
    addNotes(folder.notes, depth + 1, folder.id);
}

void VaultTreeModel::addNotes(const QList<Note> &notes, int depth, const QString &listKey)
{
    // With 120 notes and a limit of 50 this gives min(120, 50 + 50) = 100, and the row below
    // reports 20 hidden. value() yields 0 for an unknown key without inserting it.
    const qsizetype shown = std::min<qsizetype>(notes.size(), pageSize + m_limits.value(listKey));
    for (qsizetype i = 0; i < shown; ++i) {
        const Note &note = notes.at(i);
        // The values follow the field order of VaultTreeRow, so a field added or moved there has
        // to be matched here and below.
        m_rows.append({VaultTreeRow::note, depth, note.id, note.title, 0, true});
    }
    // The list's key travels as the row's id; activate hands it back to showMore.
    if (shown < notes.size())
        m_rows.append({VaultTreeRow::more, depth, listKey, QString(), notes.size() - shown, false});
}

// A flat list: only the invalid root index has children.
int VaultTreeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant VaultTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const VaultTreeRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.kind == VaultTreeRow::more ? Catalog::tr("Show more (%1)").arg(row.count)
                                              : row.title;
    case KindRole: return int(row.kind);
    case DepthRole: return row.depth;
    case IDRole: return row.id;
    case CountRole: return row.count;
    case ExpandedRole: return row.kind == VaultTreeRow::folder && m_expanded.contains(row.id);
    // An empty optional equals no id, so without a selection this is false for every row; the same
    // holds for the target below.
    case SelectedRole: return row.kind == VaultTreeRow::note && m_selection == row.id;
    case TargetedRole: return row.kind == VaultTreeRow::folder && m_targeted == row.id;
    default: return {};
    }
}

Qt::ItemFlags VaultTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    // The view begins a drag only from a selected row; the selection itself is never drawn.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // Other rows stay enabled, so clicks still reach them, but they cannot start a drag.
    if (m_rows.at(index.row()).draggable)
        flags |= Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    return flags;
}

QStringList VaultTreeModel::mimeTypes() const
{
    return {QStringLiteral("text/plain"), AppModel::itemMimeType};
}

// Uses the first index only, which suits the view's single selection. The caller owns the result.
QMimeData *VaultTreeModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty() || indexes.first().row() >= m_rows.size())
        return nullptr;
    const VaultTreeRow &row = m_rows.at(indexes.first().row());
    if (!row.draggable)
        return nullptr;
    // Both objects are blank except for the id, so the payload can depend on nothing else of the
    // row.
    FolderNode folder;
    folder.id = row.id;
    Note note;
    note.id = row.id;
    const QString text = row.kind == VaultTreeRow::folder ? AppModel::dragPayload(folder) : AppModel::dragPayload(note);
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(AppModel::itemMimeType, text.toUtf8());
    return data;
}

// --- The rows ---

void VaultTreeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto kind = VaultTreeRow::Kind(index.data(VaultTreeModel::KindRole).toInt());
    const int depth = index.data(VaultTreeModel::DepthRole).toInt();
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRectF rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = index.data(VaultTreeModel::SelectedRole).toBool();
    // Only one fill is drawn: the drop target goes before the selection, and the selection before
    // the hover.
    if (index.data(VaultTreeModel::TargetedRole).toBool())
        Shapes::fill(*painter, rect, 6, Theme::accentSoft());
    else if (selected)
        Shapes::fill(*painter, rect, 6, ZColor{Theme::shade.light, Theme::shade.dark, 0.08});
    else if (option.state & QStyle::State_MouseOver)
        Shapes::fill(*painter, rect, 6, ZColor{Theme::shade.light, Theme::shade.dark, 0.04});

    if (kind == VaultTreeRow::more) {
        const QFont font = Theme::font(12, QFont::Medium);
        painter->setFont(font);
        painter->setPen(Theme::accentText().color());
        // Starts in the same column as the names above it: at depth 2 the inset is 40 and the text
        // begins at 68.
        painter->drawText(rect.adjusted(VaultTreeDelegate::inset(depth) + 28, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
        return;
    }

    const qreal left = rect.left() + inset(depth);
    const qreal right = rect.right() - 12;
    const QString icon = kind == VaultTreeRow::note ? QStringLiteral("file")
                         : index.data(VaultTreeModel::ExpandedRole).toBool() ? QStringLiteral("folder-open")
                                                                             : QStringLiteral("folder");
    const QColor iconColor = kind == VaultTreeRow::note && selected ? Theme::accentText().color() : Theme::ink3.color();
    Icon::paint(*painter, icon, QRectF(left + 2, rect.center().y() - 8, 16, 16), iconColor);

    qreal textRight = right;
    if (kind == VaultTreeRow::folder) {
        const QString count = QString::number(index.data(VaultTreeModel::CountRole).toLongLong());
        const QFont countFont = Theme::font(12);
        // The count is measured first and the name gets what is left. In a row 240 wide with a
        // count of 20, the count spans 208 to 228 and the name ends at 200.
        const int width = Button::textWidth(countFont, count);
        painter->setFont(countFont);
        painter->setPen(Theme::ink3.color());
        painter->drawText(QRectF(right - width, rect.top(), width, rect.height()), Qt::AlignRight | Qt::AlignVCenter, count);
        textRight = right - width - 8;
    }
    const bool strong = kind == VaultTreeRow::folder ? depth == 0 : selected;
    const QFont font = Theme::font(13, strong ? QFont::Medium : QFont::Normal);
    const qreal textLeft = left + 20 + 8;
    painter->setFont(font);
    painter->setPen((strong ? Theme::ink : Theme::ink2).color());
    // Deep nesting in a narrow list can push the start past the end, so the width is held at 0 or
    // more.
    painter->drawText(QRectF(textLeft, rect.top(), std::max<qreal>(0, textRight - textLeft), rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, Button::fitted(font, text, std::max<qreal>(0, textRight - textLeft)));
    painter->restore();
}

// The width of 0 never makes the list wider than its viewport; in list mode the view stretches
// rows to the full width.
QSize VaultTreeDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {0, rowHeight};
}

// --- The view ---

VaultTreeView::VaultTreeView(AppModel *model, QWidget *parent)
    : QListView(parent), m_model(model), m_tree(new VaultTreeModel(this))
{
    setModel(m_tree);
    // setItemDelegate takes no ownership, so the view is made the delegate's parent.
    setItemDelegate(new VaultTreeDelegate(this));
    // Lets the view measure one row for all, which holds because sizeHint is constant.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    // A drag starts from the pressed row, which the view selects; the selection is not drawn.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setCursor(Qt::PointingHandCursor);
    viewport()->setAutoFillBackground(false);
    ScrollPage::styleIndicator(verticalScrollBar());
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) { activate(index.row()); });
}

void VaultTreeView::activate(int row)
{
    if (row < 0 || row >= m_tree->rows().size())
        return;
    // A copy, because toggle and showMore clear the rows that a reference would point into.
    const VaultTreeRow item = m_tree->row(row);
    switch (item.kind) {
    case VaultTreeRow::folder: m_tree->toggle(item.id); break;
    case VaultTreeRow::note: m_tree->setSelection(item.id); break;
    case VaultTreeRow::more: m_tree->showMore(item.id); break;
    }
}

// The note or folder is looked up again in AppModel, since a row may outlast what it stands for;
// if it is gone there is no menu. The actions capture the model and values, not the view.
QMenu *VaultTreeView::menuFor(int row)
{
    if (row < 0 || row >= m_tree->rows().size())
        return nullptr;
    const VaultTreeRow item = m_tree->row(row);
    if (item.kind == VaultTreeRow::more)
        return nullptr;
    auto *menu = new QMenu;
    AppModel *model = m_model;
    if (item.kind == VaultTreeRow::note) {
        const std::optional<Note> note = model->note(item.id);
        if (!note) {
            delete menu;
            return nullptr;
        }
        const QString folder = note->folderPath();
        QObject::connect(menu->addAction(Catalog::tr("Create note")), &QAction::triggered, model, [model, folder] {
            // The folder is set before the route changes, so whatever reacts to the route already
            // finds it.
            model->setNewNoteFolder(folder);
            model->setSearchText(QString());
            model->setRoute(Route::newNote);
        });
        menu->addSeparator();
        QObject::connect(menu->addAction(Catalog::tr("Remove note")), &QAction::triggered, model,
                         [model, note = *note] { model->askToRemove(note); });
        return menu;
    }
    const std::optional<FolderNode> folder = model->folder(item.id);
    if (!folder) {
        delete menu;
        return nullptr;
    }
    QObject::connect(menu->addAction(Catalog::tr("Create note")), &QAction::triggered, model, [model, id = folder->id] {
        model->setNewNoteFolder(id);
        model->setSearchText(QString());
        model->setRoute(Route::newNote);
    });
    QObject::connect(menu->addAction(Catalog::tr("Create folder")), &QAction::triggered, model,
                     [model, id = folder->id] { model->askForNewFolder(id); });
    if (item.draggable) {
        menu->addSeparator();
        CollectionMenu::fill(*menu, model, *folder);
    }
    return menu;
}

void VaultTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    QMenu *menu = index.isValid() ? menuFor(index.row()) : nullptr;
    if (!menu)
        return;
    // exec runs its own event loop, in which the menu may be destroyed; the guarded pointer is
    // null then. deleteLater lets pending handlers finish first.
    QPointer<QMenu> guard(menu);
    menu->exec(event->globalPos());
    if (guard)
        guard->deleteLater();
}

// Takes the view's selected row, which flags limits to draggable ones, not the note selected in
// the tree model.
void VaultTreeView::startDrag(Qt::DropActions)
{
    QMimeData *data = m_tree->mimeData(selectedIndexes());
    if (!data)
        return;
    // The vault changes through the drop's target; the source keeps nothing to remove.
    auto *drag = new QDrag(this);
    // The drag owns the data from here on.
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// A note's row yields nothing, not the folder it lies in.
std::optional<QString> VaultTreeView::folderAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || m_tree->row(index.row()).kind != VaultTreeRow::folder)
        return std::nullopt;
    return m_tree->row(index.row()).id;
}

void VaultTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // Accepted even away from a folder: a widget that refuses the enter event gets no move events,
    // and those decide row by row.
    event->acceptProposedAction();
    m_tree->setTargeted(folderAt(event->position().toPoint()));
}

void VaultTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    const std::optional<QString> folder = event->mimeData()->hasText() ? folderAt(event->position().toPoint()) : std::nullopt;
    m_tree->setTargeted(folder);
    if (folder)
        event->acceptProposedAction();
    else
        event->ignore();
}

void VaultTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_tree->setTargeted(std::nullopt);
    event->accept();
}

void VaultTreeView::dropEvent(QDropEvent *event)
{
    // Cleared first, so the highlight goes whether or not the drop succeeds.
    m_tree->setTargeted(std::nullopt);
    const std::optional<QString> id = folderAt(event->position().toPoint());
    const std::optional<FolderNode> target = id ? m_model->folder(*id) : std::nullopt;
    const QString text = event->mimeData()->text();
    // The order matters: drop is called only with an existing folder and some text, and its
    // refusal rejects the event.
    if (!target || text.isEmpty() || !m_model->drop(text, *target)) {
        event->ignore();
        return;
    }
    // Opens the target so that what was dropped can be seen; if it was open already, setExpanded
    // does nothing.
    QSet<QString> expanded = m_tree->expanded();
    expanded.insert(target->id);
    m_tree->setExpanded(expanded);
    event->acceptProposedAction();
}

} // namespace zelk
