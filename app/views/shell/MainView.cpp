/*
 * Lays out the working window and decides what its card holds. The search text picks between
 * results and the routed screen, and the content is swapped only when that choice flips; route and
 * mail account changes merely repaint the card's background and outline. The hours panel is added
 * and removed in the same way, from the route, the search and the planner settings. Registered
 * loops start once the view is complete, with the view as their owner.
 */
#include "views/shell/MainView.h"

#include "design/Catalog.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "model/MailModel.h"
#include "model/PlannerSettings.h"
#include "views/planner/PlannerHours.h"
#include "views/search/SearchResultsView.h"
#include "views/shell/DetailRouting.h"
#include "views/shell/HeaderBar.h"
#include "views/shell/Sidebar.h"
#include "views/shell/ToastView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The card's hairline, over the content so nothing scrolls across it.
class Border : public QWidget
{
public:
    // It covers the whole card, so without this attribute it would swallow each click meant for
    // the content below.
    Border(DetailArea *area) : QWidget(area), m_area(area) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_area->isOpenPage())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::strokeInside(painter, rect(), DetailArea::radius, Theme::line);
    }

private:
    DetailArea *m_area;
};

// The hours panel: 268 wide on the panel colour, radius 16 with a hairline, holding the
// planner day's hours.
class HoursPanel : public QWidget
{
public:
    HoursPanel(AppModel *model, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("HoursPanel"));
        setFixedWidth(268);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new PlannerHours(model, this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shapes::fill(painter, rect(), DetailArea::radius, Theme::panel.color());
        Shapes::strokeInside(painter, rect(), DetailArea::radius, Theme::line.color());
    }
};

} // namespace

DetailArea::DetailArea(AppModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made before the first `follow()`, which raises it.
    m_border = new Border(this);
    connect(model, &AppModel::searchTextChanged, this, &DetailArea::follow);
    // Whether the card is an open page depends on the route and the mail accounts, and both the
    // area and the outline read it while painting, so both are repainted.
    connect(model, &AppModel::routeChanged, this, qOverload<>(&QWidget::update));
    connect(model, &AppModel::routeChanged, m_border, qOverload<>(&QWidget::update));
    connect(model->mail(), &MailModel::accountsChanged, this, qOverload<>(&QWidget::update));
    connect(model->mail(), &MailModel::accountsChanged, m_border, qOverload<>(&QWidget::update));
    follow();
}

// A typed search is checked first: searching from Today shows the results on a card, not on the
// open page.
bool DetailArea::isOpenPage() const
{
    const Route::Kind kind = m_model->route().kind;
    if (!m_model->searchText().isEmpty())
        return false;
    // Mail's list and reader stand on the open page once there is an account; its welcome is a card.
    if (kind == Route::mail)
        return !m_model->mail()->accounts().isEmpty();
    return kind == Route::today || kind == Route::meetings || kind == Route::allNotes;
}

// Null while the search results are shown, as `results()` is null while the routed screen is.
DetailView *DetailArea::detail() const
{
    return qobject_cast<DetailView *>(m_content);
}

SearchResultsView *DetailArea::results() const
{
    return qobject_cast<SearchResultsView *>(m_content);
}

void DetailArea::follow()
{
    const bool searching = !m_model->searchText().isEmpty();
    // Going from "a" to "ab" keeps the same results view, which spares the content a rebuild at
    // each keystroke; only the step between empty and not empty gets past here.
    if (m_content && searching == m_searching)
        return;
    m_searching = searching;
    // A row of the results may be what cleared the search: it goes once its click returned.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    if (searching)
        m_content = new SearchResultsView(m_model, this);
    else
        m_content = new DetailView(m_model, this);
    layout()->addWidget(m_content);
    // A new child is stacked on top of its siblings, so the outline is lifted over it again, and
    // then the notices over the outline. The first call, from the constructor, finds no notice
    // yet.
    m_border->raise();
    for (QWidget *child : findChildren<ToastView *>(Qt::FindDirectChildrenOnly))
        child->raise();
    update();
    m_border->update();
}

void DetailArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), radius, (isOpenPage() ? Theme::surface() : ZColor(Theme::panel)).color());
}

void DetailArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The outline is not in the layout, so nothing else gives it the card's size.
    m_border->setGeometry(rect());
    // Children are cut at the rounded corners too.
    setMask(QRegion(Shapes::roundedRect(rect(), radius).toFillPolygon().toPolygon()));
}

// The map is ordered by id, so loops start in the order they were added.
QMap<int, MainView::Loop> &MainView::loops()
{
    static QMap<int, Loop> registered;
    return registered;
}

// Ids start at 1 and are not reused after a removal. A loop added while a main view exists starts
// only with the next one made.
int MainView::addLoop(Loop loop)
{
    static int last = 0;
    loops().insert(++last, std::move(loop));
    return last;
}

// Affects main views made later; a loop already started goes on with its owner. An unknown id
// changes nothing.
void MainView::removeLoop(int id)
{
    loops().remove(id);
}

MainView::MainView(AppModel *model, QWidget *parent, std::unique_ptr<NoticeClock> clock) : QWidget(parent), m_model(model)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new Sidebar(model, this);
    row->addWidget(m_sidebar);
    auto *centre = new QVBoxLayout;
    centre->setContentsMargins(0, 0, 10, 10);
    centre->setSpacing(0);
    m_header = new HeaderBar(model, this);
    centre->addWidget(m_header);
    m_area = new DetailArea(model, this);
    centre->addWidget(m_area, 1);
    row->addLayout(centre, 1);
    m_centre = centre;
    // The notice is a direct child of the card, which is where `DetailArea::follow` looks for it
    // when it restacks.
    m_toast = new ToastView(model, m_area, std::move(clock));
    connect(model, &AppModel::routeChanged, this, &MainView::followHours);
    connect(model, &AppModel::searchTextChanged, this, &MainView::followHours);
    connect(&PlannerSettings::shared(), &PlannerSettings::changed, this, &MainView::followHours);
    followHours();
    // Last, so that a loop gets a view whose sidebar, header, card and notice all exist.
    for (const Loop &loop : loops())
        loop(model, this);
}

bool MainView::showsHours() const
{
    const PlannerSettings &settings = PlannerSettings::shared();
    return m_model->route().kind == Route::tasks && m_model->searchText().isEmpty() && settings.showsHours()
           && settings.mode().isPlanner();
}

// Adds or removes the panel only when its state really changes, since three signals lead here and
// many of their changes make no difference to it.
void MainView::followHours()
{
    const bool shown = showsHours();
    if (shown == bool(m_hours))
        return;
    auto *row = static_cast<QHBoxLayout *>(layout());
    if (shown) {
        auto *side = new QVBoxLayout;
        // The top margin of 52 equals the header's height, so the panel starts level with the
        // card; the bottom margin of 10 matches the card's too.
        side->setContentsMargins(10, 52, 10, 10);
        m_hours = new HoursPanel(m_model, this);
        side->addWidget(m_hours);
        row->addLayout(side);
        // The panel's column brings its own 10 on the left. Keeping the centre's right margin
        // would make the gap 20 instead of 10.
        m_centre->setContentsMargins(0, 0, 0, 10);
    } else {
        // The panel's column was appended last, so the last item is the one to take. Nothing else
        // may be added to the row after it, or the wrong item would go.
        QLayoutItem *side = row->takeAt(row->count() - 1);
        // `takeAt` only unlinks the column, so the widget and the layout are deleted here. The
        // QPointer becomes null with the widget, which is what the check at the top relies on next
        // time.
        delete m_hours;
        delete side;
        m_centre->setContentsMargins(0, 0, 10, 10);
    }
}

void MainView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface().color());
}

} // namespace zelk
