/*
 * Gives the application's menus their own look and decides whether popups may have rounded
 * corners. Corners need a translucent window, which needs a compositor, so prepare() stores that
 * answer as a widget attribute and radius() later reads it back while painting. install() puts a
 * proxy style over the application's style; it prepares each menu as Qt polishes it, then sizes
 * and paints its panel and rows. Whatever is not part of a menu goes on to the underlying style. A
 * pinned answer replaces the platform check for popups prepared after it.
 */
#include "design/Popups.h"

#include "design/Controls.h"
#include "design/Shapes.h"
#include "design/Theme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace zelk::Popups {

namespace {

// Empty means that the platform is asked. A static inside a function exists from its first use,
// whatever the order of start-up.
std::optional<bool> &pinned()
{
    static std::optional<bool> answer;
    return answer;
}

// A compositing manager owns "_NET_WM_CM_S<n>" of the screen it composites.
bool x11Composited()
{
    // Null without an application or on a platform other than X11, which then counts as not
    // composited.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen) {
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        // Each request waits for the server's answer, and the caller has to free the reply. A
        // failed request returns null, and that screen is skipped.
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        if (!atom)
            continue;
        xcb_get_selection_owner_reply_t *owner
            = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        // Read before the reply is freed below. A missing owner reply counts as no compositor.
        const bool owned = owner && owner->owner != XCB_NONE;
        free(owner);
        free(atom);
        // One composited screen is enough for a yes.
        if (owned)
            return true;
    }
    return false;
}

// Room between a row's edge and its contents, the mark column and the gap after it.
constexpr int rowInset = 10;
constexpr int markWidth = 16;
constexpr int markGap = 6;
constexpr int arrowWidth = 12;
constexpr int separatorHeight = 9;

