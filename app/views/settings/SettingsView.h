// Settings: the vault, the organisation, the start screen, link titles, updates (when this
// build checks for them), two fixed facts, appearance and interface language, then the AI use;
// beside them the connections (Obsidian, Claude, GitHub, iCloud) and the AI models. It keeps
// nothing of its own: each row is drawn from the user defaults and the model, again whenever
// they change, and showing the page refreshes the assistants' statuses. Main thread only.
#pragma once

#include "model/Route.h"
#include "vault/Vault.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace zelk {

class AppModel;
class ScrollPage;

class SettingsView : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    // "Overview" for "home", "Inbox" for "inbox", else "Today"; translated.
    static QString startScreenTitle(const QString &stored);
    // The vault's root holds an entry named ".obsidian", file or folder.
    static bool hasObsidian(const std::optional<Vault> &vault);
    // What showing the page runs each time: the assistants' probes.
    static std::function<void(AppModel *)> refresh;
    // The refresh each showing starts: Claude's connection, then sync, then the chat's status,
    // each once the one before it has landed.
    static void refreshInOrder(AppModel *model);
    // Whether the desktop has a system tray, where the quick capture lives.
    static std::function<bool()> hasSystemTray;

    // Draws every row again from the model and the user defaults.
    void redraw();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *general();
    QWidget *connections();
    void connection(QWidget *column, const char *name, const QString &title, const QString &logo,
                    std::function<bool()> on, const QString &onText, const QString &offText,
                    std::optional<Route::Kind> opens);

    AppModel *m_model;
    ScrollPage *m_page;
    QList<std::function<void()>> m_refreshers;
};

} // namespace zelk
