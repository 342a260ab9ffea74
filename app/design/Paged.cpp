#include "design/Paged.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/PointerButton.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <utility>

namespace zelk {

// --- PagedModel ---

PagedModel::PagedModel(int pageSize, QObject *parent) : QAbstractProxyModel(parent), m_pageSize(std::max(pageSize, 1))
{
}

void PagedModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        m_connections << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, &PagedModel::sourceAboutToInsert)
                      << connect(source, &QAbstractItemModel::rowsInserted, this, &PagedModel::sourceInserted)
                      << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, &PagedModel::sourceAboutToRemove)
                      << connect(source, &QAbstractItemModel::rowsRemoved, this, &PagedModel::sourceRemoved)
                      << connect(source, &QAbstractItemModel::dataChanged, this, &PagedModel::sourceDataChanged)
                      << connect(source, &QAbstractItemModel::modelReset, this, &PagedModel::reset)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, &PagedModel::reset)
                      << connect(source, &QAbstractItemModel::rowsMoved, this, &PagedModel::reset);
    }
    m_exposed = shown();
    endResetModel();
    Q_EMIT countsChanged();
}

int PagedModel::sourceRows() const
{
    return sourceModel() ? sourceModel()->rowCount() : 0;
}

int PagedModel::shown() const
{
    return std::min(m_limit.value_or(m_pageSize), sourceRows());
}

int PagedModel::hidden() const
{
    return sourceRows() - shown();
}

void PagedModel::showMore()
{
    setLimit(shown() + m_pageSize);
}

void PagedModel::setLimit(int limit)
{
    m_limit = limit;
    settle();
}

void PagedModel::sourceAboutToInsert(const QModelIndex &parent, int first, int last)
{
    // Rows inserted among the shown ones are shown at once; the last shown ones then move out.
    if (parent.isValid() || first >= m_exposed)
        return;
    m_pending = last - first + 1;
    beginInsertRows({}, first, last);
}

void PagedModel::sourceInserted(const QModelIndex &parent, int, int)
{
    if (parent.isValid())
        return;
    if (m_pending > 0) {
        m_exposed += m_pending;
        m_pending = 0;
        endInsertRows();
    }
    settle();
}

void PagedModel::sourceAboutToRemove(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || first >= m_exposed)
        return;
    last = std::min(last, m_exposed - 1);
    m_pending = last - first + 1;
    beginRemoveRows({}, first, last);
}

void PagedModel::sourceRemoved(const QModelIndex &parent, int, int)
{
    if (parent.isValid())
        return;
    if (m_pending > 0) {
        m_exposed -= m_pending;
        m_pending = 0;
        endRemoveRows();
    }
    settle();
}

void PagedModel::settle()
{
    const int now = shown();
    if (m_exposed > now) {
        beginRemoveRows({}, now, m_exposed - 1);
        m_exposed = now;
        endRemoveRows();
    } else if (m_exposed < now) {
        beginInsertRows({}, m_exposed, now - 1);
        m_exposed = now;
        endInsertRows();
    }
    Q_EMIT countsChanged();
}

void PagedModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (topLeft.parent().isValid() || topLeft.row() >= m_exposed)
        return;
    const int last = std::min(bottomRight.row(), m_exposed - 1);
    Q_EMIT dataChanged(index(topLeft.row(), topLeft.column()), index(last, bottomRight.column()), roles);
}

void PagedModel::reset()
{
    beginResetModel();
    m_exposed = shown();
    endResetModel();
    Q_EMIT countsChanged();
}

QModelIndex PagedModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    return sourceModel()->index(proxyIndex.row(), proxyIndex.column());
}

QModelIndex PagedModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid() || sourceIndex.row() >= m_exposed)
        return {};
    return index(sourceIndex.row(), sourceIndex.column());
}

QModelIndex PagedModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_exposed || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex PagedModel::parent(const QModelIndex &) const
{
    return {};
}

int PagedModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_exposed;
}

int PagedModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : std::max(sourceModel()->columnCount(), 1);
}

// --- Paged::Stamps ---

namespace {

// Where the stamps live: a child of the list so that they take its look, out of the list's
// bounds so that nothing of them shows but what the rows paint. An event a stamp leaves
// unhandled ends here rather than reaching the screen around the list.
class StampHolder : public QWidget
{
public:
    using QWidget::QWidget;

