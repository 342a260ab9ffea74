#include "design/Paged.h"

#include "design/Catalog.h"
#include "design/Controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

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

// --- Paged ---

namespace {

// The list view, telling the height its rows were laid out to.
class RowsView : public QListView
{
public:
    using QListView::QListView;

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

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (const auto *view = qobject_cast<const QAbstractItemView *>(parent()); view && view->indexWidget(index))
            return;
        QStyleOptionViewItem row = option;
        row.rect.setHeight(option.rect.height() - m_spacing);
        if (m_row)
            m_row->paint(painter, row, index);
        else
            QStyledItemDelegate::paint(painter, row, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (const auto *view = qobject_cast<const QAbstractItemView *>(parent())) {
            if (const QWidget *widget = view->indexWidget(index)) {
                const int width = view->viewport()->width();
                const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
                // No width of its own: the view gives every row its full width.
                return {0, height + m_spacing};
            }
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

void Paged::refresh()
{
    const int hidden = m_model->hidden();
    m_button->setText(Catalog::tr("Show more (%1)").arg(hidden));
    m_button->updateGeometry();
    m_footer->setVisible(hidden > 0);
}

bool Paged::eventFilter(QObject *watched, QEvent *event)
{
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
    if (m_makeRow) {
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
}

} // namespace zelk
