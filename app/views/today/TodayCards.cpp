/*
 * Builds the frame, title row, empty line and expand toggle that cards are assembled from. The
 * title row and the toggle paint their own text instead of holding labels, so the widths used for
 * size hints and margins come from the same fonts and gaps as the painting, and have to change
 * together with it. Content is rebuilt by emptying a card's layout and filling it again.
 */
#include "views/today/TodayCards.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "model/AppModel.h"

#include <QPainter>

namespace zelk {

namespace {

constexpr int headerGap = 8;
constexpr int chevron = 12;

QFont titleFont() { return Theme::font(14, QFont::DemiBold); }
QFont countFont() { return Theme::font(12); }

} // namespace

TodayCard::TodayCard(QWidget *parent) : Card(Theme::panel, 14, parent), m_content(new QVBoxLayout(this))
{
    setOutlined(true);
    m_content->setContentsMargins(20, 20, 20, 20);
    m_content->setSpacing(8);
    m_content->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TodayCard::clearContent() { clearLayout(m_content); }

// Takes items from the front until none is left, so nested layouts are emptied depth first.
// Deleting an item doesn't delete the widget it holds, which is why widgets are discarded
// separately; a nested layout is its own item and goes with the delete.
void TodayCard::clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            discard(widget);
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

CardHeader::CardHeader(const QString &title, std::optional<int> count, QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_title(title), m_trailing(trailing)
{
    // No count, zero and negative numbers all leave the text empty, which also drops its gap from
    // the width.
    if (count && *count >= 1)
        m_count = QString::number(*count);
    auto *row = new QHBoxLayout(this);
    // The left margin reserves the painted title and count, keeping the trailing widget off them.
    // The count text must be set before this, since textWidth() reads it.
    row->setContentsMargins(textWidth() + headerGap, 0, 0, 2);
    row->setSpacing(0);
    row->addStretch(1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int CardHeader::textWidth() const
{
    int width = Button::textWidth(titleFont(), m_title);
    if (!m_count.isEmpty())
        width += headerGap + Button::textWidth(countFont(), m_count);
    return width;
}

QSize CardHeader::sizeHint() const
{
    const QSize trailing = m_trailing ? m_trailing->sizeHint() : QSize();
    return {textWidth() + headerGap + trailing.width(), std::max(QFontMetrics(titleFont()).height(), trailing.height()) + 2};
}

QSize CardHeader::minimumSizeHint() const { return sizeHint(); }

void CardHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Stops 2 above the bottom, like the row's bottom margin, so text and trailing widget share
    // one centre line.
    const QRectF line(0, 0, width(), height() - 2);
    painter.setFont(titleFont());
    painter.setPen(Theme::ink.color());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, m_title);
    if (!m_count.isEmpty()) {
        painter.setFont(countFont());
        painter.setPen(Theme::ink3.color());
        painter.drawText(line.adjusted(Button::textWidth(titleFont(), m_title) + headerGap, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, m_count);
    }
}

QuietButton *headerLink(AppModel *model, const QString &text, const Route &route, QWidget *parent)
{
    auto *link = new QuietButton(text, 12, Theme::ink2, parent);
    // The model is the connection's context, so the link does nothing once the model is gone; the
    // route is captured by value.
    QObject::connect(link, &QAbstractButton::clicked, model, [model, route] { model->setRoute(route); });
    return link;
}

Empty::Empty(const QString &text, QWidget *parent) : Label(text, Theme::font(13), Theme::ink3, parent)
{
    setContentsMargins(0, 4, 0, 4);
}

MoreButton::MoreButton(int hidden, bool isOpen, QWidget *parent) : Button({}, parent), m_hidden(hidden)
{
    setCheckable(true);
    setChecked(isOpen);
    setFont(Theme::font(12, QFont::Medium));
    setTextColor(Theme::ink2);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The two labels differ in width, so a toggle needs a new size hint as well as a repaint.
    // Connected after setChecked, so the initial state doesn't trigger it.
    connect(this, &QAbstractButton::toggled, this, [this] {
        updateGeometry();
        update();
    });
}

QString MoreButton::label() const
{
    return isOpen() ? Catalog::tr("Show less") : Catalog::tr("Show %1 more").arg(m_hidden);
}

QSize MoreButton::sizeHint() const
{
    return {textWidth(font(), label()) + 4 + chevron, 2 + std::max(QFontMetrics(font()).height(), chevron)};
}

void MoreButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawnOpacity());
    const QColor color = textColor().color();
    const QRectF line(0, 2, width(), height() - 2);
    const int text = textWidth(font(), label());
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(QRectF(0, line.top(), text, line.height()), Qt::AlignLeft | Qt::AlignVCenter, label());
    const QRectF icon(text + 4, line.center().y() - chevron / 2.0, chevron, chevron);
    painter.save();
    if (isOpen()) {
        // Turns the down chevron half a circle about its own centre, so it points up within the
        // same box.
        painter.translate(icon.center());
        painter.rotate(180);
        painter.translate(-icon.center());
    }
    Icon::paint(painter, QStringLiteral("chevron-down"), icon, color);
    painter.restore();
}

} // namespace zelk
