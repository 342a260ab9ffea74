/*
 * Draws the small pieces that pages are built from, mostly by overriding paintEvent and asking a
 * theme colour for its QColor while painting. Setters such as Label::setColor store the value and
 * call update(), leaving the drawing to the next paint. TagChip and StatusDot keep their drawing
 * in static functions that their own paintEvent calls, so a view that paints its items itself gets
 * the same look without creating widgets. Composite pieces such as PageTitle and rowButton
 * assemble children through layouts, and Qt's parent ownership deletes them.
 */
#include "design/PageElements.h"

#include "design/Appearance.h"
#include "design/Catalog.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"
#include "design/TagColors.h"

#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace zelk {

// --- Label ---

Label::Label(const QString &text, const QFont &font, const ZColor &color, QWidget *parent)
    : QLabel(text, parent), m_color(color)
{
    setFont(font);
    // Text containing markup is shown as typed; QLabel's default would detect it and render rich
    // text.
    setTextFormat(Qt::PlainText);
    // Inside a button the inherited role would be the button's text colour.
    setForegroundRole(QPalette::WindowText);
}

void Label::setColor(const ZColor &color)
{
    m_color = color;
    update();
}

void Label::paintEvent(QPaintEvent *event)
{
    // Resolved now, so a change of appearance shows on the next paint.
    const QColor color = m_color.color();
    // setPalette can itself schedule a repaint, so it is called only when the colour differs and
    // painting settles after one change.
    if (palette().color(QPalette::WindowText) != color) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, color);
        setPalette(palette);
    }
    QLabel::paintEvent(event);
}

// --- PageTitle ---

PageTitle::PageTitle(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new Label(title, Theme::font(30, QFont::DemiBold), Theme::ink, this));
    // Without a subtitle no label is added, so the title is not followed by an empty line and its
    // spacing.
    if (!subtitle.isEmpty())
        layout->addWidget(new Label(subtitle, Theme::font(13), Theme::ink2, this));
}

// --- SectionLabel ---

SectionLabel::SectionLabel(const QString &text, QWidget *parent)
    : Label(text, Theme::font(13, QFont::DemiBold), Theme::ink, parent)
{
    // The margin is part of the label's own size hint, so the gap holds in a layout that has no
    // spacing.
    setContentsMargins(0, 0, 0, 10);
}

// --- DividerLine ---

DividerLine::DividerLine(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
{
    // Only the thickness is fixed; the length comes from the layout around it.
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

void DividerLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::line.color());
}

// --- Row ---

Button *rowButton(int height, QHBoxLayout *&content, QWidget *parent)
{
    auto *button = new Button(QString(), parent);
    auto *layout = new QVBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new Row(height, button);
    layout->addWidget(row);
    // The layout stays owned by the row; the caller only adds to it.
    content = row->content();
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

// `m_content` starts without a parent and is owned once setLayout hands it to the inner widget.
// The 1-point top margin adds to the height: Row(44) is at least 45 tall.
Row::Row(int height, QWidget *parent) : QWidget(parent), m_content(new QHBoxLayout)
{
    auto *layout = new QVBoxLayout(this);
    // The divider is painted in the top point; the content sits below it.
    layout->setContentsMargins(0, 1, 0, 0);
    layout->setSpacing(0);
    auto *content = new QWidget(this);
    content->setMinimumHeight(height);
    content->setLayout(m_content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(12);
    m_content->setAlignment(Qt::AlignVCenter);
    layout->addWidget(content);
}

void Row::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), Theme::line.color());
}

// --- Card ---

Card::Card(const ZColor &fill, qreal radius, QWidget *parent) : QWidget(parent), m_fill(fill), m_radius(radius)
{
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), m_radius, m_fill.color());
    if (m_outlined)
        Shapes::strokeInside(painter, rect(), m_radius, Theme::line.color());
}

void Card::setOutlined(bool outlined)
{
    m_outlined = outlined;
    update();
}

// --- StatusDot ---

StatusDot::StatusDot(const ZColor &color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setFixedSize(7, 7);
}

void StatusDot::setColor(const ZColor &color)
{
    m_color = color;
    update();
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), m_color.color());
}

void StatusDot::paint(QPainter &painter, const QPointF &topLeft, const QColor &color)
{
    // The painter may belong to a view that goes on drawing, so its pen, brush and render hints
    // are put back afterwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(topLeft, QSizeF(7, 7)));
    painter.restore();
}

// --- TagChip ---

