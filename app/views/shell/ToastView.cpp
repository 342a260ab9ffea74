/*
 * Shows the model's toast and asks the model to drop it when its time is up. follow() runs at
 * construction, for a toast already there, and on each toastChanged: it either stops the clock and
 * hides, or fills in the card, places it and raises it. The clock never hides the card itself; it
 * clears the model's toast, and the change signal brings follow() round to do so.
 */
#include "views/shell/ToastView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "model/AppModel.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

namespace zelk {

namespace {

class TimerClock : public NoticeClock
{
public:
    TimerClock()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The function is moved out before it runs, since it may lead back to stop() or
            // start() through the model. Those assign m_fire, which would otherwise destroy the
            // function in mid-call.
            if (m_fire)
                std::exchange(m_fire, {})();
        });
    }
    void start(int ms, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.start(ms);
    }
    void stop() override
    {
        m_timer.stop();
        m_fire = {};
    }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace

std::unique_ptr<NoticeClock> NoticeClock::system()
{
    return std::make_unique<TimerClock>();
}

ToastView::ToastView(AppModel *model, QWidget *area, std::unique_ptr<NoticeClock> clock)
    : QWidget(area), m_model(model), m_clock(clock ? std::move(clock) : NoticeClock::system())
{
    setFixedSize(width, height);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(10);
    layout->addWidget(new Icon(QStringLiteral("check"), 16, Theme::green, this));
    m_message = new ElidedLabel(QString(), Theme::font(13), Theme::ink, this);
    layout->addWidget(m_message, 1);
    layout->addSpacing(12);
    m_undo = new Button(Catalog::tr("Undo"), this);
    m_undo->setFont(Theme::font(13, QFont::DemiBold));
    m_undo->setTextColor(Theme::accentText());
    layout->addWidget(m_undo);
    connect(m_undo, &Button::clicked, model, &AppModel::undoToast);

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 31));
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 8);
    setGraphicsEffect(shadow);

    area->installEventFilter(this);
    connect(model, &AppModel::toastChanged, this, &ToastView::follow);
    follow();
}

QString ToastView::message() const
{
    return isVisible() ? m_message->text() : QString();
}

void ToastView::follow()
{
    const std::optional<Toast> &toast = m_model->toast();
    if (!toast) {
        m_clock->stop();
        m_shown = {};
        hide();
        return;
    }
    m_message->setText(toast->message);
    m_undo->setVisible(toast->undo.has_value());
    // A toast that keeps its id may change its text or its Undo, but goes on with the time it has
    // left.
    if (toast->id != m_shown) {
        m_shown = toast->id;
        // The id is checked again when the time is up, so an old wait cannot clear a newer toast.
        m_clock->start(lifetimeMs, [this, id = toast->id] {
            if (m_model->toast() && m_model->toast()->id == id)
                m_model->setToast(std::nullopt);
        });
    }
    place();
    show();
    raise();
}

void ToastView::place()
{
    const QWidget *area = parentWidget();
    // In an area of 1000 by 700 the card goes to x = (1000 - 400) / 2 = 300 and y = 700 - 28 - 44
    // = 628.
    move((area->width() - width) / 2, area->height() - bottomGap - height);
}

bool ToastView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void ToastView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), 12, Theme::panel);
    Shapes::strokeInside(painter, rect(), 12, Theme::line);
}

} // namespace zelk
