// The overview's card of notes saved per day: the headline with the total, one bar per day
// (the peak 76 high, any saved day at least 4), the axis from the first day to "Today", and,
// under the pointer, a tooltip for that day while the other bars dim. One painted widget with a
// child accessible element per column; it only shows the counts its host hands it.
#pragma once

#include "services/Insights.h"

#include <QWidget>
#include <optional>

namespace zelk {

class SavedChart : public QWidget
{
    Q_OBJECT

public:
    static constexpr double peakHeight = 76;
    static constexpr double smallestBar = 4;
    static constexpr double barsHeight = 96;
    static constexpr qreal dimmed = 0.45;

    explicit SavedChart(const QList<DayCount> &days = {}, QWidget *parent = nullptr);
    // New counts keep the hovered day.
    void setDays(const QList<DayCount> &days);
    const QList<DayCount> &days() const { return m_days; }

    static qint64 total(const QList<DayCount> &days);
    // The highest count's entry, the earliest among equals; none for an empty list.
    static std::optional<qsizetype> peak(const QList<DayCount> &days);
    static double height(const DayCount &day, const QList<DayCount> &days);
    // The short month and day ("Mar 4"); empty without an entry.
    static QString label(const std::optional<DayCount> &day);

    const std::optional<QDateTime> &hovered() const { return m_hovered; }
    // What the card reads: the headline, the total, the line shown instead of the bars (empty
    // while there are bars), the two ends of the axis, and the text over column `index` now.
    QString headline() const;
    QString totalText() const;
    QString emptyText() const;
    QPair<QString, QString> axis() const;
    QString textOver(qsizetype index) const;
    // The column's whole area and its bar, in the widget's coordinates.
    QRectF columnRect(qsizetype index) const;
    QRectF barRect(qsizetype index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(200, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString dayText(qsizetype index) const;
    QString tooltipCount(qsizetype index) const;
    double barsTop() const;
    void setHovered(const std::optional<QDateTime> &day);
    void placeColumns();

    QList<DayCount> m_days;
    std::optional<QDateTime> m_hovered;
    QList<QWidget *> m_columns;
};

} // namespace zelk
