/*
 * Shows the results of the context check as a fixed column of widgets: a header, an all-clear
 * panel and one box per kind of issue. The constructor builds them all once, and refresh() then
 * changes only their visibility and contents. It runs ContextHealth::check on the model's snapshot
 * and splits the result by kind into the groups. Each group's id list feeds a Paged, which calls
 * row() to build the widget for an index. Snapshot changes, the minute timer and showEvent() lead
 * to refresh(); while the view is hidden, a snapshot change only marks it stale.
 */
#include "views/review/ContextHealthView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/Mascot.h"
#include "design/Paged.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "views/shell/DetailRouting.h"

#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int pageSize = 50;

} // namespace

void ContextHealthView::registerRoute()
{
    DetailRegistry::shared().add(Route::health, {[](AppModel *model, const Route &) { return new ContextHealthView(model); }, {}, {}});
}

// The position in this table is also the index into m_groups, so both arrays must keep the same
// length, and reordering entries here reorders the boxes on screen. The titles are only marked for
// translation here; the constructor looks them up through Catalog::tr.
const std::array<ContextHealthView::Section, 6> &ContextHealthView::sections()
{
    static const std::array<Section, 6> table{{
        {ContextIssue::Kind::brokenLink, QT_TRANSLATE_NOOP("Catalog", "Broken links")},
        {ContextIssue::Kind::duplicate, QT_TRANSLATE_NOOP("Catalog", "Possible duplicates")},
        {ContextIssue::Kind::missingContext, QT_TRANSLATE_NOOP("Catalog", "Projects with no context")},
        {ContextIssue::Kind::stale, QT_TRANSLATE_NOOP("Catalog", "Not touched in 6 months")},
        {ContextIssue::Kind::empty, QT_TRANSLATE_NOOP("Catalog", "Empty notes")},
        {ContextIssue::Kind::isolated, QT_TRANSLATE_NOOP("Catalog", "Not connected to anything")},
    }};
    return table;
}

ContextHealthView::ContextHealthView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_page(new ScrollPage(QMargins(40, 32, 40, 32), 24, this)), m_minute(new QTimer(this))
{
    setObjectName(u"ContextHealthView"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_page);
    QWidget *page = m_page->page();

    auto *header = new QWidget(page);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(new PageTitle(Catalog::tr("Context health"),
                                       Catalog::tr("What makes your notes harder to trust, for you and your AI. Nothing changes here on its own."),
                                       header),
                         0, Qt::AlignBottom);
    headerRow->addStretch(1);
    m_ask = new SecondaryButton(Catalog::tr("Ask the AI about contradictions"), false, header);
    m_ask->setObjectName(u"askAboutContradictions"_s);
    headerRow->addWidget(m_ask, 0, Qt::AlignBottom);
    connect(m_ask, &Button::clicked, this, [this] {
        m_model->askAI(Catalog::tr("Check my notes for contradictions and outdated facts. List what you find with the notes "
                                   "involved, and don't change anything."));
    });
    m_page->column()->addWidget(header);

    // Its visibility is left to refresh(), which shows it exactly when the check returned no
    // issues.
    m_clear = new QWidget(page);
    m_clear->setObjectName(u"allClear"_s);
    QVBoxLayout *clear = columnLayout(m_clear, 12);
    clear->setContentsMargins(0, 40, 0, 0);
    clear->addWidget(new Mascot(Mascot::Pose::happy, 130, m_clear), 0, Qt::AlignHCenter);
    auto *clearTitle = new Label(Catalog::tr("All clear"), Theme::font(30, QFont::DemiBold), Theme::ink, m_clear);
    clearTitle->setObjectName(u"allClearTitle"_s);
    clear->addWidget(clearTitle, 0, Qt::AlignHCenter);
    clear->addWidget(new Label(Catalog::tr("Nothing to fix in your notes right now"), Theme::font(14), Theme::ink2, m_clear), 0,
                     Qt::AlignHCenter);
    m_page->column()->addWidget(m_clear);

    for (size_t i = 0; i < m_groups.size(); ++i) {
        Group &group = m_groups[i];
        group.box = new QWidget(page);
        group.box->setObjectName(u"group-"_s + ContextIssue::rawValue(sections()[i].kind));
        QVBoxLayout *stack = columnLayout(group.box, 0);
        auto *heading = new QWidget(group.box);
        auto *headingRow = new QHBoxLayout(heading);
        headingRow->setContentsMargins(0, 0, 0, 0);
        headingRow->setSpacing(6);
        auto *title = new SectionLabel(Catalog::tr(sections()[i].title), heading);
        title->setObjectName(u"groupTitle"_s);
        headingRow->addWidget(title);
        group.count = new Label(QString(), Theme::font(12), Theme::ink2, heading);
        group.count->setObjectName(u"groupCount"_s);
        // Centred on the heading's text, which keeps 10 below it.
        group.count->setContentsMargins(0, 0, 0, 10);
        headingRow->addWidget(group.count);
        headingRow->addStretch(1);
        stack->addWidget(heading);
        group.ids = new QStringListModel(group.box);
        group.list = new Paged(group.ids, pageSize, 0, nullptr, group.box);
        // The reference to the group stays valid because m_groups is a fixed array inside this
        // view. Rows are looked up by index alone, so group.issues must match group.ids in length
        // and order.
        group.list->setRowWidgets([this, &group](const QModelIndex &index) { return row(group.issues.at(index.row())); });
        stack->addWidget(group.list);
        // Stays hidden until refresh() finds an issue of this kind; list() reads this flag too.
        group.box->hide();
        m_page->column()->addWidget(group.box);
    }
    m_page->finish();

    connect(model, &AppModel::snapshotChanged, this, [this] {
        if (isVisible())
            refresh();
        else
            m_stale = true;
    });
    // Single shot, armed again after each run, so every wait is measured afresh from the model's
    // clock and delays don't add up.
    m_minute->setSingleShot(true);
    connect(m_minute, &QTimer::timeout, this, [this] {
        refresh();
        armMinute();
    });
    // Fills the screen before it is first shown, so issues() and list() already answer then.
    refresh();
}

