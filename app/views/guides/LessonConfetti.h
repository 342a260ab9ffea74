// The small pieces of a guide lesson: the painted widget that runs on the frame timer, the
// confetti burst of the done page and the mascot's speech bubble. Main thread only.
#pragma once

#include "design/Mascot.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace zelk {

class Label;

// A widget whose picture is a function of the seconds since it was first shown (or of a fixed
// time). Its 25 ms timer runs only while it is visible, motion is not reduced and `moving(t)`
// holds; the clock is `Motion::now()`, which tests set.
class AnimatedWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AnimatedWidget(QWidget *parent = nullptr);

    void setFixedTime(std::optional<double> t);
    std::optional<double> fixedTime() const { return m_fixed; }
    // The time the picture is drawn at now.
    double time() const;
    bool isTicking() const { return m_timer.isActive(); }
    // One frame: what the timer does on every tick.
    void frame();

protected:
    // Whether the picture still changes after `t`.
    virtual bool moving(double t) const = 0;
    // The time drawn when motion is reduced and no fixed time is set.
    virtual double restingTime() const { return 0; }
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();

    QTimer m_timer;
    std::optional<double> m_fixed;
    std::optional<double> m_start;
};

// The burst on the done page: 36 squares flying out and falling, gone after 2.6 s. Nothing is
// drawn with reduced motion; it takes no clicks.
class GuideConfetti : public AnimatedWidget
{
    Q_OBJECT

public:
    static constexpr double duration = 2.6;
    static constexpr int count = 36;

    struct Piece
    {
        QPointF topLeft;
        QColor color;
    };

    explicit GuideConfetti(QWidget *parent = nullptr);

    // The squares of a view of `size` at `t` (none from 2.6 s on), colours with their opacity.
    static QList<Piece> pieces(const QSizeF &size, double t);
    // Frames painted so far.
    int paintCount() const { return m_paints; }

protected:
    bool moving(double t) const override { return t < duration; }
    void paintEvent(QPaintEvent *event) override;

private:
    int m_paints = 0;
};

// The mascot in a pose beside a remark on the soft accent colour; at least 68 high, as wide as
// its container, taller when the remark wraps.
class SpeechBubble : public QWidget
{
    Q_OBJECT

public:
    SpeechBubble(const QString &text, Mascot::Pose pose, QWidget *parent = nullptr);

    void set(const QString &text, Mascot::Pose pose);
    QString text() const;
    Mascot::Pose pose() const;

private:
    QWidget *m_bubble;
    Label *m_label;
    Mascot *m_mascot;
    QLayout *m_row;
};

} // namespace zelk
