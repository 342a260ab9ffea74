/*
 * Turns pointer events into hover effects and paints the buttons that carry them. A tracker
 * filters its target's events down to one lit flag and signals only when that flag flips; a
 * progress object animates the flip between 0 and 1, and an overlay repaints from that number as a
 * ring or a tint. The list-row button has no overlay: it animates its own fill, which also depends
 * on selection and pressing. Labels are measured and elided through two caches shared by all
 * buttons, so size hints and painting work from the same font metrics.
 */
#include "design/PointerButton.h"

#include "design/Shapes.h"

#include <QApplication>
#include <QCache>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QEvent>
#include <QKeySequence>
#include <QLayout>
#include <QPainter>
#include <QPaintEvent>
#include <cmath>
#include <optional>

namespace zelk {

void usePointerCursor(QWidget *widget)
{
    widget->setCursor(Qt::PointingHandCursor);
}

// --- HoverTracker ---

HoverTracker::HoverTracker(QWidget *target) : QObject(target), m_target(target)
{
    // The tracker is a child of its target and is deleted with it, which is why m_target can be a
    // plain pointer.
    target->installEventFilter(this);
    target->setAttribute(Qt::WA_Hover);
}

// While waiting, this filter sits on both the application and the target, so an event of the
// target can pass through twice. The branches below tolerate that: a second run sets the same
// flags, and update() signals only a change.
bool HoverTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (m_waiting && event->type() == QEvent::MouseMove) {
        // Watched on the whole application while waiting: the first move of the pointer.
        const QPointF at = static_cast<QMouseEvent *>(event)->globalPosition();
        // A move event at the resting place does not count. From a rest at (100, 100), a move to
        // (100.4, 100.3) adds up to 0.7 and is ignored, while (101, 100) gives 1 and ends the
        // wait.
        if ((at - m_waitingAt).manhattanLength() >= 1) {
            stopWaiting();
            m_fresh = false;
            // The Enter was held back earlier and will not come again, so whether the pointer is
            // over the target is worked out from its position.
            m_hovering = m_target->isVisible() && m_target->rect().contains(m_target->mapFromGlobal(at.toPoint()));
            update();
        }
    }
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Enter:
            // Entered while the pointer rests (the widget appeared under it): lit once it moves.
            if (m_fresh) {
                // A repeated Enter keeps the first resting position; taking a new one would
                // measure the move from the wrong place.
                if (!m_waiting) {
                    m_waitingAt = static_cast<QEnterEvent *>(event)->globalPosition();
                    m_waiting = true;
                    qApp->installEventFilter(this);
                }
                break;
            }
            m_hovering = true;
            update();
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            // Leaving or hiding ends the wait and the fresh state together, so the next Enter
            // lights the target at once.
            stopWaiting();
            m_hovering = false;
            m_fresh = false;
            update();
            break;
        case QEvent::WindowActivate:
        case QEvent::Show:
        case QEvent::WindowDeactivate:
        case QEvent::ActivationChange:
            // Only the lit flag is worked out again. m_hovering survives deactivation, so a window
            // activated again under a resting pointer lights its control without a new Enter.
            update();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Takes effect at the next Enter, so call it before the pointer is reported over the widget. A
// target that is already lit stays lit.
void HoverTracker::waitForPointerToMove()
{
    m_fresh = true;
}

// Does nothing when no wait is running, so each path that ends a hover can call it. The
// application-wide filter is installed only for the length of a wait, since it sees the events of
// every object.
void HoverTracker::stopWaiting()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    qApp->removeEventFilter(this);
}

// The one place where m_lit changes. Listeners get alternating true and false, never the same
// value twice in a row, so an animation is not restarted for nothing.
void HoverTracker::update()
{
    const bool lit = m_hovering && m_target->isVisible() && m_target->isActiveWindow();
    if (lit == m_lit)
        return;
    m_lit = lit;
    Q_EMIT litChanged(lit);
}

QEasingCurve hoverEasing()
{
    // The standard ease-out timing curve.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// --- HoverProgress ---

HoverProgress::HoverProgress(HoverTracker *tracker, int durationMs, QObject *parent) : QObject(parent)
{
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(hoverEasing());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_value = value.toReal();
        Q_EMIT changed();
    });
    // Only changes are followed: the value starts at 0, and a tracker that is already lit would
    // show nothing until its next change.
    connect(tracker, &HoverTracker::litChanged, this, [this](bool lit) { animateTo(lit ? 1 : 0); });
}