// Gives null for a kind without issues. isHidden() looks at the box's own flag, so the answer is
// right even while the whole screen is not visible.
Paged *ContextHealthView::list(ContextIssue::Kind kind) const
{
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (sections()[i].kind == kind)
            return m_groups[i].box->isHidden() ? nullptr : m_groups[i].list;
    return nullptr;
}

void ContextHealthView::refresh()
{
    m_stale = false;
    const QDateTime now = m_model->now();
    // Whole minutes since the epoch, rounded down: 125 seconds gives minute 2. showEvent()
    // compares against it.
    m_checkedMinute = now.toSecsSinceEpoch() / 60;
    QList<ContextIssue> issues = ContextHealth::check(m_model->snapshot(), now);
    // The counter goes up on every run, including those that return here. The first run always
    // continues, even when its result equals the initially empty m_issues.
    if (m_checks++ > 0 && issues == m_issues)
        return;
    m_issues = std::move(issues);
    m_clear->setVisible(m_issues.isEmpty());
    for (size_t i = 0; i < m_groups.size(); ++i) {
        Group &group = m_groups[i];
        QList<ContextIssue> mine;
        for (const ContextIssue &issue : std::as_const(m_issues))
            if (issue.kind == sections()[i].kind)
                mine.append(issue);
        group.box->setVisible(!mine.isEmpty());
        // An unchanged group keeps its model untouched, since setting the string list resets the
        // model and would make the list start over.
        if (mine == group.issues)
            continue;
        // Must come before setStringList() below: the model's reset may make the list ask for rows
        // at once, and row() is given entries of group.issues by index.
        group.issues = std::move(mine);
        group.count->setText(QString::number(group.issues.size()));
        QStringList ids;
        ids.reserve(group.issues.size());
        for (const ContextIssue &issue : std::as_const(group.issues))
            ids.append(issue.id());
        group.ids->setStringList(ids);
    }
}

// Broken links and duplicates use the issue's detail, with an empty string standing in when there
// is none; the other kinds show where the note or folder lies.
QString ContextHealthView::detail(const ContextIssue &issue)
{
    switch (issue.kind) {
    case ContextIssue::Kind::brokenLink:
        return Catalog::fill(Catalog::tr("Points to “%@”, which doesn't exist."), {issue.detail.value_or(QString())});
    case ContextIssue::Kind::duplicate:
        return Catalog::fill(Catalog::tr("Looks like %@"), {DisplayText::breadcrumb(issue.detail.value_or(QString()))});
    default: return DisplayText::breadcrumb(issue.path);
    }
}

void ContextHealthView::open(const ContextIssue &issue)
{
    // Only a top-level folder is looked up as a place: "Work" is, "Work/Plans" is not. If no place
    // is found, it opens as an ordinary folder below.
    if (issue.isFolder && !issue.path.contains(QLatin1Char('/'))) {
        if (const std::optional<Organization::Place> place = m_model->place(issue.path)) {
            m_model->setRoute(m_model->route(*place));
            return;
        }
    }
    m_model->setRoute(issue.isFolder ? Route::folder(issue.path) : Route::noteWith(issue.path));
}

QWidget *ContextHealthView::row(const ContextIssue &issue)
{
    QHBoxLayout *content = nullptr;
    // rowButton() sets content to the button's layout, which is why it is passed in as null.
    Button *button = rowButton(52, content);
    button->setObjectName(u"issueRow"_s);
    button->setProperty("issuePath", issue.path);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new ElidedLabel(issue.title, Theme::font(13, QFont::Medium), Theme::ink, button);
    title->setObjectName(u"issueTitle"_s);
    auto *second = new ElidedLabel(detail(issue), Theme::font(12), Theme::ink2, button);
    second->setObjectName(u"issueDetail"_s);
    texts->addWidget(title);
    texts->addWidget(second);
    content->addLayout(texts, 1);
    content->addWidget(new Icon(u"chevron-right"_s, 13, Theme::ink3, button));
    // The issue is captured by value because refresh() may replace group.issues while this button
    // still exists.
    connect(button, &Button::clicked, this, [this, issue] { open(issue); });
    return button;
}

// Waits for the rest of the current minute: at 45.250 seconds past, 14750 ms. The lower bound of
// 20 ms keeps a start just before the boundary from firing almost at once; exactly on the minute
// the wait is the full 60000 ms. Starting a running timer restarts it, so repeated calls never
// leave two pending.
void ContextHealthView::armMinute()
{
    const qint64 intoMinute = m_model->now().time().msecsSinceStartOfDay() % 60000;
    m_minute->start(int(std::clamp<qint64>(60000 - intoMinute, 20, 60000)));
}

void ContextHealthView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown again: the vault may have changed or the clock moved on meanwhile.
    if (m_stale || m_model->now().toSecsSinceEpoch() / 60 != m_checkedMinute)
        refresh();
    armMinute();
}

// Without the stop the check would go on running each minute while hidden; showEvent() arms the
// timer again and catches up on what was missed.
void ContextHealthView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_minute->stop();
}

} // namespace zelk
