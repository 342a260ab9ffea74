/*
 * Walks the user through a four-step review, and shows a done page while the last review is recent
 * enough. The step, the focus texts and the review-again flag live in the model: buttons and
 * shortcuts change them there, and the model's signals lead back to refresh(), which picks the
 * done page or the current step. showDone() and showStep() compare a text key with that of the
 * page they built last and leave its widgets alone when it matches. While the screen is visible a
 * timer refreshes it as the minute turns; a new snapshot or unsorted list that arrives while it is
 * hidden marks it stale for showEvent().
 */
#include "views/review/ReviewView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/Mascot.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "services/ContextHealth.h"
#include "services/Insights.h"
#include "services/Sources.h"
#include "views/shell/DetailRouting.h"

#include <QtMath>
#include <QPainter>
#include <QShortcut>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int columnWidth = 760;
// Steps run from 0 to stepCount - 1. The progress bar, the clamp in refresh() and the choice of
// footer buttons use this count, but the switches in showStep() list their cases by hand, so a new
// step needs a case in both.
constexpr int stepCount = 4;

// `inner` at most 760 wide, centred in the row.
void addCentred(QBoxLayout *outer, QWidget *inner)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    inner->setMaximumWidth(columnWidth);
    // Expanding lets the widget grow up to the maximum set above; its vertical policy is kept, so
    // its height behaves as before.
    inner->setSizePolicy(QSizePolicy::Expanding, inner->sizePolicy().verticalPolicy());
    row->addStretch(1);
    // The factor 1000 against 1 on each side gives the widget nearly all the width of a narrow
    // row; once it reaches its maximum, the two stretches share the rest and centre it.
    row->addWidget(inner, 1000);
    row->addStretch(1);
    outer->addLayout(row);
}

Label *text(QWidget *parent, const QString &value, const QFont &font, const ZColor &color, const char *name)
{
    auto *label = new Label(value, font, color, parent);
    // Titles and names may contain characters that look like markup; as plain text they are drawn
    // literally.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// Four capsules, 5 high and 5 apart: the steps reached in the accent colour.
class ReviewProgress : public QWidget
{
public:
    explicit ReviewProgress(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"reviewProgress"_s);
        setFixedHeight(5);
    }
    void setStep(int step)
    {
        if (step != m_step) {
            m_step = step;
            update();
        }
    }
    int step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal gap = 5;
        // The three gaps come off before dividing: at 760 wide, (760 - 15) / 4 = 186.25 per
        // capsule, starting at 0, 191.25, 382.5 and 573.75, so the last one ends exactly at 760.
        const qreal width = (this->width() - gap * (stepCount - 1)) / stepCount;
        ZColor off = Theme::ink3;
        off.opacity = 0.22;
        for (int i = 0; i < stepCount; ++i) {
            // The current step counts as reached: step 0 already lights one capsule and step 3
            // lights all four.
            painter.setBrush(i <= m_step ? Theme::accent() : off.color());
            painter.drawPath(Shapes::capsule(QRectF(i * (width + gap), 0, width, height())));
        }
    }

private:
    int m_step = 0;
};

void ReviewView::registerRoute()
{
    DetailRegistry::shared().add(Route::review, {[](AppModel *model, const Route &) { return new ReviewView(model); }, {}, {}});
}

