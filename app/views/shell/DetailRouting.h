// The detail area's screen for a route: a registry keyed by the route's case. Each entry makes
// its screen and names what, beyond the case, asks for a new one (the note id, the diagram
// path). A case whose screen is not registered shows its place: the screen's title and nothing
// else. Main thread only.
#pragma once

#include "model/Route.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace zelk {

class AppModel;
class Label;

struct DetailEntry
{
    std::function<QWidget *(AppModel *model, const Route &route)> make;
    // Empty keeps the screen for every route of the case.
    std::function<QString(const Route &route)> identity;
    // Hands a kept screen the route's new value (another folder or guide); may be empty.
    std::function<void(QWidget *screen, AppModel *model, const Route &route)> retarget;
};

class DetailRegistry
{
public:
    static DetailRegistry &shared();

    // Replaces the case's entry; screens register themselves once at start-up.
    void add(Route::Kind kind, DetailEntry entry);
    bool has(Route::Kind kind) const { return m_entries.contains(kind); }
    // The registered entry, else the place that names the screen.
    DetailEntry entry(Route::Kind kind) const;
    // The case and the entry's identity: a screen lives while this stays the same.
    QString identity(const Route &route) const;

private:
    QHash<int, DetailEntry> m_entries;
};

// A screen not built yet: its title, centred, in the detail area.
class ScreenPlace : public QWidget
{
    Q_OBJECT

public:
    explicit ScreenPlace(const QString &title, const QString &line = {}, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;

private:
    Label *m_title;
};

class DetailView : public QWidget
{
    Q_OBJECT

public:
    DetailView(AppModel *model, QWidget *parent = nullptr);
    QWidget *screen() const { return m_screen; }
    const QString &screenIdentity() const { return m_identity; }

private:
    void follow();

    AppModel *m_model;
    QPointer<QWidget> m_screen;
    QString m_identity;
};

} // namespace zelk