    // Whether an event reached the holder since the last ask.
    bool reached() { return std::exchange(m_reached, false); }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ToolTip:
        case QEvent::ContextMenu:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            m_reached = true;
            event->accept();
            return true;
        default:
            return QWidget::event(event);
        }
    }

private:
    bool m_reached = false;
};

} // namespace

// The widgets that paint rows, kept by row until the rows change or they go out of sight.
class Paged::Stamps : public QObject
{
public:
    // Enough for a tall screen of the shortest rows, and those being scrolled in.
    static constexpr int kept = 96;

    Stamps(QWidget *list, QListView *view, std::function<QWidget *(const QModelIndex &)> make, int spacing)
        : QObject(list), m_holder(new StampHolder(list)), m_view(view), m_make(std::move(make)), m_spacing(spacing)
    {
        // No room of its own: nothing of it shows, wherever it lies.
        m_holder->setGeometry(-8, -8, 0, 0);
        m_holder->setFocusPolicy(Qt::NoFocus);
        if (list->isVisible())
            m_holder->show();
    }
    ~Stamps() override
    {
        clear();
        if (m_holder)
            m_holder->deleteLater();
    }

    int count() const { return int(m_byRow.size()); }
    StampHolder *holder() const { return m_holder; }

    // The row's own rectangle in the viewport (without the spacing below it).
    QRect rowRect(const QModelIndex &index) const
    {
        QRect rect = m_view->visualRect(index);
        rect.setHeight(rect.height() - m_spacing);
        return rect;
    }

    // Lays the stamps where `index`'s row shows, so that what a stamp places by its own place
    // on screen (a menu below a button) lands by the row.
    void placeOver(const QModelIndex &index)
    {
        if (m_holder && index.isValid())
            m_holder->move(m_view->viewport()->mapTo(m_holder->parentWidget(), rowRect(index).topLeft()));
    }

    QWidget *at(const QModelIndex &index)
    {
        if (!index.isValid() || !m_holder)
            return nullptr;
        const QRect rect = rowRect(index);
        if (rect.isEmpty())
            return nullptr;
        QWidget *stamp = m_byRow.value(index.row());
        if (!stamp) {
            if (m_byRow.size() >= kept)
                trim();
            stamp = m_make(index);
            if (!stamp)
                return nullptr;
            stamp->setParent(m_holder);
            // Out of sight, so out of the focus chain: its keys come through the list.
            stamp->setFocusPolicy(Qt::NoFocus);
            for (QWidget *part : stamp->findChildren<QWidget *>())
                part->setFocusPolicy(Qt::NoFocus);
            stamp->show();
            // A hover effect of the stamp plays out on the list: only the list is on screen.
            for (HoverProgress *progress : stamp->findChildren<HoverProgress *>())
                connect(progress, &HoverProgress::changed, m_view->viewport(), qOverload<>(&QWidget::update));
            m_byRow.insert(index.row(), stamp);
        }
        fit(stamp, rect.size());
        return stamp;
    }

    // The pointer is over the row of `index` (none when invalid): its stamp is entered, the one
    // it was over before left, as though they were on screen.
    void hover(const QModelIndex &index, const QPointF &local, const QPointF &scene, const QPointF &global)
    {
        QWidget *stamp = index.isValid() ? at(index) : nullptr;
        if (stamp == m_hovered)
            return;
        if (m_hovered) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(m_hovered, &leave);
        }
        m_hovered = stamp;
        if (stamp) {
            QEnterEvent enter(local, scene, global);
            QCoreApplication::sendEvent(stamp, &enter);
        }
    }

    // Every stamp goes: the rows changed. They may be handling an event of their own.
    void clear()
    {
        for (QWidget *stamp : std::as_const(m_byRow)) {
            stamp->hide();
            stamp->deleteLater();
        }
        m_byRow.clear();
    }