// Builds the fixed frame once: the done holder, and the steps holder with its progress bar, page
// and footer. Their changing content is left to refresh(), so the closing call to it needs every
// widget, both shortcuts and the timer to exist already.
ReviewView::ReviewView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_done(new QWidget(this)), m_review(new QWidget(this)), m_minute(new QTimer(this))
{
    setObjectName(u"ReviewView"_s);
    auto *outer = columnLayout(this, 0);
    m_done->setObjectName(u"reviewDone"_s);
    outer->addWidget(m_done);
    outer->addWidget(m_review);
    columnLayout(m_done, 0);

    m_review->setObjectName(u"reviewSteps"_s);
    QVBoxLayout *steps = columnLayout(m_review, 0);
    m_progress = new ReviewProgress(m_review);
    auto *progressBox = new QVBoxLayout;
    progressBox->setContentsMargins(40, 20, 40, 0);
    addCentred(progressBox, m_progress);
    steps->addLayout(progressBox);
    m_page = new ScrollPage(QMargins(40, 28, 40, 28), 16, m_review);
    steps->addWidget(m_page, 1);

    auto *footer = new QWidget(m_review);
    auto *footerRow = new QHBoxLayout(footer);
    m_back = new QuietButton(Catalog::tr("Back"), 12, Theme::ink2, footer);
    m_back->setObjectName(u"back"_s);
    m_continue = new PrimaryButton(Catalog::tr("Continue"), false, footer);
    m_continue->setObjectName(u"continue"_s);
    m_finish = new PrimaryButton(Catalog::tr("Finish review"), false, footer);
    m_finish->setObjectName(u"finishReview"_s);
    footerRow->addWidget(m_back);
    footerRow->addStretch(1);
    footerRow->addWidget(m_continue);
    footerRow->addWidget(m_finish);
    // The buttons' ring lies beside them: the row holds that room, the margins around it give it back.
    const int ring = qCeil(m_finish->hoverBorder()->outset());
    footerRow->setContentsMargins(ring, ring, ring, ring);
    auto *footerBox = new QVBoxLayout;
    footerBox->setContentsMargins(40 - ring, 16 - ring, 40 - ring, 16 - ring);
    addCentred(footerBox, footer);
    // Must follow addCentred(), which caps the width at 760. With a ring of 3 the footer may be
    // 766 wide, and its own margins take 6 of that, so the buttons still line up with the 760 wide
    // page column.
    footer->setMaximumWidth(columnWidth + 2 * ring);
    steps->addLayout(footerBox);

    connect(m_back, &Button::clicked, this, [this] { m_model->setReviewStep(std::max(0, m_model->reviewStep() - 1)); });
    connect(m_continue, &Button::clicked, this, &ReviewView::advance);
    connect(m_finish, &Button::clicked, this, [this] { m_model->finishReview(); });
    // The default action of steps 0 to 2; step 3 finishes only by its button.
    m_return = new QShortcut(QKeySequence(Qt::Key_Return), this, this, &ReviewView::advance, Qt::WidgetWithChildrenShortcut);
    // Qt reports the main Return key and the keypad's Enter as different keys, so each needs its
    // own shortcut. refresh() keeps both enabled or disabled together.
    m_enter = new QShortcut(QKeySequence(Qt::Key_Enter), this, this, &ReviewView::advance, Qt::WidgetWithChildrenShortcut);

    // A snapshot while hidden is worked out when the screen shows again.
    auto follow = [this] {
        if (isVisible())
            refresh();
        else
            m_stale = true;
    };
    connect(model, &AppModel::snapshotChanged, this, follow);
    connect(model, &AppModel::unsortedChanged, this, follow);
    // Unlike the data signals above, a change of step or of the review-again flag refreshes at
    // once, even while the screen is hidden.
    connect(model, &AppModel::reviewStepChanged, this, &ReviewView::refresh);
    connect(model, &AppModel::reviewAgainChanged, this, &ReviewView::refresh);
    // Single shot, because the wait differs each time: armMinute() measures anew after every
    // refresh, so the timer stays on the minute boundary and does not drift.
    m_minute->setSingleShot(true);
    connect(m_minute, &QTimer::timeout, this, [this] {
        refresh();
        armMinute();
    });
    refresh();
}

QString ReviewView::nextReviewText(const QDateTime &now, const QLocale &locale)
{
    // Tomorrow by the calendar, not 24 hours on: a day shortened by a clock change would
    // otherwise still be today at its end.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate tomorrow = now.toTimeZone(zone).date().addDays(1);
    // startOfDay() gives the first moment that exists on that date in the zone, which also holds
    // where a clock change skips midnight.
    const QDateTime next = Insights::nextReview(tomorrow.startOfDay(zone), zone);
    return Catalog::fill(Catalog::tr("Next one on %@"), {DisplayText::formatted(next, u"EEEEMMMd"_s, locale)});
}

// Done means that a last review exists and lies less than doneForSeconds back by the model's
// clock; at exactly that many seconds the steps are shown again. A last review later than the
// clock gives a negative difference and counts as done too.
bool ReviewView::isDoneThisWeek() const
{
    const std::optional<QDateTime> last = Sources::lastReview(m_model->snapshot());
    return last && last->secsTo(m_model->now()) < doneForSeconds;
}

// The one place that decides between the done page and the steps. It also clears the stale mark
// and notes the minute it ran in, which showEvent() compares with the clock to see whether the
// texts may have aged.
void ReviewView::refresh()
{
    const QDateTime now = m_model->now();
    m_stale = false;
    m_refreshedMinute = now.toSecsSinceEpoch() / 60;
    const bool done = isDoneThisWeek() && !m_model->reviewAgain();
    m_doneShown = done;
    m_done->setVisible(done);
    m_review->setVisible(!done);
    // The model's step is taken as it comes and brought into range for display: 7 shows step 3 and
    // -1 shows step 0.
    const int step = std::clamp(m_model->reviewStep(), 0, stepCount - 1);
    m_return->setEnabled(!done && step < stepCount - 1);
    m_enter->setEnabled(m_return->isEnabled());
    if (done) {
        // Forgetting the key of the page being left makes it build afresh on return. Step 3
        // depends on this: its key is always "3", so its fields would otherwise still hold the
        // texts of the earlier visit.
        m_pageKey.clear();
        showDone(now);
    } else {
        m_doneKey.clear();
        showStep(step, now);
    }
}

