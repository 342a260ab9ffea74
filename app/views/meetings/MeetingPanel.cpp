/*
 * Keeps one frameless dark window for the meeting and lets the meeting model drive it. The
 * controller puts three callbacks into the model: to show the panel, to hide it and to tell its
 * rectangle. Showing makes the window if there is none, gives it a new view, places it and marks
 * it for every desktop. The window paints the background and hands presses to the window system as
 * moves or resizes, with edgesAt deciding which.
 */
#include "views/meetings/MeetingPanel.h"

#include "design/PageElements.h"
#include "model/AppModel.h"
#include "model/MeetingModel.h"
#include "views/meetings/MeetingPanelParts.h"
#include "views/meetings/MeetingPanelView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <array>
#include <cstring>

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

namespace zelk {

namespace {

// On X11: on every desktop, sticky and above the others. The properties are written directly
// (what a window manager reads when it maps the window) and, for a window already shown, asked
// of the window manager as the desktop conventions want. Wayland offers no such request.
void keepOnEveryDesktop(QWidget *window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *connection = x11->connection();
    const auto atom = [connection](const char *name) {
        // The 0 lets the server make a name it does not know yet, so no atom comes back only if
        // the request itself fails. Each lookup waits for its reply, which has to be freed here.
        xcb_intern_atom_reply_t *reply
            = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    };
    // winId makes the native window if there is none yet, so the properties can be set before the
    // first show.
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t desktop = atom("_NET_WM_DESKTOP");
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t sticky = atom("_NET_WM_STATE_STICKY");
    const xcb_atom_t above = atom("_NET_WM_STATE_ABOVE");
    if (!desktop || !state || !sticky || !above)
        return;
    const uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &everyDesktop);

    QList<xcb_atom_t> states;
    // The write below replaces the whole list, so the states already set are read first and kept.
    // With above present, only sticky is appended; a second run appends nothing.
    xcb_get_property_reply_t *current
        = xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (current && current->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(current));
        for (int i = 0; i < xcb_get_property_value_length(current) / 4; ++i)
            states.append(values[i]);
    }
    free(current);
    for (const xcb_atom_t wanted : {sticky, above})
        if (!states.contains(wanted))
            states.append(wanted);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.constData());

    if (window->isVisible()) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const auto ask = [&](xcb_atom_t type, std::array<uint32_t, 5> data) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = id;
            event.type = type;
            std::copy(data.begin(), data.end(), event.data.data32);
            xcb_send_event(connection, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char *>(&event));
        };
        ask(desktop, {everyDesktop, 1, 0, 0, 0});
        ask(state, {1, sticky, above, 1, 0}); // add both; asked by a normal application
    }
    xcb_flush(connection);
}

} // namespace

// --- MeetingPanel ---

MeetingPanel::MeetingPanel() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MeetingPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setMinimumSize(smallest);
    resize(startSize);
    // Scroll bars in the panel's palette, not the light platform ones.
    setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 56); border-radius: 4px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Takes ownership through the parent and discards the view before it, so `view` must be neither
// null nor the current one.
void MeetingPanel::setView(MeetingPanelView *view)
{
    if (m_view) {
        layout()->removeWidget(m_view);
        discard(m_view);
    }
    m_view = view;
    view->setParent(this);
    layout()->addWidget(view);
    view->show();
}

// At a width of 400, x from 0 to 5 is the left band and 394 to 399 the right one. A corner gives
// two edges; the minimum size keeps opposite bands apart.
Qt::Edges MeetingPanel::edgesAt(const QPoint &point) const
{
    Qt::Edges edges;
    if (point.x() < edge)
        edges |= Qt::LeftEdge;
    if (point.x() >= width() - edge)
        edges |= Qt::RightEdge;
    if (point.y() < edge)
        edges |= Qt::TopEdge;
    if (point.y() >= height() - edge)
        edges |= Qt::BottomEdge;
    return edges;
}

void MeetingPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Dark::background.color());
}

// Presses the view leaves unhandled reach the panel. The window system carries out the whole drag,
// so no start position is kept here.
void MeetingPanel::mousePressEvent(QMouseEvent *event)
{
    QWindow *window = windowHandle();
    if (event->button() != Qt::LeftButton || !window) {
        QWidget::mousePressEvent(event);
        return;
    }
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    if (edges)
        window->startSystemResize(edges);
    else
        window->startSystemMove();
    event->accept();
}

void MeetingPanel::mouseMoveEvent(QMouseEvent *event)
{
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    // Top left and bottom right lie on the falling diagonal: (2, 2) gives Left and Top and so the
    // FDiag cursor; (398, 2) at a width of 400 gives Right and Top and so BDiag.
    const bool falling = edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge);
    if (horizontal && vertical)
        setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    else if (horizontal)
        setCursor(Qt::SizeHorCursor);
    else if (vertical)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

// --- MeetingPanelController ---

MeetingPanelController *MeetingPanelController::attach(MeetingModel *meeting)
{
    if (auto *existing = meeting->findChild<MeetingPanelController *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new MeetingPanelController(meeting);
}

MeetingPanelController::MeetingPanelController(MeetingModel *meeting) : QObject(meeting), m_meeting(meeting)
{
    meeting->showPanel = [this](bool isConfirmingEnd) { show(isConfirmingEnd); };
    meeting->hidePanel = [this] { hide(); };
    // Three answers: an empty rectangle while hidden, nothing when shown at an unknown place, else
    // the frame. A hidden panel on Wayland still gives the empty rectangle.
    meeting->panelRect = [this]() -> std::optional<QRect> {
        const QRect shown = shownRect();
        // A Wayland window never learns where the compositor put it.
        if (!shown.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            return std::nullopt;
        return shown;
    };
}

// The model goes first (this is its child): its callbacks are gone with it.
MeetingPanelController::~MeetingPanelController() = default;

// For a room at (0, 30), 1920 wide, and a height of 500 this gives (1500, 50); the start width of
// 400 leaves 20 free at the right. A height of 600 would give a y of -50, so y is held at the
// room's top, 30.
QPoint MeetingPanelController::origin(const QRect &room, int height)
{
    const int right = room.x() + room.width();
    return {right - 420, std::max(room.y(), room.y() + 520 - height)};
}

void MeetingPanelController::show(bool isConfirmingEnd)
{
    if (!m_panel)
        m_panel = std::make_unique<MeetingPanel>();
    MeetingPanel *panel = m_panel.get();
    // A new view each time starts with an empty draft, on the transcript tab and in the asked
    // confirmation state.
    panel->setView(new MeetingPanelView(m_meeting, isConfirmingEnd));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        panel->move(origin(screen->availableGeometry(), panel->height()));
    // On a first show this sets the properties before the window is mapped; the call after show
    // finds it visible and also sends the requests to the window manager.
    keepOnEveryDesktop(panel);
    panel->show();
    panel->raise();
    keepOnEveryDesktop(panel);
}

// The window and its view stay alive: the next show replaces the view but keeps the size.
void MeetingPanelController::hide()
{
    if (m_panel)
        m_panel->hide();
}

QRect MeetingPanelController::shownRect() const
{
    return m_panel && m_panel->isVisible() ? m_panel->frameGeometry() : QRect();
}

} // namespace zelk