private:
    static void fit(QWidget *stamp, const QSize &size)
    {
        stamp->resize(size);
        if (stamp->isVisible())
            return;
        // Before the list is first shown its rows are laid out all the same, for whoever asks
        // where their parts are: a widget not shown keeps its resize pending.
        QResizeEvent resized(size, QSize());
        QCoreApplication::sendEvent(stamp, &resized);
        if (QLayout *layout = stamp->layout()) {
            layout->activate();
            layout->setGeometry(stamp->contentsRect());
        }
    }

    // Lets go of the stamps of rows out of sight.
    void trim()
    {
        const QRect sight = m_view->viewport()->visibleRegion().boundingRect();
        for (auto it = m_byRow.begin(); it != m_byRow.end();) {
            const QRect rect = rowRect(m_view->model()->index(it.key(), 0));
            if (!sight.isEmpty() && rect.intersects(sight)) {
                ++it;
                continue;
            }
            it.value()->hide();
            it.value()->deleteLater();
            it = m_byRow.erase(it);
        }
    }

    QPointer<StampHolder> m_holder;
    QListView *m_view;
    std::function<QWidget *(const QModelIndex &)> m_make;
    int m_spacing;
    QHash<int, QWidget *> m_byRow;
    QPointer<QWidget> m_hovered;
};

namespace {

// The deepest child of `widget` at `pos` that would show with it, as the pointer would find it.
QWidget *shownChildAt(QWidget *widget, QPoint &pos)
{
    const QObjectList &children = widget->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *child = qobject_cast<QWidget *>(*it);
        if (!child || child->isWindow() || !child->isVisibleTo(widget) || child->testAttribute(Qt::WA_TransparentForMouseEvents)
            || !child->geometry().contains(pos))
            continue;
        pos -= child->pos();
        return shownChildAt(child, pos);
    }
    return widget;
}

} // namespace

// --- Paged ---

namespace {

// The list view, telling the height its rows were laid out to.
class RowsView : public QListView
{
public:
    using QListView::QListView;

    void layOut() { executeDelayedItemsLayout(); }
    // Without the space below the last row.
    int laidOutHeight(int spacing)
    {
        executeDelayedItemsLayout();
        return model() && model()->rowCount() > 0 ? contentsSize().height() - spacing : 0;
    }
};

// The row delegate with `spacing` added below every row; the view is cut to end at the last
// row, so the rows may also be declared all of one height.
class SpacedDelegate : public QStyledItemDelegate
{
public:
    SpacedDelegate(int spacing, QObject *parent) : QStyledItemDelegate(parent), m_spacing(spacing) {}

    void setRowDelegate(QAbstractItemDelegate *delegate) { m_row = delegate; }
    // Rows painted by the widget `stamp` gives for them, as tall as `height` tells at a width.
    void setStamps(std::function<QWidget *(const QModelIndex &)> stamp, std::function<int(const QModelIndex &, int)> height)
    {
        m_stamp = std::move(stamp);
        m_stampHeight = std::move(height);
    }
    void setBackdrop(std::function<QColor()> backdrop) { m_backdrop = std::move(backdrop); }
    // Rows as tall as `height` says, whether or not they have their widgets.
    void setHeights(std::function<int(const QModelIndex &)> height) { m_height = std::move(height); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (const auto *view = qobject_cast<const QAbstractItemView *>(parent()); view && view->indexWidget(index))
            return;
        QStyleOptionViewItem row = option;
        row.rect.setHeight(option.rect.height() - m_spacing);
        if (m_stamp) {
            // Drawn apart and then copied: a widget rendered straight into the painter of the
            // view being painted shows nothing.
            if (QWidget *stamp = m_stamp(index)) {
                const qreal ratio = painter->device()->devicePixelRatioF();
                QPixmap picture(stamp->size() * ratio);
                picture.setDevicePixelRatio(ratio);
                picture.fill(m_backdrop ? m_backdrop() : QColor(Qt::transparent));
                stamp->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
                painter->drawPixmap(row.rect.topLeft(), picture);
            }
            return;
        }
        if (m_row)
            m_row->paint(painter, row, index);
        else
            QStyledItemDelegate::paint(painter, row, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (m_height)
            return {0, m_height(index) + m_spacing};
        if (const auto *view = qobject_cast<const QAbstractItemView *>(parent())) {
            if (const QWidget *widget = view->indexWidget(index)) {
                const int width = view->viewport()->width();
                const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
                // No width of its own: the view gives every row its full width.
                return {0, height + m_spacing};
            }
        }
        if (m_stamp) {
            const auto *view = qobject_cast<const QAbstractItemView *>(parent());
            return {0, m_stampHeight(index, view ? view->viewport()->width() : option.rect.width()) + m_spacing};
        }
        const QSize row = m_row ? m_row->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
        return {row.width(), row.height() + m_spacing};
    }

    // A row's widget leaves the spacing below it free.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        QRect row = option.rect.adjusted(0, 0, 0, -m_spacing);
        // Never wider than what shows of the list.
        if (const auto *view = qobject_cast<const QAbstractItemView *>(parent()))
            row.setWidth(std::min(row.width(), view->viewport()->width() - row.left()));
        editor->setGeometry(row);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        QStyleOptionViewItem row = option;
        row.rect.setHeight(option.rect.height() - m_spacing);
        return m_row ? m_row->editorEvent(event, model, row, index)
                     : QStyledItemDelegate::editorEvent(event, model, row, index);
    }

private:
    QPointer<QAbstractItemDelegate> m_row;
    int m_spacing;
    std::function<QWidget *(const QModelIndex &)> m_stamp;
    std::function<int(const QModelIndex &, int)> m_stampHeight;
    std::function<QColor()> m_backdrop;
    std::function<int(const QModelIndex &)> m_height;
};

} // namespace

