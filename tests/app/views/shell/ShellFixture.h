// What the shell's tests share: clean user defaults, a fixture vault copied into a temporary
// folder and opened, the root view at 1280 by 800 over it, notices on a clock the test moves,
// waiting on the event loop for a condition, and the sidebar's rows found by their texts.
#pragma once

#include "design/Appearance.h"
#include "design/MarkdownStyler.h"
#include "model/AppModel.h"
#include "TestSupport.h"
#include "views/shell/RootView.h"
#include "views/shell/Sidebar.h"
#include "views/shell/ToastView.h"

#include <QSettings>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace zelk::test {

// Fires what is due when the test moves it on.
class ManualClock : public NoticeClock
{
public:
    struct State
    {
        qint64 now = 0;
        qint64 due = -1;
        std::function<void()> fire;
    };
    explicit ManualClock(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    void start(int ms, std::function<void()> fire) override
    {
        m_state->due = m_state->now + ms;
        m_state->fire = std::move(fire);
    }
    void stop() override
    {
        m_state->due = -1;
        m_state->fire = {};
    }

private:
    std::shared_ptr<State> m_state;
};

inline void advance(ManualClock::State &state, qint64 ms)
{
    state.now += ms;
    if (state.due >= 0 && state.now >= state.due && state.fire) {
        state.due = -1;
        std::exchange(state.fire, {})();
    }
}

inline bool waitFor(const std::function<bool()> &condition, int ms = 10000)
{
    return QTest::qWaitFor(condition, ms);
}

// Lets background work end, its results arrive and widgets left for deletion go.
inline void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The sidebar row showing `text`, else null; the texts of the highlighted rows.
inline SidebarRow *rowTitled(const QList<SidebarRow *> &rows, const QString &text)
{
    for (SidebarRow *row : rows)
        if (row->facts().text == text)
            return row;
    return nullptr;
}

inline QStringList selectedTexts(const QList<SidebarRow *> &rows)
{
    QStringList texts;
    for (const SidebarRow *row : rows)
        if (row->isSelected())
            texts.append(row->facts().text);
    return texts;
}

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No web engine is prepared here: a note opened on the way draws no Mermaid picture.
        MarkdownStyler::drawsMermaid = false;
        QSettings settings(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
        settings.clear();
        settings.setValue(QStringLiteral("appearance"), QStringLiteral("light"));
        settings.sync();
        Appearance::shared().refresh();
    }
    void TearDown() override
    {
        root.reset();
        model.reset();
        settle();
    }

    // Opens a copy of the fixture vault `name` and shows the root view over it.
    void open(const QString &name)
    {
        copyFolder(fixturePath(name), folder.path());
        openFolder();
    }
    void openFolder()
    {
        model = std::make_unique<AppModel>();
        model->searchWait = std::chrono::milliseconds(0);
        model->setVault(Vault(folder.path()));
        model->rescan();
        showRoot();
    }
    void showRoot()
    {
        root = std::make_unique<RootView>(model.get(), [state = clock] { return std::make_unique<ManualClock>(state); });
        root->resize(1280, 800);
        root->show();
        settle();
    }

    TempFolder folder;
    std::shared_ptr<ManualClock::State> clock = std::make_shared<ManualClock::State>();
    std::unique_ptr<AppModel> model;
    std::unique_ptr<RootView> root;
};

} // namespace zelk::test