// sizeFromContents() and drawItem() are a pair: the widths one reserves are those the other uses
// up from the row's edges. Change a width in both, or labels are cut short or leave gaps.
class MenuStyle : public QProxyStyle
{
public:
    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        if (auto *menu = qobject_cast<QMenu *>(widget)) {
            // Polishing comes before a menu is first shown, so the translucency is settled before
            // its window appears. The answer is not asked again for a menu that stays polished.
            prepare(menu);
            menu->setFont(Theme::font(13));
        }
    }
    using QProxyStyle::polish;

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        // The hairline is drawn with the panel, inside the padding.
        case PM_MenuPanelWidth:
        case PM_MenuDesktopFrameWidth:
            return 0;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
            return menuPadding;
        // A submenu opens against its menu's edge, two points over it.
        case PM_SubMenuOverlap:
            return 2 * menuPadding - 2;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (type != CT_MenuItem || !item)
            return QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return {contents.width(), separatorHeight};
        // A label 80 wide in a menu with check marks and a shortcut column of 40 takes 10 + 80 +
        // 10, then 22 for the mark and 64 for the shortcut: 186 in all.
        int width = rowInset + contents.width() + rowInset;
        if (item->menuHasCheckableItems || item->maxIconWidth > 0)
            width += markWidth + markGap;
        if (item->reservedShortcutWidth > 0)
            width += 24 + item->reservedShortcutWidth;
        if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
            width += markGap + arrowWidth;
        return {width, std::max(menuRowHeight, contents.height() + 6)};
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // The panel below already draws the hairline; a frame here would double it.
        if (element == PE_FrameMenu)
            return;
        if (element != PE_PanelMenu || !qobject_cast<const QMenu *>(widget)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The radius is 0 in an opaque window, where rounded corners would leave the area outside
        // them unpainted.
        const qreal corner = radius(widget, menuRadius);
        const QRectF area = option->rect;
        Shapes::fill(*painter, area, corner, Theme::panel.color());
        Shapes::strokeInside(*painter, area, corner, Theme::line.color());
        painter->restore();
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // The panel has already filled this area, so the base style must not paint over it.
        if (element == CE_MenuEmptyArea && qobject_cast<const QMenu *>(widget))
            return;
        if (element != CE_MenuItem || !item || !qobject_cast<const QMenu *>(widget)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        drawItem(*item, *painter, widget);
    }

private:
    void drawItem(const QStyleOptionMenuItem &item, QPainter &painter, const QWidget *widget) const
    {
        const QRect row = item.rect;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        if (item.menuItemType == QStyleOptionMenuItem::Separator) {
            // The line stops 5 short of either edge: in a row 200 wide it is 190 long.
            Shapes::fillRect(painter, QRectF(row.left() + rowInset / 2.0, row.center().y(), row.width() - rowInset, 1),
                             Theme::line.color());
            painter.restore();
            return;
        }
        const bool enabled = item.state & State_Enabled;
        // A disabled row is never highlighted, even when the keyboard or the pointer selects it.
        const bool active = enabled && (item.state & State_Selected);
        if (active)
            Shapes::fill(painter, row, 5, Theme::accent());
        const QColor text = active ? QColor(Qt::white) : (enabled ? Theme::ink : Theme::ink3).color();
        const QColor quiet = active ? QColor(Qt::white) : Theme::ink3.color();

        int x = row.left() + rowInset;
        // QRect::right() is one less than the true edge, hence the 1: a row from 0 with a width of
        // 200 ends its contents at 190.
        int right = row.right() + 1 - rowInset;
        // The column is kept for the whole menu once any item needs it, so labels line up in rows
        // without a mark too.
        if (item.menuHasCheckableItems || item.maxIconWidth > 0) {
            const QRect mark(x, row.top(), markWidth, row.height());
            // A check mark takes the place of the item's icon. It is 14 x 14: the 16 wide column
            // loses 1 on either side, and a row 28 high loses 7 above and below.
            if (item.checked)
                Icon::paint(painter, QStringLiteral("check"), QRectF(mark).adjusted(1, (mark.height() - 14) / 2.0, -1,
                                                                                     -(mark.height() - 14) / 2.0),
                            text);
            else if (!item.icon.isNull())
                item.icon.paint(&painter, mark, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
            x += markWidth + markGap;
        }
        if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
            Icon::paint(painter, QStringLiteral("chevron-right"),
                        QRectF(right - arrowWidth, row.top() + (row.height() - arrowWidth) / 2.0, arrowWidth, arrowWidth),
                        quiet);
            right -= arrowWidth + markGap;
        }
        // Qt passes the label and its shortcut as one string with a tab between them.
        const qsizetype tab = item.text.indexOf(u'\t');
        const QString label = tab < 0 ? item.text : item.text.left(tab);
        const int mnemonic = proxy()->styleHint(SH_UnderlineShortcut, &item, widget) ? Qt::TextShowMnemonic
                                                                                    : Qt::TextHideMnemonic;
        painter.setFont(item.font);
        if (tab >= 0) {
            painter.setPen(quiet);
            painter.drawText(QRect(x, row.top(), right - x, row.height()), Qt::AlignRight | Qt::AlignVCenter | mnemonic,
                             item.text.mid(tab + 1));
            // Takes off the menu's shared shortcut width, not this row's own, so long labels are
            // cut at the same place in each row that has a shortcut.
            right -= item.reservedShortcutWidth + 24;
        }
        painter.setPen(text);
        const QFontMetrics metrics(item.font);
        // In a row 200 wide with a mark column and a shortcut column of 40, the label runs from 32
        // to 126, so it gets 94. The lower limit of 0 keeps a very narrow row from asking for a
        // negative width.
        painter.drawText(QRect(x, row.top(), std::max(0, right - x), row.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | mnemonic,
                         metrics.elidedText(label, Qt::ElideRight, std::max(0, right - x), mnemonic));
        painter.restore();
    }
};

} // namespace

// The pinned answer comes first, then Wayland, where the compositor is part of the display server;
// anything else is decided by the X11 check.
bool composited()
{
    if (pinned())
        return *pinned();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    return x11Composited();
}

// Passing no value goes back to asking the platform. Popups already prepared keep their attribute.
void pinComposited(std::optional<bool> answer) { pinned() = answer; }

// Call this before the popup is first shown, because on X11 a window gets its alpha channel when
// it is created.
void prepare(QWidget *popup) { popup->setAttribute(Qt::WA_TranslucentBackground, composited()); }

// Reads what the window was given, not what composited() says now, so the shape matches the window
// even if the compositor has come or gone since. A null popup gets square corners.
qreal radius(const QWidget *popup, qreal radius)
{
    return popup && popup->window()->testAttribute(Qt::WA_TranslucentBackground) ? radius : 0;
}

void install()
{
    static bool installed = false;
    // A call made before the QApplication exists does nothing and is not remembered, so a later
    // one still works. Repeated calls keep the first style.
    if (installed || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    installed = true;
    // QApplication takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new MenuStyle);
}

} // namespace zelk::Popups