Paged::Paged(QAbstractItemModel *items, int pageSize, int spacing, QAbstractItemDelegate *row, QWidget *parent)
    : QWidget(parent), m_model(new PagedModel(pageSize, this)), m_view(new RowsView(this)),
      m_footer(new QWidget(this)), m_button(new SecondaryButton({}, true, m_footer)), m_spacing(spacing)
{
    m_model->setSourceModel(items);
    m_view->setModel(m_model);
    auto *delegate = new SpacedDelegate(spacing, m_view);
    delegate->setRowDelegate(row);
    m_view->setItemDelegate(delegate);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setMouseTracking(true);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The page shows through behind the rows.
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_view->setPalette(palette);
    m_view->viewport()->installEventFilter(this);

    auto *footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 10, 0, 10);
    footer->addWidget(m_button);
    footer->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    layout->addStretch(1);

    connect(m_button, &QAbstractButton::clicked, m_model, &PagedModel::showMore);
    connect(m_model, &PagedModel::countsChanged, this, &Paged::refresh);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &Paged::fitHeight);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &Paged::fitHeight);
    connect(m_model, &QAbstractItemModel::modelReset, this, &Paged::fitHeight);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &Paged::renewRows);
    refresh();
    fitHeight();
}

SecondaryButton *Paged::showMoreButton() const
{
    return m_model->hidden() > 0 ? m_button : nullptr;
}

void Paged::setRowDelegate(QAbstractItemDelegate *delegate)
{
    static_cast<SpacedDelegate *>(m_view->itemDelegate())->setRowDelegate(delegate);
    m_view->reset();
    fitHeight();
}

void Paged::setRowWidgets(std::function<QWidget *(const QModelIndex &)> make)
{
    m_makeRow = std::move(make);
    // Widgets wrap with the width: the rows are laid out again whenever it changes.
    m_view->setResizeMode(QListView::Adjust);
    fitHeight();
}

void Paged::setRowWidgets(std::function<QWidget *(const QModelIndex &)> make,
                          std::function<int(const QModelIndex &, int)> height)
{
    m_makeRow = std::move(make);
    m_rowHeight = std::move(height);
    static_cast<SpacedDelegate *>(m_view->itemDelegate())->setHeights([this](const QModelIndex &index) {
        const int width = m_view->viewport()->width();
        if (width != m_heightsWidth) {
            m_heights.clear();
            m_heightsWidth = width;
        }
        const auto known = m_heights.constFind(index.row());
        return known != m_heights.constEnd() ? *known : *m_heights.insert(index.row(), m_rowHeight(index, width));
    });
    // Forgotten before the list lays its rows out again; a changed row's, where it is renewed.
    const auto forget = [this] { m_heights.clear(); };
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
    m_view->setResizeMode(QListView::Adjust);
    m_view->doItemsLayout();
    fitHeight();
}

QWidget *Paged::rowWidget(const QModelIndex &index)
{
    if (m_stamps)
        return m_stamps->at(index);
    if (!index.isValid() || index.model() != m_model)
        return nullptr;
    if (QWidget *widget = m_view->indexWidget(index))
        return widget;
    if (!m_rowHeight || !m_makeRow)
        return nullptr;
    placeRow(index);
    return m_view->indexWidget(index);
}

