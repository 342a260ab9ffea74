// What the planner's tests share: clean user defaults in the light appearance and the en_US
// locale, a vault opened in a model whose clock (the tasks' and the calendar's) the test sets,
// Wednesday 4 March 2026 10:30 unless it says otherwise, the tasks found by title, synthetic
// drops, and the calendar service with its other program (peer.py).
#pragma once

#include "CalendarFixture.h"
#include "app/TaskTestSupport.h"
#include "design/Appearance.h"
#include "design/MarkdownStyler.h"
#include "model/AppModel.h"
#include "model/ReminderScheduler.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QWidget>

namespace zelk::test {

inline const QDateTime plannerNow(QDate(2026, 3, 4), QTime(10, 30));

// A drag of `text` entering `target` at `at`, moving there and dropping; whether the drop was
// taken. Offscreen, QDrag::exec runs no loop of its own, so the events are sent directly.
inline bool dropText(QWidget *target, const QString &text, const QPointF &at)
{
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

class PlannerTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        QSettings settings = userDefaults();
        settings.setValue(u"appearance"_s, u"light"_s);
        settings.sync();
        Appearance::shared().refresh();
        QLocale::setDefault(QLocale(u"en_US"_s));
        MarkdownStyler::snapshot = VaultSnapshot();
        vault.mkdir(u"Inbox"_s);
    }
    void TearDown() override
    {
        widgets.clear();
        model.reset();
        QLocale::setDefault(QLocale(u"en_US"_s));
        ModelTest::TearDown();
    }

    // The model over the vault, its clocks at `now`, the planner on `now`'s day.
    AppModel &open(const QDateTime &at = plannerNow)
    {
        now = at;
        clock.set(at);
        model = std::make_unique<AppModel>();
        model->agenda()->setClock(clock);
        openForTasks(*model, vault.path(), at);
        model->reminders()->setClock([this] { return now; });
        model->setPlannerDay(at.date());
        return *model;
    }
    // Connects the calendar and waits for the first refresh.
    void connectCalendar()
    {
        model->agenda()->connect();
        ASSERT_TRUE(waitFor([&] { return model->agenda()->revision() > 0; }, 60000));
        ASSERT_EQ(model->agenda()->status(), CalendarAgenda::Status::fullAccess);
    }
    TaskItem task(const QString &title) const { return taskTitled(*model, title); }
    QString note(const QString &path = u"Inbox/Plan.md"_s) const { return QString::fromUtf8(vault.read(path)); }
    // Runs `act` and waits for the snapshot that the write's reload applies.
    bool written(const std::function<void()> &act)
    {
        QSignalSpy applied(model.get(), &AppModel::snapshotChanged);
        act();
        return waitFor([&] { return applied.count() > 0; });
    }
    // Shows a widget of the test's own at a size; deleted before the model.
    template<typename W>
    W *shown(W *widget, const QSize &size)
    {
        widgets.emplace_back(widget);
        widget->resize(size);
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget));
        return widget;
    }

    QDateTime now;
    ManualClock clock{plannerNow};
    std::unique_ptr<AppModel> model;
    std::vector<std::unique_ptr<QWidget>> widgets;
};

} // namespace zelk::test