void ReviewView::advance()
{
    // Shared by the Continue button and both shortcuts, so the limit is checked here as well: it
    // does nothing on the done page or on the last step, and so cannot finish a review.
    if (m_doneShown || m_model->reviewStep() >= stepCount - 1)
        return;
    m_model->setReviewStep(m_model->reviewStep() + 1);
}

void ReviewView::showDone(const QDateTime &now)
{
    const QString next = nextReviewText(now);
    // The date line is the only part of this page that varies, so the text itself serves as the
    // key; a refresh every minute on the same day normally ends here.
    if (next == m_doneKey)
        return;
    m_doneKey = next;
    QLayout *outer = m_done->layout();
    // takeAt() returns null once the layout is empty, which ends the loop. Deleting a layout item
    // does not delete its widget, so the widget is discarded separately, and before the item that
    // leads to it.
    while (QLayoutItem *item = outer->takeAt(0)) {
        if (item->widget())
            discard(item->widget());
        delete item;
    }
    auto *content = new QWidget(m_done);
    QVBoxLayout *box = columnLayout(content, 14);
    box->addStretch(1);
    box->addWidget(new Mascot(Mascot::Pose::happy, 140, content), 0, Qt::AlignHCenter);
    box->addWidget(text(content, Catalog::tr("Review done"), Theme::font(30, QFont::DemiBold), Theme::ink, "doneTitle"), 0,
                   Qt::AlignHCenter);
    box->addWidget(text(content, next, Theme::font(14), Theme::ink2, "nextReview"), 0, Qt::AlignHCenter);
    auto *again = new SecondaryButton(Catalog::tr("Review again"), false, content);
    again->setObjectName(u"reviewAgain"_s);
    connect(again, &Button::clicked, this, [this] { m_model->setReviewAgain(true); });
    box->addWidget(again, 0, Qt::AlignHCenter);
    box->addStretch(1);
    outer->addWidget(content);
    // A child created under a parent that is already visible starts out hidden, so it is shown
    // explicitly.
    content->show();
    // Counts real builds of either page; a refresh that ends at a matching key leaves it
    // unchanged.
    ++m_builds;
}

void ReviewView::showStep(int step, const QDateTime &now)
{
    // The bar and the footer are set before the key is compared, so they are right even when the
    // page itself is kept.
    m_progress->setStep(step);
    m_back->setVisible(step >= 1);
    m_continue->setVisible(step < stepCount - 1);
    m_finish->setVisible(step >= stepCount - 1);

    // Worked out first; the page is built again only when what it shows changed.
    const VaultSnapshot &snapshot = m_model->snapshot();
    StepFigures figures;
    // The key starts with the step, so moving to another step always rebuilds. Twelve unsorted
    // notes on step 0 give "0|12"; step 2 with three issues and one area quiet for nine days gives
    // "2|3|", the area's id and "|9".
    QString key = QString::number(step);
    switch (step) {
    case 0:
        figures.unsorted = m_model->unsorted().size();
        key += u'|' + QString::number(figures.unsorted);
        break;
    case 1:
        figures.projects = Insights::stalledProjects(snapshot, now);
        figures.archive = snapshot.organization.place(Bucket::archive);
        // The archive's title is part of the move button's text, so a new title has to rebuild the
        // rows.
        if (figures.archive)
            key += u'|' + m_model->title(*figures.archive);
        for (const CollectionSummary &project : std::as_const(figures.projects))
            key += u'|' + project.id();
        break;
    case 2:
        figures.areas = Insights::untouchedAreas(snapshot, now);
        figures.issues = ContextHealth::check(snapshot, now).size();
        key += u'|' + QString::number(figures.issues);
        for (const CollectionSummary &area : std::as_const(figures.areas))
            key += u'|' + area.id() + u'|' + QString::number(area.lastActivity ? area.daysQuiet(now) : -1);
        break;
    // Step 3 adds nothing to its key, so typing in a focus field, which writes to the model,
    // cannot trigger a rebuild that would replace the field under the cursor.
    default: break;
    }
    if (key == m_pageKey)
        return;
    // Built without a parent while the old page is still in place; it gets its parent below, once
    // the scroll page has been emptied.
    auto *content = new QWidget;
    content->setObjectName(u"step%1"_s.arg(step));
    QVBoxLayout *column = columnLayout(content, 16);
    switch (step) {
    case 0:
        column->addWidget(header(content, Catalog::tr("Empty the Inbox"),
                                 Catalog::tr("Decide where each note belongs. Delete what no longer matters."), Mascot::Pose::hello));
        inbox(column, content, figures);
        break;
    case 1:
        column->addWidget(header(content, Catalog::tr("Check your projects"),
                                 Catalog::tr("If one stopped, pick it back up or archive it."), Mascot::Pose::think));
        projects(column, content, figures);
        break;
    case 2:
        column->addWidget(header(content, Catalog::tr("Look at what you look after"),
                                 Catalog::tr("Noticing is enough. It can become a task later."), Mascot::Pose::think));
        context(column, content, now, figures);
        break;
    default:
        column->addWidget(header(content, Catalog::tr("Choose what matters next"),
                                 Catalog::tr("Up to three things. They become tasks."), Mascot::Pose::idea));
        focus(column, content);
        break;
    }
    m_pageKey = key;
    m_page->clear();
    auto *holder = new QWidget(m_page->page());
    auto *holderRow = new QVBoxLayout(holder);
    holderRow->setContentsMargins(0, 0, 0, 0);
    content->setParent(holder);
    addCentred(holderRow, content);
    m_page->column()->addWidget(holder);
    m_page->finish();
    holder->show();
    ++m_builds;
}

