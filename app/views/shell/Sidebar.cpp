/*
 * Builds the navigation column from the model and turns clicks into route changes. rebuild() makes
 * all rows afresh each time one of the connected signals arrives, so a row holds a plain copy of
 * its facts and never updates itself. A click goes through navigate(), which sets the model's
 * route; routeChanged then leads back to rebuild(), which draws the new highlight. The More popup
 * lives outside the column: m_popup is set exactly while it is open, and rebuild() refills it in
 * place.
 */
#include "views/shell/Sidebar.h"

#include "design/Popups.h"
#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "design/ToolTip.h"
#include "model/AppModel.h"
#include "model/MailModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zelk {

namespace {

// A place of the role other gets the plain folder, the same icon as projects. The switch has no
// default, so a compiler can warn when a new role is left out.
QString placeIcon(Bucket role)
{
    switch (role) {
    case Bucket::inbox: return QStringLiteral("inbox");
    case Bucket::projects: return QStringLiteral("folder");
    case Bucket::areas: return QStringLiteral("areas");
    case Bucket::resources: return QStringLiteral("resources");
    case Bucket::sources: return QStringLiteral("folder-open");
    case Bucket::archive: return QStringLiteral("archive");
    case Bucket::other: break;
    }
    return QStringLiteral("folder");
}

// The system font's digits are of one width already.
QFont badgeFont()
{
    return Theme::font(12);
}

} // namespace