namespace {

// The parts of a row that Tab stops at, in their order.
QList<QWidget *> tabStops(QWidget *row)
{
    QList<QWidget *> stops;
    if (row->focusPolicy() & Qt::TabFocus)
        stops << row;
    for (QWidget *part : row->findChildren<QWidget *>())
        if (part->focusPolicy() & Qt::TabFocus)
            stops << part;
    return stops;
}

} // namespace

void Paged::placeRow(const QModelIndex &index)
{
    QWidget *row = m_makeRow(index);
    m_view->setIndexWidget(index, row);
    m_held << QPersistentModelIndex(index);
    // Tab goes through the rows in their order, whichever was made first: the new row's stops
    // follow those of the nearest row above that has a widget, else precede the nearest below's.
    QModelIndex above;
    QModelIndex below;
    for (const QPersistentModelIndex &held : std::as_const(m_held)) {
        if (!held.isValid() || !m_view->indexWidget(held))
            continue;
        if (held.row() < index.row() && (!above.isValid() || held.row() > above.row()))
            above = held;
        else if (held.row() > index.row() && (!below.isValid() || held.row() < below.row()))
            below = held;
    }
    const QList<QWidget *> aboveStops = above.isValid() ? tabStops(m_view->indexWidget(above)) : QList<QWidget *>();
    const QList<QWidget *> belowStops = below.isValid() ? tabStops(m_view->indexWidget(below)) : QList<QWidget *>();
    QWidget *after = !aboveStops.isEmpty() ? aboveStops.last()
                     : !belowStops.isEmpty() ? belowStops.first()->previousInFocusChain()
                                              : nullptr;
    if (!after)
        return;
    for (QWidget *stop : tabStops(row)) {
        QWidget::setTabOrder(after, stop);
        after = stop;
    }
}

void Paged::setRowStamps(std::function<QWidget *(const QModelIndex &)> make, int rowHeight)
{
    useStamps(std::move(make), [rowHeight](const QModelIndex &, int) { return rowHeight; }, true);
}

void Paged::setRowStamps(std::function<QWidget *(const QModelIndex &)> make,
                         std::function<int(const QModelIndex &, int)> rowHeight)
{
    useStamps(std::move(make), std::move(rowHeight), false);
}

void Paged::useStamps(std::function<QWidget *(const QModelIndex &)> make, std::function<int(const QModelIndex &, int)> rowHeight,
                      bool uniform)
{
    delete m_stamps;
    m_stamps = new Stamps(this, m_view, std::move(make), m_spacing);
    static_cast<SpacedDelegate *>(m_view->itemDelegate())
        ->setStamps([this](const QModelIndex &index) { return m_stamps->at(index); }, std::move(rowHeight));
    // Rows of one height are laid out without asking each row.
    m_view->setUniformItemSizes(uniform);
    m_view->installEventFilter(this);
    const auto clear = [this] { m_stamps->clear(); };
    connect(m_model, &QAbstractItemModel::rowsInserted, m_stamps, clear);
    connect(m_model, &QAbstractItemModel::rowsRemoved, m_stamps, clear);
    connect(m_model, &QAbstractItemModel::modelReset, m_stamps, clear);
    connect(m_model, &QAbstractItemModel::layoutChanged, m_stamps, clear);
    connect(m_model, &QAbstractItemModel::dataChanged, m_stamps, clear);
    m_view->reset();
    fitHeight();
}

void Paged::setStampBackdrop(std::function<QColor()> backdrop)
{
    static_cast<SpacedDelegate *>(m_view->itemDelegate())->setBackdrop(std::move(backdrop));
    m_view->viewport()->update();
}

QWidget *Paged::rowStamp(const QModelIndex &index)
{
    return m_stamps ? m_stamps->at(index) : nullptr;
}

int Paged::stampCount() const
{
    return m_stamps ? m_stamps->count() : 0;
}

