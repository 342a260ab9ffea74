// The current notice as a 400 by 44 card 28 above the bottom of the detail area: a check, the
// message and, for a filed note, Undo. It clears the notice 6 seconds after it was shown if it
// is still the same one; a new notice starts its own 6 seconds. The wait is a clock that tests
// replace. Main thread only.
#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>

namespace zelk {

class AppModel;
class Button;
class ElidedLabel;

// Calls `fire` once after `ms`, unless stopped or started again first.
class NoticeClock
{
public:
    virtual ~NoticeClock() = default;
    virtual void start(int ms, std::function<void()> fire) = 0;
    virtual void stop() = 0;
    // A single-shot QTimer.
    static std::unique_ptr<NoticeClock> system();
};

class ToastView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int width = 400;
    static constexpr int height = 44;
    static constexpr int bottomGap = 28;
    static constexpr int lifetimeMs = 6000;

    // Lies over `area`, at its bottom centre; `clock` null is the system's.
    ToastView(AppModel *model, QWidget *area, std::unique_ptr<NoticeClock> clock = nullptr);
    Button *undoButton() const { return m_undo; }
    QString message() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    void place();

    AppModel *m_model;
    std::unique_ptr<NoticeClock> m_clock;
    QUuid m_shown;
    ElidedLabel *m_message;
    Button *m_undo;
};

} // namespace zelk
