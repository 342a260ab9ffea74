/*
 * Paints daily counts as a bar chart with a headline, a total, an axis and a hover tooltip.
 * setDays() takes in the counts, rebuilds the child widgets that stand for the columns and asks
 * for new layout and painting. barsTop() and columnRect() serve painting, hit testing and the
 * children alike, so what is seen, hovered and announced stays in the same place. The hovered day
 * is kept as a date, not an index, and decides in paintEvent() and textOver() between the peak's
 * number and the tooltip. A total of zero or less switches the card to its empty line.
 */
#include "views/browse/SavedChart.h"

#include "design/Catalog.h"
#include "design/DisplayText.h"
#include "design/Shapes.h"
#include "design/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace zelk {

namespace {

constexpr int padding = 24;
constexpr int columnGap = 6;
constexpr double widestBar = 44;

QFont headlineFont() { return Theme::font(13, QFont::Medium); }
QFont totalFont() { return Theme::font(34, QFont::DemiBold); }
QFont smallFont(QFont::Weight weight = QFont::Normal) { return Theme::font(12, weight); }

QString notes(qint64 count)
{
    return Catalog::tr("%n notes", nullptr, int(count));
}

// A bar: the top corners rounded by 4, the bottom ones square.
QPainterPath barPath(const QRectF &rect)
{
    // The radius is at most half the shorter side, so a bar only 4 high gets corners of 2 instead
    // of 4.
    const qreal r = std::min<qreal>(4, std::min(rect.width(), rect.height()) / 2);
    QPainterPath rounded = Shapes::roundedRect(rect, r);
    QPainterPath square;
    // The square lower half covers the two rounded bottom corners, which the radius limit keeps
    // inside that half.
    square.addRect(rect.adjusted(0, rect.height() / 2, 0, 0));
    return rounded.united(square);
}

} // namespace

SavedChart::SavedChart(const QList<DayCount> &days, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("savedChart"));
    // Without tracking, Qt reports moves only while a button is pressed, and hovering would do
    // nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(Catalog::tr("Saved in the last 15 days"));
    setDays(days);
}

void SavedChart::setDays(const QList<DayCount> &days)
{
    m_days = days;
    // The children are deleted at once, so the list must be emptied before placeColumns() walks it
    // again.
    qDeleteAll(m_columns);
    m_columns.clear();
    // Either there are no columns at all or one per day in the same order, which lets
    // placeColumns() use one index for both.
    if (total(m_days) > 0)
        for (qsizetype i = 0; i < m_days.size(); ++i) {
            // One element per column for assistive technology; the pointer goes through it.
            auto *column = new QWidget(this);
            column->setObjectName(QStringLiteral("savedColumn"));
            column->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->setAccessibleName(Catalog::fill(Catalog::tr("%@, %n notes", nullptr, int(m_days[i].count)), {dayText(i)}));
            // A child added to a parent that is already visible stays hidden until it is shown.
            column->show();
            m_columns.append(column);
        }
    placeColumns();
    // The size hint differs between the bars and the empty line, so the layout has to ask for it
    // again.
    updateGeometry();
    update();
}

qint64 SavedChart::total(const QList<DayCount> &days)
{
    qint64 sum = 0;
    for (const DayCount &day : days)
        sum += day.count;
    return sum;
}

std::optional<qsizetype> SavedChart::peak(const QList<DayCount> &days)
{
    std::optional<qsizetype> best;
    // Only a strictly greater count replaces the best one, so counts of 2, 5, 5 give index 1.
    for (qsizetype i = 0; i < days.size(); ++i)
        if (!best || days[i].count > days[*best].count)
            best = i;
    return best;
}

double SavedChart::height(const DayCount &day, const QList<DayCount> &days)
{
    const std::optional<qsizetype> top = peak(days);
    // This also rules out a division by a peak of zero.
    if (day.count <= 0 || !top || days[*top].count <= 0)
        return 0;
    // Scales linearly to the peak: with a peak of 20, a count of 5 gives 5 * 76 / 20 = 19. With a
    // peak of 100, a count of 1 would give 0.76 and is raised to 4 so that it can be seen.
    return std::max(double(day.count) * peakHeight / double(days[*top].count), smallestBar);
}

QString SavedChart::label(const std::optional<DayCount> &day)
{
    return day ? DisplayText::monthDay(day->date) : QString();
}

QString SavedChart::dayText(qsizetype index) const
{
    return label(m_days[index]);
}

QString SavedChart::tooltipCount(qsizetype index) const
{
    return notes(m_days[index].count);
}

QString SavedChart::headline() const
{
    return Catalog::tr("Saved in the last 15 days");
}

QString SavedChart::totalText() const
{
    return notes(total(m_days));
}

