/*
 * Holds a timer-driven base for animated widgets, a confetti burst built on it, and a speech
 * bubble with a mascot beside it. The base runs its timer only while the widget is visible, no
 * time is fixed, motion isn't reduced and the subclass says it is moving. The confetti keeps no
 * particle state: each paint works out the pieces afresh from the size and the time.
 */
#include "views/guides/LessonConfetti.h"

#include "design/Motion.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"
#include "design/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

namespace zelk {

AnimatedWidget::AnimatedWidget(QWidget *parent) : QWidget(parent)
{
    m_timer.setInterval(Motion::frameMs);
    connect(&m_timer, &QTimer::timeout, this, &AnimatedWidget::frame);
}

// Clearing the fixed time returns to the clock counted from the first showing, not from the moment
// of clearing. The explicit update is needed because a stopped timer would never paint the new
// time.
void AnimatedWidget::setFixedTime(std::optional<double> t)
{
    m_fixed = t;
    follow();
    update();
}

// A fixed time wins even under reduced motion; before the first showing the result is 0.
double AnimatedWidget::time() const
{
    if (m_fixed)
        return *m_fixed;
    if (Motion::reduced())
        return restingTime();
    return m_start ? Motion::now() - *m_start : 0;
}

// The repaint is requested before follow() may stop the timer, so the end state still gets drawn.
void AnimatedWidget::frame()
{
    update();
    follow();
}

void AnimatedWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Set only once: time goes on counting while the widget is hidden, and showing it again
    // doesn't replay the animation.
    if (!m_start)
        m_start = Motion::now();
    follow();
}

void AnimatedWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

// An active timer is left alone, since starting it again would restart its interval.
void AnimatedWidget::follow()
{
    const bool run = isVisible() && !m_fixed && !Motion::reduced() && moving(time());
    if (run && !m_timer.isActive())
        m_timer.start();
    else if (!run)
        m_timer.stop();
}

GuideConfetti::GuideConfetti(QWidget *parent) : AnimatedWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Nothing is random, so equal inputs give equal pieces. Speeds spread from 90 upwards: piece 3
// gets 90 + 111 = 201, piece 4 gets 90 + 148 % 120 = 118. At t = 1, piece 0 has moved 90 right and
// fallen 90.
QList<GuideConfetti::Piece> GuideConfetti::pieces(const QSizeF &size, double t)
{
    QList<Piece> out;
    if (t >= duration || t < 0)
        return out;
    const QColor colors[4] = {Theme::accent(), Theme::green, Theme::amber, Theme::accentSoft()};
    const double cx = size.width() * 0.5;
    const double cy = size.height() * 0.55;
    const double fall = 90 * t * t;
    const double opacity = std::max(0.0, 1 - t / duration);
    for (int i = 0; i < count; ++i) {
        const double speed = 90 + (37 * i) % 120;
        const double angle = 2.399 * i;
        QColor color = colors[i % 4];
        // Multiplies the colour's own alpha, so a translucent theme colour keeps its share while
        // fading.
        color.setAlphaF(color.alphaF() * opacity);
        out.append({QPointF(cx + std::cos(angle) * speed * t, cy + std::sin(angle) * speed * t + fall), color});
    }
    return out;
}

// Reduced motion draws nothing, even with a fixed time; m_paints counts only paints that had
// pieces.
void GuideConfetti::paintEvent(QPaintEvent *)
{
    if (Motion::reduced())
        return;
    const QList<Piece> all = pieces(size(), time());
    if (all.isEmpty())
        return;
    ++m_paints;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Piece &piece : all)
        painter.fillRect(QRectF(piece.topLeft, QSizeF(6, 6)), piece.color);
}

SpeechBubble::SpeechBubble(const QString &text, Mascot::Pose pose, QWidget *parent)
    : QWidget(parent), m_bubble(new Card(Theme::accentSoft(), 12, this)), m_label(new Label(text, Theme::font(14, QFont::Medium), Theme::ink, m_bubble)),
      m_mascot(nullptr)
{
    setObjectName(QStringLiteral("SpeechBubble"));
    setMinimumHeight(68);
    m_label->setObjectName(QStringLiteral("bubbleText"));
    m_label->setWordWrap(true);
    auto *inner = new QVBoxLayout(m_bubble);
    inner->setContentsMargins(14, 10, 14, 10);
    inner->addWidget(m_label);
    m_bubble->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_row = row;
    // Has to exist before set() runs, which reads its pose.
    m_mascot = new Mascot(pose, 64, this);
    row->addWidget(m_mascot, 0, Qt::AlignVCenter);
    row->addWidget(m_bubble, 0, Qt::AlignVCenter);
    row->addStretch(1);
    set(text, pose);
}

// The minimum width is the text's width plus 2, capped at 440: a text 200 wide asks for 202, one
// 600 wide gets 440 and wraps.
void SpeechBubble::set(const QString &text, Mascot::Pose pose)
{
    m_label->setText(text);
    // A wrapping label asks for a narrow width; a short remark stays on one line.
    m_label->setMinimumWidth(std::min(Button::textWidth(m_label->font(), text) + 2, 440));
    if (pose != m_mascot->pose()) {
        auto *mascot = new Mascot(pose, 64, this);
        // replaceWidget hands back the old layout item, which the caller must delete; the old
        // mascot itself is deleted separately.
        delete static_cast<QHBoxLayout *>(m_row)->replaceWidget(m_mascot, mascot);
        delete m_mascot;
        m_mascot = mascot;
    }
    updateGeometry();
}

QString SpeechBubble::text() const
{
    return m_label->text();
}

Mascot::Pose SpeechBubble::pose() const
{
    return m_mascot->pose();
}

} // namespace zelk