QWidget *ReviewView::header(QWidget *parent, const QString &title, const QString &subtitle, int pose)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    // The pose arrives as a plain int and is turned back into the enum value before a Mascot::Pose
    // is made from it.
    row->addWidget(new Mascot(Mascot::Pose(Mascot::Pose::Value(pose)), 72, box), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(text(box, title, Theme::font(30, QFont::DemiBold), Theme::ink, "stepTitle"));
    texts->addWidget(text(box, subtitle, Theme::font(14), Theme::ink2, "stepSubtitle"));
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignVCenter);
    return box;
}

// Makes the single line a step shows when it has nothing to list; despite the name it removes
// nothing.
QWidget *ReviewView::clear(QWidget *parent, const QString &value)
{
    Label *label = text(parent, value, Theme::font(14), Theme::ink2, "stepClear");
    label->setContentsMargins(0, 8, 0, 0);
    return label;
}

void ReviewView::inbox(QVBoxLayout *column, QWidget *parent, const StepFigures &figures)
{
    const qsizetype count = figures.unsorted;
    if (count == 0) {
        column->addWidget(clear(parent, Catalog::tr("Nothing waiting. On to the next one.")));
        return;
    }
    const QString sort = Catalog::tr("%n notes to sort", nullptr, int(count));
    column->addWidget(text(parent, sort, Theme::font(15, QFont::Medium), Theme::ink, "toSort"));
    auto *open = new SecondaryButton(Catalog::tr("Open Inbox"), false, parent);
    open->setObjectName(u"openInbox"_s);
    connect(open, &Button::clicked, this, [this] { m_model->setRoute(Route::inbox); });
    column->addWidget(open, 0, Qt::AlignLeft);
}

void ReviewView::projects(QVBoxLayout *column, QWidget *parent, const StepFigures &figures)
{
    const QList<CollectionSummary> &stalled = figures.projects;
    const std::optional<Organization::Place> &archive = figures.archive;
    // Without an archive place the text stays empty and the rows below get no move button, so the
    // empty text is never shown.
    const QString moveText = archive ? Catalog::fill(Catalog::tr("Move to %@"), {m_model->title(*archive)}) : QString();
    if (stalled.isEmpty()) {
        column->addWidget(clear(parent, Catalog::tr("Nothing has gone quiet.")));
        return;
    }
    auto *list = new QWidget(parent);
    QVBoxLayout *rows = columnLayout(list, 0);
    for (const CollectionSummary &project : stalled) {
        auto *row = new Row(48, list);
        row->setObjectName(u"stalledProject"_s);
        row->setProperty("folderID", project.id());
        auto *name = new ElidedLabel(project.name(), Theme::font(13, QFont::Medium), Theme::ink, row);
        name->setObjectName(u"projectName"_s);
        row->content()->addWidget(name, 1);
        auto *open = new SecondaryButton(Catalog::tr("Open"), true, row);
        open->setObjectName(u"openProject"_s);
        // The id is copied into the lambda: `project` refers to a list that belongs to showStep()
        // and is gone by the time of a click. The folder and place of the move button are copied
        // for the same reason.
        connect(open, &Button::clicked, this, [this, id = project.id()] { m_model->setRoute(Route::folder(id)); });
        row->content()->addWidget(open);
        if (archive) {
            auto *move = new SecondaryButton(moveText, true, row);
            move->setObjectName(u"archiveProject"_s);
            connect(move, &Button::clicked, this, [this, folder = project.folder, place = *archive] { m_model->move(folder, place); });
            row->content()->addWidget(move);
        }
        rows->addWidget(row);
    }
    column->addWidget(list);
}