namespace {

constexpr int chipPadding = 8;
constexpr int chipHeight = 22;

// Every channel raised by `amount` (of 1), as a brightness adjustment does.
QColor brightened(const QColor &color, qreal amount)
{
    // Clamped at the top only, so `amount` is taken to be non-negative. With 0.3, a channel of 0.5
    // becomes 0.8 and one of 0.9 stops at 1.0. Alpha is passed on as it is.
    auto up = [amount](float channel) { return std::min(1.0f, channel + float(amount)); };
    return QColor::fromRgbF(up(color.redF()), up(color.greenF()), up(color.blueF()), color.alphaF());
}

} // namespace

TagChip::TagChip(const QString &name, bool soft, QWidget *parent) : QWidget(parent), m_name(name), m_soft(soft)
{
    setFont(fontOf(soft));
    setFixedHeight(chipHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString TagChip::label(const QString &name)
{
    return Catalog::tr("#%1").arg(name);
}

QFont TagChip::fontOf(bool soft) { return Theme::font(12, soft ? QFont::Medium : QFont::Normal); }

QColor TagChip::textColorOf(const QString &name, bool soft)
{
    // A custom colour wins over `soft`, which matters only for tags without one.
    if (const auto custom = TagColors::custom(name))
        return Appearance::isDark() ? brightened(*custom, 0.3) : *custom;
    return soft ? Theme::accentText().color() : Theme::ink2.color();
}

QColor TagChip::backgroundColorOf(const QString &name, bool soft)
{
    if (auto custom = TagColors::custom(name)) {
        custom->setAlphaF(0.14f);
        return *custom;
    }
    return soft ? Theme::accentSoft().color() : Theme::surface().color();
}

QSize TagChip::sizeOf(const QString &name, bool soft)
{
    // Measured with the font and label that paint() uses, so the text fits between the paddings: a
    // text 30 wide gives a chip of 46 by 22.
    return {Button::textWidth(fontOf(soft), label(name)) + 2 * chipPadding, chipHeight};
}

void TagChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_name, m_soft);
}

void TagChip::paint(QPainter &painter, const QRectF &area, const QString &name, bool soft)
{
    // Half the height as radius rounds the ends fully: 11 for a chip 22 high.
    Shapes::fill(painter, area, area.height() / 2, backgroundColorOf(name, soft));
    if (!soft)
        Shapes::strokeInside(painter, area, area.height() / 2, Theme::line.color());
    painter.save();
    painter.setFont(fontOf(soft));
    painter.setPen(textColorOf(name, soft));
    painter.drawText(area.adjusted(chipPadding, 0, -chipPadding, 0), Qt::AlignCenter | Qt::TextSingleLine, label(name));
    painter.restore();
}

// --- DotMeter ---

namespace {

constexpr int dotSize = 5;
constexpr int dotSpacing = 5;

} // namespace

DotMeter::DotMeter(int value, int total, int dots, const ZColor &offColor, QWidget *parent)
    : QWidget(parent), m_value(value), m_total(total), m_dots(std::max(dots, 0)), m_offColor(offColor)
{
    // Needs `m_dots` already set. A virtual call in a constructor runs this class's own sizeHint,
    // not that of a derived class.
    setFixedSize(sizeHint());
    setAccessibleName(Catalog::tr("%1 of %2").arg(value).arg(total));
}

// The result is not limited to `dots`: 12 of 10 over 5 dots gives 6. paintEvent only compares it
// with its loop index, so there 6 fills the five dots and a negative count fills none. Other
// callers must allow for both.
int DotMeter::filledCount(int value, int total, int dots)
{
    if (total <= 0)
        return 0;
    // std::round takes halves away from zero: 2.5 fills 3.
    return int(std::round(double(dots) * double(value) / double(total)));
}

QSize DotMeter::sizeHint() const
{
    // Five dots take 5 * 5 + 4 * 5 = 45. Zero dots are handled apart, since the formula would give
    // a width of -5.
    return {m_dots > 0 ? m_dots * dotSize + (m_dots - 1) * dotSpacing : 0, dotSize};
}

void DotMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int filled = this->filled();
    const QColor on = Theme::accent();
    const QColor off = m_offColor.color();
    for (int i = 0; i < m_dots; ++i) {
        painter.setBrush(i < filled ? on : off);
        // Dots start 10 apart, the third at x = 20.
        painter.drawEllipse(QRectF(i * (dotSize + dotSpacing), (height() - dotSize) / 2.0, dotSize, dotSize));
    }
}

void discard(QWidget *widget)
{
    if (!widget)
        return;
    // Hidden first, so a layout gives up its space at once although the deletion comes later.
    widget->hide();
    widget->deleteLater();
}

// --- PaneCard ---

PaneCard::PaneCard(bool bordered, QWidget *parent) : QWidget(parent), m_bordered(bordered) {}

void PaneCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), 12, Theme::panel.color());
    // Stroked after the fill, which would otherwise cover the hairline.
    if (m_bordered)
        Shapes::strokeInside(painter, rect(), 12, Theme::line.color());
}

} // namespace zelk