// The text is painted, not held by a child label, so the accessible name is the only way a screen
// reader learns it.
SidebarRow::SidebarRow(const Facts &facts, bool isSelected, QWidget *parent)
    : SurfaceButton(isSelected, 8, parent), m_facts(facts)
{
    setFixedHeight(32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(facts.text);
}

QString SidebarRow::badgeText() const
{
    // A count of 0 or below gives an empty string, which paintEvent takes as no badge and leaves
    // the whole width to the title.
    return m_facts.badge >= 1 ? Catalog::tr("%lld").replace(QLatin1String("%lld"), QString::number(m_facts.badge)) : QString();
}

QSize SidebarRow::sizeHint() const
{
    // The column's width less its two side margins of 12: 240 - 24 = 216.
    return {Sidebar::width - 24, 32};
}

void SidebarRow::paintEvent(QPaintEvent *event)
{
    SurfaceButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelected();
    const QColor iconColor = selected ? Theme::accentText().color() : (m_facts.isContent ? Theme::ink3 : Theme::ink2).color();
    // The row is laid out from both ends and the title gets what is left. At 216 wide the icon is
    // drawn at 14 and the title starts at 12 + 20 + 8 = 40; the right end is 204. A badge 14 wide
    // moves that end to 204 - 14 - 8 = 182, which leaves 142 for the title.
    qreal x = 12;
    Icon::paint(painter, m_facts.icon, QRectF(x + 2, (height() - 16) / 2.0, 16, 16), iconColor);
    x += 20 + 8;
    qreal right = width() - 12;
    const QString badge = badgeText();
    if (!badge.isEmpty()) {
        const QFont font = badgeFont();
        const int w = Button::textWidth(font, badge);
        painter.setFont(font);
        painter.setPen((m_facts.isUrgent ? Theme::accentText() : Theme::ink3).color());
        painter.drawText(QRectF(right - w, 0, w, height()), Qt::AlignRight | Qt::AlignVCenter, badge);
        right -= w + 8;
    }
    const QFont font = Theme::font(m_facts.isContent ? 13 : 14, selected ? QFont::Medium : QFont::Normal);
    painter.setFont(font);
    painter.setPen((selected ? Theme::ink : Theme::ink2).color());
    // Never below zero, so a very narrow row asks for an empty title and not for one of negative
    // width.
    const qreal textWidth = std::max<qreal>(0, right - x);
    const QString shown = Button::fitted(font, m_facts.text, textWidth);
    painter.drawText(QRectF(x, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    // A title cut to its one line shows whole as the tooltip.
    const QString tip = shown == m_facts.text ? QString() : ToolTip::plain(m_facts.text);
    // Only a real difference is set, as setToolTip sends a change event each time and this runs on
    // every paint.
    if (toolTip() != tip)
        setToolTip(tip);
}

MorePopup::MorePopup(QWidget *parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    Popups::prepare(this);
    // The popup destroys itself once closed, which is why the sidebar holds it in a QPointer and
    // makes a new one for each opening.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(220);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);
}

void MorePopup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal corner = Popups::radius(this, 12);
    Shapes::fill(painter, rect(), corner, Theme::panel);
    Shapes::strokeInside(painter, rect(), corner, Theme::line);
}

void MorePopup::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Sent from the hide and not from a button, so the sidebar also hears of it when Qt closes the
    // popup after a click outside.
    Q_EMIT closed();
}

Sidebar::Sidebar(AppModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setFixedWidth(width);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 52, 12, 10);
    layout->setSpacing(8);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is hidden but still at work: the wheel scrolls through it, and rebuild() reads and
    // sets its value.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    m_bottom = new QWidget(this);
    auto *bottom = new QHBoxLayout(m_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(2);
    m_settings = new SurfaceButton(false, 8, m_bottom);
    m_settings->setFixedSize(32, 32);
    m_settings->setToolTip(Catalog::tr("Settings"));
    m_settings->setAccessibleName(Catalog::tr("Settings"));
    auto *gear = new QHBoxLayout(m_settings);
    gear->setContentsMargins(8, 8, 8, 8);
    gear->addWidget(new Icon(QStringLiteral("settings"), 16, Theme::ink2, m_settings));
    connect(m_settings, &Button::clicked, this, [this] { navigate(Route::settings); });
    bottom->addStretch(1);
    bottom->addWidget(m_settings);
    layout->addWidget(m_bottom);

    // The signals in this list must share one type, since the loop variable is deduced from all of
    // them. The mail model's signal belongs to another class and is connected on its own.
    for (auto changed : {&AppModel::snapshotChanged, &AppModel::recentNotesChanged, &AppModel::unsortedChanged,
                         &AppModel::proposalsChanged, &AppModel::routeChanged})
        connect(model, changed, this, &Sidebar::rebuild);
    connect(model->mail(), &MailModel::foldersChanged, this, &Sidebar::rebuild);
    // Comes last because it uses the scroll area, the bottom bar and the settings button made
    // above.
    rebuild();
}

QList<SidebarRow *> Sidebar::rows() const
{
    QList<SidebarRow *> rows;
    if (!m_content)
        return rows;
    for (SidebarRow *row : m_content->findChildren<SidebarRow *>())
        rows.append(row);
    // findChildren goes by the widget tree, section by section, so the order on screen is taken
    // from each row's height within the content.
    std::sort(rows.begin(), rows.end(), [this](SidebarRow *a, SidebarRow *b) {
        return a->mapTo(m_content, QPoint()).y() < b->mapTo(m_content, QPoint()).y();
    });
    return rows;
}

QStringList Sidebar::headings() const
{
    QStringList texts;
    if (m_content)
        for (const Label *label : m_content->findChildren<Label *>())
            texts.append(label->text());
    return texts;
}

QList<Route> Sidebar::moreRoutes() const
{
    // The same screens as fillPopup() offers, though in another order. A screen added to only one
    // of the two would either leave More without its highlight or light it for a row the popup
    // lacks. The archive counts only if the vault has such a place.
    QList<Route> routes{Route::home, Route::map, Route::review, Route::health, Route::marketplace, Route::guides, Route::ai, Route::sync};
    if (const auto archive = m_model->snapshot().organization.place(Bucket::archive))
        routes.append(m_model->route(*archive));
    return routes;
}

void Sidebar::navigate(const Route &route)
{
    // The popup is closed before the route changes, so the rebuild that follows finds none open
    // and does not refill one that is going away.
    setShowsMore(false);
    m_model->setSearchText(QString());
    m_model->setRoute(route);
}

SidebarRow *Sidebar::addRow(QVBoxLayout *layout, const SidebarRow::Facts &facts, std::optional<bool> highlight)
{
    // Without an explicit highlight the row is lit when the model's sidebar route equals its own.
    const bool selected = highlight ? *highlight : m_model->sidebarRoute() == facts.route;
    auto *row = new SidebarRow(facts, selected, layout->parentWidget());
    // Rows are made anew on every change of route, under a pointer that may rest where a
    // popup row or the onboarding's button was: only moving there lights one.
    row->tracker()->waitForPointerToMove();
    connect(row, &Button::clicked, this, [this, route = facts.route] { navigate(route); });
    layout->addWidget(row);
    return row;
}

void Sidebar::rebuild()
{
    // Read before the old content is taken out, as the bar's range depends on it. The bar itself
    // limits the value to its new range when it is set again at the end.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // A row may be the one whose click got us here: the old ones go once it has returned.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    const QList<Organization::Place> &places = m_model->snapshot().organization.places;
    auto placeRow = [this](QVBoxLayout *layout, const Organization::Place &place) {
        // Only an Inbox place carries a badge, the number of all unsorted notes. With two such
        // places both rows show the same number.
        const int badge = place.role == Bucket::inbox ? int(m_model->unsorted().size()) : 0;
        addRow(layout, {m_model->title(place), placeIcon(place.role), m_model->route(place), badge, false, false});
    };
    // Makes one section and returns its inner layout for the rows. An empty heading gives a
    // section without a label, as for the feature rows at the top.
    auto block = [this, column](const QString &heading) {
        auto *box = new QWidget(m_content);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        if (!heading.isEmpty()) {
            auto *label = new Label(heading, Theme::font(12), Theme::ink3, box);
            label->setContentsMargins(12, 0, 12, 6);
            layout->addWidget(label);
        }
        column->addWidget(box);
        return layout;
    };

    QVBoxLayout *features = block({});
    addRow(features, {Catalog::tr("Today"), QStringLiteral("sun"), Route::today});
    for (const Organization::Place &place : places)
        if (place.role == Bucket::inbox)
            placeRow(features, place);
    addRow(features, {Catalog::tr("Notes"), QStringLiteral("notes"), Route::allNotes});
    addRow(features, {Catalog::tr("Planner"), QStringLiteral("tasks"), Route::tasks});
    addRow(features, {Catalog::tr("Diagrams"), QStringLiteral("diagrams"), Route::diagrams});
    addRow(features, {Catalog::tr("Meetings"), QStringLiteral("review"), Route::meetings});
    addRow(features, {Catalog::tr("Mail"), QStringLiteral("mail"), Route::mail, m_model->mail()->unreadCount()});
    addRow(features, {Catalog::tr("Chat"), QStringLiteral("chat"), Route::chat});
    // This row exists only while there are proposals, and is the one whose badge is drawn in the
    // accent colour.
    if (!m_model->proposals().isEmpty())
        addRow(features, {Catalog::tr("Proposals"), QStringLiteral("pen"), Route::proposals, int(m_model->proposals().size()), true});

    QVBoxLayout *folders = block(Catalog::tr("Folders"));
    // The Inbox places already stand among the features and the archive is in the More popup, so
    // both are left out here.
    for (const Organization::Place &place : places)
        if (place.role != Bucket::inbox && place.role != Bucket::archive)
            placeRow(folders, place);

    if (!m_model->recentNotes().isEmpty()) {
        QVBoxLayout *recent = block(Catalog::tr("Recent"));
        for (const Note &note : m_model->recentNotes()) {
            const Route route = Route::noteWith(note.id);
            // A note is lit by the exact route and not by the sidebar route, so only the note now
            // open is marked.
            addRow(recent, {note.title, QStringLiteral("file"), route, 0, false, true}, m_model->route() == route);
        }
    }
    column->addStretch(1);
    m_scroll->setWidget(m_content);
    // Needed a second time, because QScrollArea::setWidget turns the background filling on.
    m_content->setAutoFillBackground(false);
    m_scroll->verticalScrollBar()->setValue(scrolled);

    m_settings->setSelected(m_model->sidebarRoute() == Route(Route::settings));
    // The More button is rebuilt too, as its highlight follows the route.
    const bool wasShowing = showsMore();
    if (m_more) {
        m_more->hide();
        m_more->deleteLater();
    }
    m_more = new SidebarRow({Catalog::tr("More"), QStringLiteral("more"), Route::home},
                            moreRoutes().contains(m_model->sidebarRoute()), m_bottom);
    connect(m_more, &Button::clicked, this, [this] { setShowsMore(!showsMore()); });
    // Put at index 0, before the stretch and the settings button, which stay in the layout from
    // one rebuild to the next.
    static_cast<QHBoxLayout *>(m_bottom->layout())->insertWidget(0, m_more, 1);
    if (wasShowing && m_popup) {
        // Keep the open popup's rows current.
        QLayoutItem *item;
        // takeAt hands over the layout item, so it is deleted here, while its widget is deleted
        // later in case its click is still running. Taking the parent away at once keeps old rows
        // out of MorePopup::rows(). The spacings have no widget, only an item.
        while ((item = m_popup->layout()->takeAt(0))) {
            if (QWidget *widget = item->widget()) {
                widget->hide();
                widget->setParent(nullptr);
                widget->deleteLater();
            }
            delete item;
        }
        fillPopup(m_popup);
    }
}

void Sidebar::fillPopup(MorePopup *popup)
{
    auto *layout = static_cast<QVBoxLayout *>(popup->layout());
    auto more = [&](const QString &text, const QString &icon, const Route &route) {
        auto *row = new SidebarRow({text, icon, route}, m_model->sidebarRoute() == route, popup);
        connect(row, &Button::clicked, this, [this, route] { navigate(route); });
        layout->addWidget(row);
    };
    more(Catalog::tr("Overview"), QStringLiteral("home"), Route::home);
    more(Catalog::tr("Map"), QStringLiteral("map"), Route::map);
    more(Catalog::tr("Weekly Review"), QStringLiteral("check"), Route::review);
    more(Catalog::tr("Context health"), QStringLiteral("search"), Route::health);
    more(Catalog::tr("Marketplace"), QStringLiteral("store-add"), Route::marketplace);
    if (const auto archive = m_model->snapshot().organization.place(Bucket::archive))
        more(m_model->title(*archive), QStringLiteral("archive"), m_model->route(*archive));
    layout->addSpacing(4);
    auto *divider = new QWidget(popup);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, Theme::line.color());
    divider->setPalette(palette);
    layout->addWidget(divider);
    layout->addSpacing(4);
    more(Catalog::tr("Guides"), QStringLiteral("guides"), Route::guides);
    more(Catalog::tr("AI & MCP"), QStringLiteral("ai"), Route::ai);
    more(Catalog::tr("Sync"), QStringLiteral("sync"), Route::sync);
}

void Sidebar::setShowsMore(bool shows)
{
    if (shows == showsMore())
        return;
    if (!shows) {
        // m_popup is emptied before the close, so showsMore() is already false while the popup
        // hides and sends its signal.
        MorePopup *popup = m_popup;
        m_popup = nullptr;
        popup->close();
        return;
    }
    auto *popup = new MorePopup(this);
    fillPopup(popup);
    // The size must be settled before the move below, which uses the popup's height: one 300 high
    // starts 306 above the button's top.
    popup->adjustSize();
    m_popup = popup;
    // The comparison keeps a late signal from an earlier popup from clearing a newer one.
    connect(popup, &MorePopup::closed, this, [this, popup] {
        if (m_popup == popup)
            m_popup = nullptr;
    });
    // Above the button, its left edge on the button's.
    const QPoint corner = m_more->mapToGlobal(QPoint(0, -popup->height() - 6));
    popup->move(corner);
    popup->show();
}

} // namespace zelk