QString SavedChart::emptyText() const
{
    return total(m_days) > 0 ? QString() : Catalog::tr("Nothing saved yet. New notes will show up here.");
}

QPair<QString, QString> SavedChart::axis() const
{
    if (total(m_days) <= 0)
        return {};
    // The right end reads "Today" whatever date the last entry has, so the days must come oldest
    // first and end with the current one.
    return {label(m_days.value(0)), Catalog::tr("Today")};
}

QString SavedChart::textOver(qsizetype index) const
{
    if (total(m_days) <= 0 || index < 0 || index >= m_days.size())
        return {};
    // While a day is hovered, the other columns have no text, and the peak loses its number too.
    if (m_hovered)
        return *m_hovered == m_days[index].date ? dayText(index) + QLatin1Char(' ') + tooltipCount(index) : QString();
    return peak(m_days) == index ? Catalog::fill(Catalog::tr("%lld"), {QString::number(m_days[index].count)}) : QString();
}

double SavedChart::barsTop() const
{
    // Adds up the rows above the bars: the padding, the headline, a gap of 4, the total and a gap
    // of 16. paintEvent() places the total by the same steps, so both must change together.
    return padding + QFontMetricsF(headlineFont()).height() + 4 + QFontMetricsF(totalFont()).height() + 16;
}

QRectF SavedChart::columnRect(qsizetype index) const
{
    const qsizetype n = m_days.size();
    if (n == 0)
        return {};
    // Shares the inner width among the columns after taking off the gaps: at 480 wide with 15
    // days, (480 - 48 - 84) / 15 = 23.2, and the second column starts at 24 + 29.2 = 53.2.
    const double width = (this->width() - 2.0 * padding - columnGap * double(n - 1)) / double(n);
    // On a very narrow widget the gaps alone exceed the room, and the width is held at zero
    // instead of turning negative.
    return QRectF(padding + double(index) * (width + columnGap), barsTop(), std::max(0.0, width), barsHeight);
}

QRectF SavedChart::barRect(qsizetype index) const
{
    const QRectF column = columnRect(index);
    const double h = height(m_days[index], m_days);
    // Few days make wide columns, but the bar stops at 44 and stays centred: 7 days at 480 wide
    // give columns of about 56.6.
    const double w = std::min(widestBar, column.width());
    // Bars stand on the column's bottom edge. The peak's 76 of the 96 leave 20 above it for its
    // number.
    return QRectF(column.center().x() - w / 2, column.bottom() - h, w, h);
}

QSize SavedChart::sizeHint() const
{
    double h = barsTop();
    // The gap, axis line, gap and label row here mirror the positions in paintEvent(); a change to
    // one needs the other, or the labels get cut off.
    if (total(m_days) > 0)
        h += barsHeight + 6 + 1 + 6 + QFontMetricsF(smallFont()).height();
    else
        h += QFontMetricsF(Theme::font(13)).height();
    return QSize(480, int(std::ceil(h + padding)));
}

void SavedChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), 14, Theme::surface().color());

    const double inner = width() - 2.0 * padding;
    const QFontMetricsF headlineMetrics(headlineFont());
    painter.setFont(headlineFont());
    painter.setPen(Theme::ink2.color());
    painter.drawText(QRectF(padding, padding, inner, headlineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, headline());
    painter.setFont(totalFont());
    painter.setPen(Theme::ink.color());
    const double totalTop = padding + headlineMetrics.height() + 4;
    painter.drawText(QRectF(padding, totalTop, inner, QFontMetricsF(totalFont()).height()), Qt::AlignLeft | Qt::AlignVCenter,
                     totalText());

    if (total(m_days) <= 0) {
        painter.setFont(Theme::font(13));
        painter.setPen(Theme::ink2.color());
        painter.drawText(QRectF(padding, barsTop(), inner, QFontMetricsF(Theme::font(13)).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, emptyText());
        return;
    }

    // The accent is the same in both appearances here.
    const QColor accent = Theme::accent();
    std::optional<qsizetype> hoveredIndex;
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        const bool isHovered = m_hovered && *m_hovered == m_days[i].date;
        // Noted before bars without height are skipped, so a day with no notes still gets its
        // tooltip, just above the baseline.
        if (isHovered)
            hoveredIndex = i;
        const QRectF bar = barRect(i);
        if (bar.height() <= 0)
            continue;
        painter.setOpacity(m_hovered && !isHovered ? dimmed : 1.0);
        painter.fillPath(barPath(bar), accent);
    }
    // Opacity is painter state and would otherwise dim the axis and the tooltip as well.
    painter.setOpacity(1);

    const double axisTop = barsTop() + barsHeight + 6;
    painter.fillRect(QRectF(padding, axisTop, inner, 1), Theme::line.color());
    const QPair<QString, QString> ends = axis();
    const QRectF axisRow(padding, axisTop + 1 + 6, inner, QFontMetricsF(smallFont()).height());
    painter.setFont(smallFont());
    painter.setPen(Theme::ink3.color());
    painter.drawText(axisRow, Qt::AlignLeft | Qt::AlignVCenter, ends.first);
    painter.drawText(axisRow, Qt::AlignRight | Qt::AlignVCenter, ends.second);

    if (!m_hovered) {
        if (const std::optional<qsizetype> top = peak(m_days)) {
            const QRectF bar = barRect(*top);
            const QFont font = smallFont(QFont::Medium);
            const QFontMetricsF metrics(font);
            const QString text = textOver(*top);
            const double w = metrics.horizontalAdvance(text) + 2;
            painter.setFont(font);
            painter.setPen(Theme::ink.color());
            painter.drawText(QRectF(bar.center().x() - w / 2, bar.top() - 3 - metrics.height(), w, metrics.height()),
                             Qt::AlignCenter, text);
        }
        return;
    }
    // The hovered day survives new counts, so it may no longer be among them; then there is no bar
    // to hang a tooltip on.
    if (!hoveredIndex)
        return;

    // The tooltip, at its natural size, 6 above the bar; kept inside the card.
    const qsizetype i = *hoveredIndex;
    const QString day = dayText(i);
    const QString count = tooltipCount(i);
    const QFont dayFont = smallFont();
    const QFont countFont = smallFont(QFont::Medium);
    const double dayWidth = QFontMetricsF(dayFont).horizontalAdvance(day);
    const double countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
    const double w = 8 + dayWidth + 6 + countWidth + 8;
    const QRectF bar = barRect(i);
    double left = bar.center().x() - w / 2;
    // Keeps 4 points free at both sides: a tooltip 100 wide over a bar centred at 35 would start
    // at -15 and moves to 4. The inner max keeps the upper limit from falling below the lower one,
    // for which std::clamp is undefined.
    left = std::clamp(left, 4.0, std::max(4.0, width() - 4.0 - w));
    const QRectF tip(left, bar.top() - 6 - 26, w, 26);
    // Six nested shapes, each with a sixth of the 0.1 opacity, overlap most near the tooltip, so
    // the shadow fades outwards without a blur.
    for (int spread = 6; spread >= 1; --spread) {
        QColor shadow(0, 0, 0);
        shadow.setAlphaF(0.1 / 6.0);
        Shapes::fill(painter, tip.translated(0, 2).adjusted(-spread, -spread, spread, spread), 6 + spread, shadow);
    }
    Shapes::fill(painter, tip, 6, Theme::panel.color());
    Shapes::strokeInside(painter, tip, 6, Theme::line.color(), 1);
    painter.setFont(dayFont);
    painter.setPen(Theme::ink2.color());
    // The extra point keeps rounding of the measured width from clipping the last letter.
    painter.drawText(QRectF(tip.left() + 8, tip.top(), dayWidth + 1, tip.height()), Qt::AlignLeft | Qt::AlignVCenter, day);
    painter.setFont(countFont);
    painter.setPen(Theme::ink.color());
    painter.drawText(QRectF(tip.left() + 8 + dayWidth + 6, tip.top(), countWidth + 1, tip.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     count);
}

void SavedChart::resizeEvent(QResizeEvent *)
{
    placeColumns();
}

void SavedChart::placeColumns()
{
    // toAlignedRect() rounds outwards, so a child covers its whole fractional column.
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        m_columns[i]->setGeometry(columnRect(i).toAlignedRect());
}

void SavedChart::mouseMoveEvent(QMouseEvent *event)
{
    if (total(m_days) <= 0)
        return;
    // The whole column reacts, including the space above a low bar; the gaps between columns
    // belong to no day and end the hover.
    for (qsizetype i = 0; i < m_days.size(); ++i)
        if (columnRect(i).contains(event->position())) {
            setHovered(m_days[i].date);
            return;
        }
    setHovered(std::nullopt);
}

void SavedChart::leaveEvent(QEvent *)
{
    setHovered(std::nullopt);
}

void SavedChart::changeEvent(QEvent *event)
{
    // The columns' accessible names are stored strings, so they are rebuilt in the new language;
    // the painted texts are looked up again at each repaint.
    if (event->type() == QEvent::LanguageChange)
        setDays(m_days);
    QWidget::changeEvent(event);
}

void SavedChart::setHovered(const std::optional<QDateTime> &day)
{
    // Moves within one column arrive in quick succession and must not each cause a repaint.
    if (m_hovered == day)
        return;
    m_hovered = day;
    update();
}

} // namespace zelk
