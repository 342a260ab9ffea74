// A long list shown a page at a time: a list view over a model that exposes only the first
// `limit` rows of its source, and below it "Show more (N)" while rows are hidden, which raises
// the limit by a page. Rows beyond the limit have no view items at all; the view paints only
// the rows in sight. The limit is kept when the source changes. Main thread only.
#pragma once

#include <QAbstractProxyModel>
#include <QAbstractScrollArea>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace zelk {

class SecondaryButton;

// The first `limit` rows of a flat source model (a list: one column, no children).
class PagedModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    PagedModel(int pageSize, QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    int pageSize() const { return m_pageSize; }
    // None until the first "Show more": then a page size is shown.
    std::optional<int> limit() const { return m_limit; }
    int shown() const;
    int hidden() const;
    // Raises the limit to what is shown plus a page.
    void showMore();

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;

Q_SIGNALS:
    // The number of hidden rows may have changed.
    void countsChanged();

private:
    int sourceRows() const;
    void setLimit(int limit);
    void sourceAboutToInsert(const QModelIndex &parent, int first, int last);
    void sourceInserted(const QModelIndex &parent, int first, int last);
    void sourceAboutToRemove(const QModelIndex &parent, int first, int last);
    void sourceRemoved(const QModelIndex &parent, int first, int last);
    // Shows exactly the rows the limit allows, adding or dropping them at the end.
    void settle();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void reset();

    int m_pageSize;
    std::optional<int> m_limit;
    // Rows the proxy has now; between a source change and its settling it may differ from shown().
    int m_exposed = 0;
    int m_pending = 0;
    QList<QMetaObject::Connection> m_connections;
};

// The list and its "Show more (N)" button (small secondary style, 10 above and below).
// `spacing` stands between rows. The view grows with its rows and does not scroll itself: the
// screen around it scrolls, as with any other stack of content.
class Paged : public QWidget
{
    Q_OBJECT

public:
    // `row` draws one row (the view's default when null); it is not owned.
    Paged(QAbstractItemModel *items, int pageSize = 50, int spacing = 0, QAbstractItemDelegate *row = nullptr,
          QWidget *parent = nullptr);

    PagedModel *model() const { return m_model; }
    QListView *view() const { return m_view; }
    // The button, or null while every row is shown.
    SecondaryButton *showMoreButton() const;
    // The delegate that draws one row (the view's own default until set).
    void setRowDelegate(QAbstractItemDelegate *delegate);
    // Rows that are widgets: `make` builds the widget of each row once it is shown (and only
    // then), and again when the source says the row's data changed; the row is as tall as its
    // widget at the list's width. Rows that stay keep their widgets.
    void setRowWidgets(std::function<QWidget *(const QModelIndex &index)> make);
    // Rows that are widgets made only near sight: every row is as tall as `height` tells at the
    // list's width without its widget (asked once a row until the rows or the width change),
    // `make` builds a row's widget as the row comes within `sightMargin` of the part of the
    // list in sight (its first screen before it is shown), and the widget goes once its row is
    // farther off than twice that, so a list of any length holds a few screens of them.
    void setRowWidgets(std::function<QWidget *(const QModelIndex &index)> make,
                       std::function<int(const QModelIndex &index, int width)> height);
    static constexpr int sightMargin = 240;
    // The widget that shows the row of `index`: its stamp, or its widget, made now if need be;
    // null for a row not shown.
    QWidget *rowWidget(const QModelIndex &index);
    // Rows painted by widgets that are never part of the list: `make` builds the widget of a
    // row only as the row is painted or handed an input event (its mouse, context menu, tooltip
    // and, while it is the current row, key events), and the widgets of rows out of sight are
    // let go, so a list of any length holds a few screens' worth. Every row is `rowHeight` tall.
    void setRowStamps(std::function<QWidget *(const QModelIndex &index)> make, int rowHeight);
    // The same with rows as tall as `rowHeight` tells for the row at the list's width, which
    // it works out without making the row's widget.
    void setRowStamps(std::function<QWidget *(const QModelIndex &index)> make,
                      std::function<int(const QModelIndex &index, int width)> rowHeight);
    // What shows behind the stamps' rows: drawn over it, a stamp's soft edges mix with it as they
    // would on screen. Transparent until set.
    void setStampBackdrop(std::function<QColor()> backdrop);
    // The widget that paints the row of `index` at the width it has, made now if need be; null
    // unless the rows are stamps or for a row not shown.
    QWidget *rowStamp(const QModelIndex &index);
    // The stamps held now.
    int stampCount() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void useStamps(std::function<QWidget *(const QModelIndex &)> make, std::function<int(const QModelIndex &, int)> rowHeight,
                   bool uniform);
    void refresh();
    void renewRows(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    // Hands an input event of the list to the stamp of its row; true when it was taken.
    bool forwardToStamp(QEvent *event);
    void fitHeight();
    // Makes the widgets of rows near sight and lets go of those far from it.
    void fillSight();
    // Makes the widget of the row of `index`, in its place in the focus chain.
    void placeRow(const QModelIndex &index);
    void queueSight();

    PagedModel *m_model;
    QListView *m_view;
    QWidget *m_footer;
    SecondaryButton *m_button;
    int m_spacing;
    std::function<QWidget *(const QModelIndex &)> m_makeRow;
    std::function<int(const QModelIndex &, int)> m_rowHeight;
    QHash<int, int> m_heights;
    int m_heightsWidth = -1;
    QList<QPersistentModelIndex> m_held;
    // The viewport of the page that scrolls the list. Held as a widget: it is compared while
    // the page around it is being destroyed, when it is no longer a scroll area.
    QPointer<QWidget> m_scrollerViewport;
    bool m_sightQueued = false;
    bool m_filling = false;
    class Stamps;
    Stamps *m_stamps = nullptr;
    // The part of a row a press began on, and where that row's stamp lay in the viewport.
    QPointer<QWidget> m_grabbed;
    QPointer<QWidget> m_grabStamp;
    QPoint m_grabOrigin;
};

} // namespace zelk
