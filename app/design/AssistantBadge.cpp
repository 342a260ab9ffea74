/*
 * Turns an assistant's status into a short translated text and lets that text decide the rest: its
 * width gives the fixed size, and an empty text hides the widget. fit() applies both at
 * construction and after each change of status. Measuring and painting both go through text() and
 * badgeFont(), which keeps the capsule as wide as its words need.
 */
#include "design/AssistantBadge.h"

#include "design/Catalog.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"
#include "design/Theme.h"

#include <QPainter>

namespace zelk {

namespace {

constexpr int padding = 6;
constexpr int badgeHeight = 18;

QFont badgeFont()
{
    return Theme::font(11, QFont::Medium);
}

} // namespace

AssistantBadge::AssistantBadge(AssistantStatus status, QWidget *parent) : QWidget(parent), m_status(status)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fit();
}

QString AssistantBadge::text(AssistantStatus status)
{
    switch (status) {
    case AssistantStatus::notInstalled: return Catalog::tr("Not installed");
    case AssistantStatus::notSignedIn: return Catalog::tr("Not signed in");
    case AssistantStatus::turnedOff: return Catalog::tr("Turned off");
    case AssistantStatus::unknown:
    case AssistantStatus::ready: break;
    }
    return {};
}

QString AssistantBadge::text() const
{
    return text(m_status);
}

void AssistantBadge::setStatus(AssistantStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    fit();
    update();
}

void AssistantBadge::fit()
{
    setFixedSize(sizeHint());
    // Without a parent, show() would open the badge as a window of its own, so only a child is
    // brought back once its status has something to say again.
    if (text().isEmpty())
        hide();
    else if (isHidden() && parentWidget())
        show();
}

QSize AssistantBadge::sizeHint() const
{
    const QString shown = text();
    if (shown.isEmpty())
        return {0, 0};
    // A text 60 wide gives 6 + 60 + 6 = 72, by 18 high.
    return {Button::textWidth(badgeFont(), shown) + 2 * padding, badgeHeight};
}

void AssistantBadge::paintEvent(QPaintEvent *)
{
    const QString shown = text();
    if (shown.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    Shapes::fill(painter, area, area.height() / 2, Theme::surface().color());
    Shapes::strokeInside(painter, area, area.height() / 2, Theme::line.color());
    painter.setFont(badgeFont());
    painter.setPen(Theme::ink2.color());
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

} // namespace zelk
