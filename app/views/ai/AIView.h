// The AI screen, route "ai": the banner that connects Claude Desktop and Claude Code to
// zelk-mcp, the values another MCP client needs, how much the AI asks first, what it may do
// with the rules file, and the AI's recent actions with Undo. It edits the permissions file's
// capability flags and approval level (only those keys are written), and while shown reads
// the action log and the rule count every 2 seconds, after the first Claude status check.
// Reads and writes run off the main thread. Main thread only.
#pragma once

#include "ai/AIAccess.h"
#include "ai/AIActionLog.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace zelk {

class AIActionFeed;
class AppModel;
class Label;
class ScrollPage;
class ZelkToggle;

class AIView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int intervalMs = 2000;
    static constexpr qsizetype actionLimit = 30;
    static constexpr int shownActions = 8;

    explicit AIView(AppModel *model, QWidget *parent = nullptr);
    ~AIView() override;
    static void registerRoute();

    const AIAccess &access() const { return m_access; }
    const std::vector<AIAction> &actions() const { return m_actions; }
    int rules() const { return m_rules; }
    bool isWorking() const { return m_working; }
    const QTimer &loop() const { return m_loop; }

    // One pass of the loop now: the log's newest entries and the rule count, read off the main
    // thread; `reloaded` follows. A pass asked for while one runs follows it.
    void reload();

    // The rows' texts.
    static QString headline(const AIAction &action);
    static QString detail(const AIAction &action, const QDateTime &now = QDateTime::currentDateTime());
    // The connection line for a status.
    static QString connectionLine(bool desktop, bool code, bool isOutdated);
    // The default text of a new AGENTS.md, in the interface language.
    static QString defaultRules();

Q_SIGNALS:
    void reloaded();
    // An undo has ended, reversed or refused.
    void undoEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *banner();
    void drawControls();
    QWidget *otherApps();
    QWidget *approval();
    QWidget *abilities();
    QWidget *recent();
    void drawActions();
    void work(const std::function<void(std::function<void()>)> &action);
    void change(const std::function<void(AIAccess &)> &edit);
    void save();
    void apply(const std::vector<AIAction> &actions, std::optional<int> rules);
    void editRules();
    void undo(const AIAction &action);

    AppModel *m_model;
    AIAccess m_access;
    std::vector<AIAction> m_actions;
    int m_rules = 0;
    bool m_working = false;
    bool m_started = false;
    bool m_reading = false;
    bool m_readAgain = false;
    std::shared_ptr<AIActionFeed> m_feed;
    QTimer m_loop;

    ScrollPage *m_page = nullptr;
    Label *m_line = nullptr;
    QWidget *m_controls = nullptr;
    QList<std::function<void()>> m_approvalRefreshers;
    Label *m_rulesText = nullptr;
    QWidget *m_actionRows = nullptr;
    // What the drawn rows show, to draw them again only when it changes.
    QStringList m_drawnRows;
};

} // namespace zelk