void HoverProgress::animateTo(qreal target)
{
    m_animation.stop();
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_animation.start();
}

// --- HoverOverlay ---

HoverOverlay::HoverOverlay(QWidget *target, QWidget *host, int durationMs)
    : QWidget(host), m_target(target), m_tracker(new HoverTracker(target)),
      m_progress(new HoverProgress(m_tracker, durationMs, this))
{
    // Mouse events pass through to the target; otherwise the overlay would take its clicks and
    // make it see a Leave as soon as the ring or tint lay under the pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    connect(m_progress, &HoverProgress::changed, this, [this] {
        // Siblings may have been stacked above since the last hover, so the overlay comes back to
        // the front at each visible step. At 0 nothing is painted and the order is left alone.
        if (m_progress->value() > 0)
            raise();
        update();
    });
}

// --- HoverBorder ---

HoverBorder::HoverBorder(QWidget *target, qreal cornerRadius, qreal outset)
    : HoverOverlay(target, target->parentWidget() ? target->parentWidget() : target, durationMs),
      m_cornerRadius(cornerRadius), m_outset(outset)
{
    // The ring is the target's: it goes when the target goes.
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

// A sibling does not move, hide or restack along with the target, so each of these changes is
// copied by follow(). Only the target's events count: the raise() in follow() restacks the ring,
// not the target, and so does not loop back here.
bool HoverBorder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HoverBorder::follow()
{
    if (!m_target)
        return;
    QWidget *host = m_target->parentWidget() ? m_target->parentWidget() : m_target.data();
    // The target may have been given another parent since, or its first one. setParent() also
    // hides the ring, so the setVisible() below has to come after it.
    if (parentWidget() != host)
        setParent(host);
    const QRect rect = host == m_target ? m_target->rect() : m_target->geometry();
    // Widget geometry is in whole points, so the outset is rounded up to leave room for the
    // stroke. With an outset of 3, a target at (10, 10) sized 100 x 30 gets a ring widget at (7,
    // 7) sized 106 x 36.
    const int out = qCeil(m_outset);
    setGeometry(rect.adjusted(-out, -out, out, out));
    // A ring inside its own target is shown and hidden with it by Qt; a sibling has to copy the
    // target's visibility.
    setVisible(m_target->isVisible() || host == m_target);
    if (host != m_target)
        raise();
}

void HoverBorder::paintEvent(QPaintEvent *)
{
    const qreal t = m_progress->value();
    if (t <= 0 || !m_target)
        return;
    QPainter painter(this);
    // Grows from 98.5 % to full size about its centre while fading in.
    // The ring lies beside its target (a sibling), or inside a target that is a window.
    const QRectF target = parentWidget() == m_target ? QRectF(m_target->rect())
                                                     : QRectF(m_target->geometry()).translated(-pos());
    const QRectF ring = target.adjusted(-m_outset, -m_outset, m_outset, m_outset);
    // At t = 0.5 the scale is 0.9925. Moving the centre to the origin, scaling and moving back
    // keeps the ring centred on the target; scaling alone would pull it towards the top left
    // corner.
    const qreal scale = 0.985 + 0.015 * t;
    painter.translate(ring.center());
    painter.scale(scale, scale);
    painter.translate(-ring.center());
    painter.setOpacity(t);
    // cornerRadius() already includes the outset: a target radius of 7 with an outset of 3 gives
    // 10, which keeps the two curves concentric.
    Shapes::strokeInside(painter, ring, cornerRadius(), Theme::accent(), 1.5);
}

// --- HoverSurface ---

HoverSurface::HoverSurface(QWidget *target, qreal cornerRadius)
    : HoverOverlay(target, target, durationMs), m_cornerRadius(cornerRadius)
{
    setGeometry(target->rect());
}

bool HoverSurface::eventFilter(QObject *watched, QEvent *event)
{
    // The tint is a child of its target, so it moves and hides with it; only a new size has to be
    // copied.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void HoverSurface::paintEvent(QPaintEvent *)
{
    const qreal t = m_progress->value();
    if (t <= 0)
        return;
    QPainter painter(this);
    QColor fill = Theme::shade.color();
    // Replaces whatever alpha the shade colour has; half way through the fade it is 0.02.
    fill.setAlphaF(float(0.04 * t));
    Shapes::fill(painter, rect(), m_cornerRadius, fill);
}

// --- Button ---

Button::Button(const QString &text, QWidget *parent) : QAbstractButton(parent)
{
    setText(text);
    setFont(Theme::font(13));
    // Tab reaches the button, but a click leaves the focus where it was, for example in a text
    // field.
    setFocusPolicy(Qt::TabFocus);
    usePointerCursor(this);
}

// Only a shortcut equal to the one the current label yields is swallowed, by reporting it as
// handled; any other sequence set on the button still clicks it.
bool Button::event(QEvent *event)
{
    // The label is drawn as written, so the shortcut QAbstractButton makes of an "&" in it (a
    // folder "R&D" becoming Alt+D) is none of ours.
    if (event->type() == QEvent::Shortcut && !shortcut().isEmpty() && shortcut() == QKeySequence::mnemonic(text()))
        return true;
    return QAbstractButton::event(event);
}

void Button::setTextColor(const ZColor &color)
{
    m_textColor = color;
    update();
}

void Button::setDrawnOpacity(qreal opacity)
{
    if (qFuzzyCompare(opacity, m_drawnOpacity))
        return;
    m_drawnOpacity = opacity;
    update();
}

namespace {

// A text measured in a font, and the width it was cut for (none when only measured).
struct Measure
{
    QFont font;
    QString text;
    std::optional<qreal> width;

    // Font, text and width must all match, so the same text cut for two widths has two entries.
    bool operator==(const Measure &) const = default;
};

// A missing width hashes like -1. That can only cause a collision, never a wrong answer, since
// equality still tells the two apart.
size_t qHash(const Measure &key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.text, key.width.value_or(-1));
}

// Shaping a text costs more than drawing it, and the same texts are measured and cut at every
// paint: each answer is kept for the next paints.
template<typename Value, typename Make>
Value remembered(QCache<Measure, Value> &cache, const Measure &key, Make make)
{
    if (const Value *found = cache.object(key))
        return *found;
    const Value value = make();
    // The cache owns the new object and deletes the least recently used entries once it is full;
    // each entry costs 1, so the limit is a count of texts. Callers get a copy, which a later
    // eviction cannot touch.
    cache.insert(key, new Value(value));
    return value;
}

} // namespace

// Rounds up, so an advance of 41.2 gives 42 and a button of that width does not cut its own label.
// The cache has no lock, hence main thread only.
int Button::textWidth(const QFont &font, const QString &text)
{
    static QCache<Measure, int> widths(4096);
    return remembered(widths, {font, text, std::nullopt},
                      [&] { return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))); });
}

