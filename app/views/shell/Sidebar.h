// The navigation column at the left: Today, the Inbox places and the feature screens, the
// vault's other places under "Folders", the recent notes, and at the bottom More (a popup with
// the less frequent screens) and Settings. Every row clears the search, then navigates. Drawn
// again whenever a value it shows changes. Main thread only.
#pragma once

#include "design/PointerButton.h"
#include "model/Route.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace zelk {

class AppModel;

// One painted row: icon 16 in a 20 frame, the text (14, 13 for a note; medium when selected)
// and the badge, 32 high on the list-row surface.
class SidebarRow : public SurfaceButton
{
    Q_OBJECT

public:
    struct Facts
    {
        QString text;
        QString icon;
        Route route;
        int badge = 0;
        bool isUrgent = false;
        bool isContent = false;
    };
    SidebarRow(const Facts &facts, bool isSelected, QWidget *parent = nullptr);
    const Facts &facts() const { return m_facts; }
    // The badge as drawn, empty without one.
    QString badgeText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Facts m_facts;
};

// The 220-wide popup of the More button.
class MorePopup : public QWidget
{
    Q_OBJECT

public:
    explicit MorePopup(QWidget *parent);
    QList<SidebarRow *> rows() const { return findChildren<SidebarRow *>(); }

Q_SIGNALS:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

class Sidebar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int width = 240;
    explicit Sidebar(AppModel *model, QWidget *parent = nullptr);

    // The rows of the scrolling part, top to bottom.
    QList<SidebarRow *> rows() const;
    // The section headings, in order.
    QStringList headings() const;
    SidebarRow *moreButton() const { return m_more; }
    SurfaceButton *settingsButton() const { return m_settings; }
    // The open popup, else null.
    MorePopup *morePopup() const { return m_popup; }
    bool showsMore() const { return m_popup != nullptr; }
    void setShowsMore(bool shows);
    // The routes of the popup; the More button is highlighted while the sidebar route is one.
    QList<Route> moreRoutes() const;

private:
    void rebuild();
    void navigate(const Route &route);
    SidebarRow *addRow(QVBoxLayout *layout, const SidebarRow::Facts &facts, std::optional<bool> highlight = {});
    void fillPopup(MorePopup *popup);

    AppModel *m_model;
    QScrollArea *m_scroll;
    QPointer<QWidget> m_content;
    SidebarRow *m_more = nullptr;
    SurfaceButton *m_settings;
    QPointer<MorePopup> m_popup;
    QWidget *m_bottom;
};

} // namespace zelk
