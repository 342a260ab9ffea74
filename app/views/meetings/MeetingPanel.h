// The floating meeting panel: one frameless tool window above every other window, on every
// desktop, shown without taking the focus from the window the user works in, with the panel
// view of the running meeting. Its controller belongs to the meeting model (a child of it): it
// makes the window at the first meeting, shows it at every start at the top right of the
// screen's free area with a new view, and hides it at the end; the window's size, once the user
// changed it, stays. Dragging the background moves the window, its edges resize it. Screen
// sharing and capture by other programs cannot be kept from seeing it on this desktop: the
// pictures of the screen the assistant gets blank its rectangle instead, and where the desktop
// does not say where the panel is (Wayland), sharing stops. Main thread only.
#pragma once

#include <QObject>
#include <QWidget>
#include <memory>

namespace zelk {

class MeetingModel;
class MeetingPanelView;

class MeetingPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize startSize{400, 500};
    static constexpr QSize smallest{320, 300};
    // The room along the edges where a press resizes.
    static constexpr int edge = 6;

    MeetingPanel();

    MeetingPanelView *view() const { return m_view; }
    // Puts a new view in place of the old one.
    void setView(MeetingPanelView *view);
    // The edges a press at `point` resizes, none for a move.
    Qt::Edges edgesAt(const QPoint &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    MeetingPanelView *m_view = nullptr;
};

class MeetingPanelController : public QObject
{
    Q_OBJECT

public:
    // The meeting model's controller, made the first time: the model shows and hides the panel
    // through it.
    static MeetingPanelController *attach(MeetingModel *meeting);
    ~MeetingPanelController() override;

    // Null until the first meeting.
    MeetingPanel *panel() const { return m_panel.get(); }
    void show(bool isConfirmingEnd);
    void hide();
    // Where the panel stands on the screen while it shows, else an empty rectangle.
    QRect shownRect() const;
    // The top-left corner of a panel of `height` at the top right of `room`.
    static QPoint origin(const QRect &room, int height);

private:
    explicit MeetingPanelController(MeetingModel *meeting);

    MeetingModel *m_meeting;
    std::unique_ptr<MeetingPanel> m_panel;
};

} // namespace zelk