QString Button::fitted(const QFont &font, const QString &text, qreal width)
{
    static QCache<Measure, QString> cut(4096);
    return remembered(cut, {font, text, width}, [&] {
        const QFontMetricsF metrics(font);
        // Whole-point widths round the advance up: a text that was given its width fits.
        if (metrics.horizontalAdvance(text) <= width + 0.5)
            return text;
        return metrics.elidedText(text, Qt::ElideRight, width);
    });
}

QSize Button::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QSize text(textWidth(font(), this->text()), metrics.height());
    // The larger of layout and text wins in each direction: a 120 x 24 layout with an 80 x 17 text
    // gives 120 x 24. An empty text still claims one line of height.
    if (layout())
        return layout()->sizeHint().expandedTo(text);
    return text;
}

void Button::paintText(QPainter &painter, const QRectF &rect, const QColor &color) const
{
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, fitted(font(), text(), rect.width()));
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_drawnOpacity);
    paintText(painter, rect(), m_textColor.color());
}

// --- FilledButton ---

FilledButton::FilledButton(const QString &text, const Style &style, QWidget *parent)
    : Button(text, parent), m_style(style)
{
    // The font comes first because sizeHint() measures with it, and the fixed size policy makes
    // that hint the button's width in a layout.
    setFont(Theme::font(style.fontSize, QFont::Medium));
    setFixedHeight(style.height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_border = new HoverBorder(this, style.radius, style.ringOutset);
}

QSize FilledButton::sizeHint() const
{
    // A text 42 wide with a padding of 14 and a height of 30 gives 70 x 30.
    return {textWidth(font(), text()) + 2 * m_style.padding, m_style.height};
}

void FilledButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The two opacities multiply: a button drawn at 0.5 and pressed at 0.8 is painted at 0.4.
    painter.setOpacity(drawnOpacity() * (isDown() ? m_style.pressedOpacity : 1.0));
    Shapes::fill(painter, rect(), m_style.radius, m_style.fill());
    if (m_style.hairline)
        Shapes::strokeInside(painter, rect(), m_style.radius, Theme::line.color());
    paintText(painter, QRectF(rect()).adjusted(m_style.padding, 0, -m_style.padding, 0), m_style.text());
}