bool Paged::forwardToStamp(QEvent *event)
{
    QWidget *viewport = m_view->viewport();
    QWidget *target = nullptr;
    QPoint local;
    QModelIndex index;
    const auto targetAt = [&](const QPoint &pos) {
        index = m_view->indexAt(pos);
        if (!index.isValid() || !m_stamps->rowRect(index).contains(pos))
            return false;
        QWidget *stamp = m_stamps->at(index);
        if (!stamp)
            return false;
        local = pos - m_stamps->rowRect(index).topLeft();
        target = shownChildAt(stamp, local);
        return true;
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        if (press)
            m_grabbed = nullptr;
        if (m_grabbed && !press) {
            // Like the pointer's own grab: the rest of a press goes where it began.
            target = m_grabbed;
            local = m_grabStamp ? target->mapFrom(m_grabStamp, pos - m_grabOrigin) : pos - m_grabOrigin;
        } else if (!targetAt(pos)) {
            viewport->unsetCursor();
            m_stamps->hover({}, {}, {}, {});
            return press || event->type() == QEvent::MouseButtonRelease;
        } else {
            m_stamps->hover(index, pos - m_stamps->rowRect(index).topLeft(), mouse->scenePosition(), mouse->globalPosition());
        }
        if (press) {
            m_grabbed = target;
            m_grabStamp = m_stamps->at(index);
            m_grabOrigin = m_stamps->rowRect(index).topLeft();
            m_view->setCurrentIndex(index);
            m_stamps->placeOver(index);
        }
        // The pointer looks as the widget under it asks.
        QWidget *shaped = target;
        while (shaped && !shaped->testAttribute(Qt::WA_SetCursor) && !shaped->isWindow())
            shaped = shaped->parentWidget();
        if (shaped && shaped->testAttribute(Qt::WA_SetCursor))
            viewport->setCursor(shaped->cursor());
        else
            viewport->unsetCursor();
        QMouseEvent forwarded(event->type(), QPointF(local), mouse->scenePosition(), mouse->globalPosition(),
                              mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        const QPointer<QWidget> guard = target;
        QCoreApplication::sendEvent(target, &forwarded);
        if (event->type() == QEvent::MouseButtonRelease && !mouse->buttons())
            m_grabbed = nullptr;
        viewport->update();
        return true;
    }
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        QPoint pos = menu->pos();
        if (menu->reason() == QContextMenuEvent::Keyboard || !viewport->rect().contains(pos)) {
            // From the keyboard: the current row's menu, at its middle.
            if (!m_view->currentIndex().isValid())
                return false;
            pos = m_stamps->rowRect(m_view->currentIndex()).center();
        }
        if (!targetAt(pos))
            return true;
        m_stamps->placeOver(index);
        QContextMenuEvent forwarded(menu->reason(), local, viewport->mapToGlobal(pos), menu->modifiers());
        QCoreApplication::sendEvent(target, &forwarded);
        viewport->update();
        return true;
    }
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        if (!targetAt(help->pos()))
            return false;
        m_stamps->placeOver(index);
        QHelpEvent forwarded(QEvent::ToolTip, local, help->globalPos());
        QCoreApplication::sendEvent(target, &forwarded);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // The current row's keys, to the part of it that would have the focus.
        const QModelIndex current = m_view->currentIndex();
        QWidget *stamp = current.isValid() ? m_stamps->at(current) : nullptr;
        if (!stamp)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Moving the focus is the list's own.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        m_stamps->placeOver(current);
        QWidget *focus = stamp->focusProxy() ? stamp->focusProxy() : stamp;
        QKeyEvent forwarded(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
        forwarded.setAccepted(false);
        m_stamps->holder()->reached();
        QCoreApplication::sendEvent(focus, &forwarded);
        if (m_stamps->holder()->reached() || !forwarded.isAccepted())
            return false;
        viewport->update();
        return true;
    }
    default:
        return false;
    }
}

void Paged::refresh()
{
    const int hidden = m_model->hidden();
    m_button->setText(Catalog::tr("Show more (%1)").arg(hidden));
    m_button->updateGeometry();
    m_footer->setVisible(hidden > 0);
}

bool Paged::eventFilter(QObject *watched, QEvent *event)
{
    if (m_stamps && watched == m_view->viewport() && event->type() == QEvent::Leave)
        m_stamps->hover({}, {}, {}, {});
    if (m_stamps && (watched == m_view->viewport() || (watched == m_view && event->type() != QEvent::Resize))) {
        const QEvent::Type type = event->type();
        const bool viewportInput = watched == m_view->viewport()
                                   && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
                                       || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                       || type == QEvent::ContextMenu || type == QEvent::ToolTip);
        const bool viewInput = watched == m_view
                               && (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ContextMenu);
        if ((viewportInput || viewInput) && forwardToStamp(event))
            return true;
    }
    if (m_rowHeight && ((m_scrollerViewport && watched == m_scrollerViewport && event->type() == QEvent::Resize)
                        || (watched == m_view->viewport() && (event->type() == QEvent::Show || event->type() == QEvent::Resize))))
        queueSight();
    // Rows that wrap change height with the width, and every row is as wide as the viewport:
    // the list view itself lays its rows out again only when its height changes. The viewport
    // has its new size here, the view not yet.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize
        && static_cast<QResizeEvent *>(event)->oldSize().width() != m_view->viewport()->width()) {
        m_view->doItemsLayout();
        fitHeight();
    }
    return QWidget::eventFilter(watched, event);
}