// Lists the quiet areas and the number of issues independently, so either can appear alone; the
// reassuring line comes only when both are absent. `now` is the same moment the key was worked out
// with, so the days shown match those in the key.
void ReviewView::context(QVBoxLayout *column, QWidget *parent, const QDateTime &now, const StepFigures &figures)
{
    const QList<CollectionSummary> &quiet = figures.areas;
    const qsizetype issues = figures.issues;
    if (!quiet.isEmpty()) {
        auto *list = new QWidget(parent);
        QVBoxLayout *rows = columnLayout(list, 0);
        for (const CollectionSummary &area : quiet) {
            const QString days = area.lastActivity
                                     ? Catalog::tr("Quiet for %n days", nullptr, int(area.daysQuiet(now)))
                                     : Catalog::tr("No notes yet");
            QHBoxLayout *content = nullptr;
            // rowButton() sets `content` to the layout inside the button, which then takes the
            // name and the days.
            Button *button = rowButton(44, content, list);
            button->setObjectName(u"quietArea"_s);
            button->setProperty("folderID", area.id());
            content->addWidget(new ElidedLabel(area.name(), Theme::font(13, QFont::Medium), Theme::ink, button), 1);
            content->addWidget(text(button, days, Theme::font(12), Theme::ink2, "quietDays"));
            connect(button, &Button::clicked, this, [this, id = area.id()] { m_model->setRoute(Route::folder(id)); });
            rows->addWidget(button);
        }
        column->addWidget(list);
    }
    if (issues > 0) {
        const QString check = Catalog::tr("%n things to check in your notes", nullptr, int(issues));
        column->addWidget(text(parent, check, Theme::font(15, QFont::Medium), Theme::ink, "toCheck"));
        auto *open = new SecondaryButton(Catalog::tr("Open context health"), false, parent);
        open->setObjectName(u"openHealth"_s);
        connect(open, &Button::clicked, this, [this] { m_model->setRoute(Route::health); });
        column->addWidget(open, 0, Qt::AlignLeft);
    }
    if (quiet.isEmpty() && issues == 0)
        column->addWidget(clear(parent, Catalog::tr("Your notes are in good shape.")));
}

void ReviewView::focus(QVBoxLayout *column, QWidget *parent)
{
    for (int i = 0; i < 3; ++i) {
        auto *field = new ZelkField(Catalog::tr("What matters this week?"), 40, Theme::panel, parent);
        field->setObjectName(u"focus%1"_s.arg(i));
        field->setTextSize(14);
        field->setCornerRadius(9);
        // value(i) gives an empty string when the model holds fewer than three texts. The text is
        // set before the signal is connected, so filling the field does not write back to the
        // model.
        field->setText(m_model->reviewFocus().value(i));
        connect(field, &ZelkField::textChanged, this, [this, i](const QString &value) {
            QStringList texts = m_model->reviewFocus();
            // Padding to three makes the index below valid: with an empty list, typing "Call" in
            // the second field stores "", "Call", "".
            while (texts.size() < 3)
                texts.append(QString());
            texts[i] = value;
            m_model->setReviewFocus(texts);
        });
        column->addWidget(field);
    }
}

void ReviewView::armMinute()
{
    // Waits for the rest of the current minute: at 45.25 seconds past, 60000 - 45250 = 14750 ms.
    // The lower bound of 20 ms keeps a timer that fires just before the boundary from restarting
    // with almost no wait.
    const qint64 intoMinute = m_model->now().time().msecsSinceStartOfDay() % 60000;
    m_minute->start(int(std::clamp<qint64>(60000 - intoMinute, 20, 60000)));
}

void ReviewView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches up on what was missed while hidden: data marked stale, or a minute that has since
    // turned. Otherwise the page is still current, and only the timer, stopped by hideEvent(), has
    // to start again.
    if (m_stale || m_model->now().toSecsSinceEpoch() / 60 != m_refreshedMinute)
        refresh();
    armMinute();
}

void ReviewView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_minute->stop();
}

} // namespace zelk