// --- PrimaryButton ---

namespace {

// A function because Style holds its colours as function pointers, which are called at each paint,
// so a colour that changes shows at the next repaint.
QColor white()
{
    return Qt::white;
}

QColor destructiveFill()
{
    return ZColor{0xC8483C, 0xD6594D}.color();
}

} // namespace

PrimaryButton::PrimaryButton(const QString &text, bool large, QWidget *parent)
    : PrimaryButton(text, large, false, parent)
{
}

// The style is filled by position, so these values must stay in the order in which Style declares
// its fields.
PrimaryButton::PrimaryButton(const QString &text, bool large, bool destructive, QWidget *parent)
    : FilledButton(text,
                   {large ? 14.0 : 13.0, large ? 18 : 14, large ? 36 : 30, large ? 8.0 : 7.0, 0.8, 3, false,
                    destructive ? &destructiveFill : &Theme::accent, &white},
                   parent),
      m_large(large), m_destructive(destructive)
{
}

PrimaryButton *PrimaryButton::destructive(const QString &text, QWidget *parent)
{
    return new PrimaryButton(text, false, true, parent);
}

// --- SurfaceButton ---

SurfaceButton::SurfaceButton(bool isSelected, qreal cornerRadius, QWidget *parent)
    : Button({}, parent), m_selected(isSelected), m_cornerRadius(cornerRadius),
      m_tracker(new HoverTracker(this))
{
    m_animation.setDuration(HoverSurface::durationMs);
    m_animation.setEasingCurve(hoverEasing());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fill = value.toReal();
        update();
    });
    connect(m_tracker, &HoverTracker::litChanged, this, &SurfaceButton::retarget);
    connect(this, &QAbstractButton::pressed, this, &SurfaceButton::retarget);
    connect(this, &QAbstractButton::released, this, &SurfaceButton::retarget);
    // Set directly rather than through retarget(), so a row created selected appears at 0.08 at
    // once instead of fading in.
    m_fill = targetFillOpacity();
}

void SurfaceButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    retarget();
}

// Selection is tested first, so hovering or pressing a selected row does not change its fill.
qreal SurfaceButton::targetFillOpacity() const
{
    if (m_selected)
        return 0.08;
    if (isDown())
        return 0.08;
    if (m_tracker->isLit())
        return 0.05;
    return 0;
}

// Each input that can change the fill ends up here. The comparisons add 1 because qFuzzyCompare is
// relative and does not work against 0.
void SurfaceButton::retarget()
{
    const qreal target = targetFillOpacity();
    // Being at the target counts only when idle: a fade from 0.08 to 0 passes 0.05 on its way, and
    // would run on to 0 if that were taken as arrived.
    if (qFuzzyCompare(1 + target, 1 + m_fill) && m_animation.state() != QAbstractAnimation::Running)
        return;
    // Already heading there: starting again would stretch the fade by another full duration.
    if (m_animation.state() == QAbstractAnimation::Running && qFuzzyCompare(1 + m_animation.endValue().toReal(), 1 + target))
        return;
    m_animation.stop();
    m_animation.setStartValue(m_fill);
    m_animation.setEndValue(target);
    m_animation.start();
}

void SurfaceButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        retarget();
    Button::changeEvent(event);
}

void SurfaceButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(drawnOpacity());
    if (m_fill > 0) {
        QColor fill = Theme::shade.color();
        fill.setAlphaF(float(m_fill));
        Shapes::fill(painter, rect(), m_cornerRadius, fill);
    }
    // Only focus the keyboard moved here is shown: focus handed on when another widget went
    // away, or kept after a click elsewhere, would ring a row the user never went to.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        Shapes::strokeInside(painter, rect(), m_cornerRadius, Theme::accent(), 1.5);
    if (!text().isEmpty())
        paintText(painter, rect(), textColor().color());
}

} // namespace zelk