void Paged::renewRows(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // Only the changed rows get new widgets; the view lets the old ones go once the event is over.
    if (!m_makeRow)
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        m_heights.remove(row);
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (m_view->indexWidget(index))
            m_view->setIndexWidget(index, m_makeRow(index));
    }
    m_view->doItemsLayout();
    fitHeight();
}

void Paged::fitHeight()
{
    // The view is as tall as its rows, so the page around it scrolls and the view paints only
    // the rows in sight. The heights come from the view's own layout of the rows, made once.
    const int rows = m_model->rowCount();
    if (m_makeRow && !m_rowHeight) {
        bool added = false;
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = m_model->index(row, 0);
            if (!m_view->indexWidget(index)) {
                m_view->setIndexWidget(index, m_makeRow(index));
                added = true;
            }
        }
        if (added)
            m_view->doItemsLayout();
    }
    m_view->setFixedHeight(static_cast<RowsView *>(m_view)->laidOutHeight(m_spacing));
    m_view->setVisible(rows > 0);
    if (m_rowHeight) {
        fillSight();
        // Again once the layouts around the list have given it its new place.
        queueSight();
    }
}

void Paged::queueSight()
{
    if (std::exchange(m_sightQueued, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_sightQueued = false;
            fillSight();
        },
        Qt::QueuedConnection);
}

void Paged::fillSight()
{
    if (!m_rowHeight || !m_makeRow)
        return;
    // Whatever making or letting go of a row sets off here is looked at once this is done.
    if (m_filling) {
        queueSight();
        return;
    }
    const QScopedValueRollback filling(m_filling, true);
    if (!m_scrollerViewport) {
        // The page the list sits in scrolls it into sight.
        for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
            if (auto *area = qobject_cast<QAbstractScrollArea *>(up)) {
                m_scrollerViewport = area->viewport();
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &Paged::fillSight);
                area->viewport()->installEventFilter(this);
                break;
            }
        }
    }
    QWidget *viewport = m_view->viewport();
    // Before the list is shown, its first screen is what would show.
    const QRect sight = viewport->isVisible() ? viewport->visibleRegion().boundingRect()
                                              : QRect(0, 0, viewport->width(), std::max(window()->height(), 1));
    const auto near = [&sight](const QRect &rect, int margin) {
        return !sight.isEmpty() && rect.bottom() >= sight.top() - margin && rect.top() <= sight.bottom() + margin;
    };
    static_cast<RowsView *>(m_view)->layOut();
    // A row holding the focus keeps its widget: letting it go would move the focus, and the
    // page with it.
    QList<QPointer<QWidget>> leaving;
    for (auto it = m_held.begin(); it != m_held.end();) {
        const QModelIndex index = *it;
        QWidget *widget = index.isValid() ? m_view->indexWidget(index) : nullptr;
        if (widget && (near(m_view->visualRect(index), 2 * sightMargin) || widget->isAncestorOf(QApplication::focusWidget())
                       || widget == QApplication::focusWidget())) {
            ++it;
            continue;
        }
        if (widget) {
            leaving << widget;
            m_view->setIndexWidget(index, nullptr);
        }
        it = m_held.erase(it);
    }
    for (const QPointer<QWidget> &widget : std::as_const(leaving)) {
        if (widget) {
            widget->hide();
            widget->deleteLater();
        }
    }
    if (sight.isEmpty() || m_model->rowCount() == 0)
        return;
    QModelIndex index = m_view->indexAt(QPoint(0, std::max(sight.top() - sightMargin, 0)));
    for (int row = index.isValid() ? index.row() : m_model->rowCount(); row < m_model->rowCount(); ++row) {
        index = m_model->index(row, 0);
        const QRect rect = m_view->visualRect(index);
        if (rect.top() > sight.bottom() + sightMargin)
            break;
        if (!m_view->indexWidget(index))
            placeRow(index);
    }
}

} // namespace zelk
