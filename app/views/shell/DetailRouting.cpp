/*
 * Chooses and keeps the widget shown for the model's current route. The view turns each route
 * change into an identity string: the same string keeps the screen and hands it the route, a
 * different one replaces the screen. Makers, identities and retargeting come from a shared
 * registry, which answers with a plain title for a case nobody has registered.
 */
#include "views/shell/DetailRouting.h"

#include "design/PageElements.h"
#include "design/Theme.h"
#include "model/AppModel.h"

#include <QVBoxLayout>

namespace zelk {

DetailRegistry &DetailRegistry::shared()
{
    // Built at the first call, so registration works however early it happens.
    static DetailRegistry registry;
    return registry;
}

void DetailRegistry::add(Route::Kind kind, DetailEntry entry)
{
    m_entries.insert(kind, std::move(entry));
}

// Returns a copy, so changing the result does not alter the registry.
DetailEntry DetailRegistry::entry(Route::Kind kind) const
{
    if (const auto found = m_entries.find(kind); found != m_entries.end())
        return *found;
    DetailEntry place;
    place.make = [](AppModel *model, const Route &) { return new ScreenPlace(model->title()); };
    // The editors' identities hold for their places too, so nothing changes when they arrive.
    if (kind == Route::note || kind == Route::diagram)
        place.identity = [](const Route &route) { return route.payload; };
    place.retarget = [](QWidget *screen, AppModel *model, const Route &) {
        if (auto *shown = qobject_cast<ScreenPlace *>(screen))
            shown->setTitle(model->title());
    };
    return place;
}

QString DetailRegistry::identity(const Route &route) const
{
    // The case number comes first, so equal payloads of two cases never match. If a case had
    // number 4, a payload "a.md" would give "4:a.md", and without an identity function just "4".
    const DetailEntry found = entry(route.kind);
    QString id = QString::number(int(route.kind));
    if (found.identity)
        id += QLatin1Char(':') + found.identity(route);
    return id;
}

ScreenPlace::ScreenPlace(const QString &title, const QString &line, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 28, 40, 28);
    layout->setSpacing(8);
    layout->addStretch(1);
    m_title = new Label(title, Theme::font(22, QFont::DemiBold), Theme::ink2, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    if (!line.isEmpty()) {
        auto *text = new Label(line, Theme::font(13), Theme::ink3, this);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    layout->addStretch(1);
}

void ScreenPlace::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString ScreenPlace::title() const
{
    return m_title->text();
}

DetailView::DetailView(AppModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(model, &AppModel::routeChanged, this, &DetailView::follow);
    follow();
}

// Called once by the constructor for the route already set, then on every route change.
void DetailView::follow()
{
    const Route route = m_model->route();
    const DetailRegistry &registry = DetailRegistry::shared();
    const QString identity = registry.identity(route);
    const DetailEntry entry = registry.entry(route.kind);
    // The pointer is a QPointer: if the screen was deleted elsewhere it reads null, and a new one
    // is made even for an unchanged identity.
    if (m_screen && identity == m_identity) {
        if (entry.retarget)
            entry.retarget(m_screen, m_model, route);
        return;
    }
    // The old screen may be what asked for the route: it goes once its call has returned.
    if (m_screen) {
        // Hidden at once, so the old screen takes no room in the layout beside the new one while
        // its deletion is pending.
        m_screen->hide();
        m_screen->deleteLater();
    }
    m_identity = identity;
    m_screen = entry.make(m_model, route);
    layout()->addWidget(m_screen);
}

} // namespace zelk
