// The working window: the sidebar, and beside it the header over the detail area, which shows
// the search results while a search is typed and otherwise the route's screen, on a card
// clipped to radius 16 with a hairline (an open page on Today, Meetings and Notes), with the
// notice over it. The background loops registered by the features live exactly as long as the
// main view. Main thread only.
#pragma once

#include "views/shell/ToastView.h"

#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace zelk {

class AppModel;
class DetailView;
class HeaderBar;

class SearchResultsView;
class Sidebar;


// The card that holds the detail area's content.
class DetailArea : public QWidget
{
    Q_OBJECT

public:
    static constexpr int radius = 16;
    DetailArea(AppModel *model, QWidget *parent = nullptr);
    bool isOpenPage() const;
    // The search results or the route's screen, whichever is shown.
    QWidget *content() const { return m_content; }
    DetailView *detail() const;
    SearchResultsView *results() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();

    AppModel *m_model;
    QPointer<QWidget> m_content;
    QWidget *m_border;
    bool m_searching = false;
};

class MainView : public QWidget
{
    Q_OBJECT

public:
    // A loop of a feature: started when a main view is made, given the view as its owner, so it
    // ends when the view goes.
    using Loop = std::function<void(AppModel *model, QObject *owner)>;
    // Returns what `removeLoop` takes.
    static int addLoop(Loop loop);
    static void removeLoop(int id);

    MainView(AppModel *model, QWidget *parent = nullptr, std::unique_ptr<NoticeClock> clock = nullptr);
    Sidebar *sidebar() const { return m_sidebar; }
    HeaderBar *header() const { return m_header; }
    DetailArea *detailArea() const { return m_area; }
    ToastView *toast() const { return m_toast; }
    // On the tasks screen in the day or week mode, with no search typed and the hours wanted.
    bool showsHours() const;
    // The hours panel at the right, or null while it is not shown.
    QWidget *hoursPanel() const { return m_hours; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static QMap<int, Loop> &loops();
    void followHours();

    Sidebar *m_sidebar;
    HeaderBar *m_header;
    DetailArea *m_area;
    ToastView *m_toast;
    AppModel *m_model;
    QLayout *m_centre;
    QPointer<QWidget> m_hours;
};

} // namespace zelk
