/*
 * Sorts the vault's source notes into three lists and draws a section for each that is not empty,
 * below a header and a drop zone. redraw() builds the page anew whenever the snapshot, the AI jobs
 * or the proposals change, so rows keep no state; only the drop zone is carried over. Buttons and
 * drops call the model and touch no widget themselves: what they change shows up through the next
 * redraw. status() decides what a row offers from the note's job and the proposals that cite it.
 */
#include "views/sources/SourcesView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/Paged.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "design/ToolTip.h"
#include "model/AppModel.h"
#include "services/Proposal.h"
#include "services/Sources.h"
#include "views/shell/DetailRouting.h"

#include <QtMath>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QSet>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qreal dropRadius = 12;

// The first two kinds get a status with an action and differ in which call of the model it makes.
// A used row shows a date instead.
enum RowKind { waitingRow, conversationRow, usedRow };

QWidget *spinner(QWidget *parent) { return new Spinner(parent); }

QHBoxLayout *rowLayout(QWidget *widget, int spacing)
{
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QColor soft() { return Theme::accentSoft().color(); }

} // namespace

SourceDropZone::SourceDropZone(AppModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(u"dropZone"_s);
    setAcceptDrops(true);
    setMinimumHeight(92);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);
    column->setAlignment(Qt::AlignCenter);
    // rgb() carries the alpha in its top byte, and the mask removes it: 0xFF3366CC becomes
    // 0x3366CC. Both arguments get the same value.
    column->addWidget(new Icon(u"file"_s, 22, ZColor(Theme::accent().rgb() & 0xFFFFFF, Theme::accent().rgb() & 0xFFFFFF), this),
                      0, Qt::AlignHCenter);
    m_reading = new QWidget(this);
    auto *reading = new QVBoxLayout(m_reading);
    reading->setContentsMargins(0, 0, 0, 0);
    reading->setSpacing(6);
    reading->addWidget(spinner(m_reading), 0, Qt::AlignHCenter);
    auto *readingText = new Label(Catalog::tr("Reading the files…"), Theme::font(13, QFont::Medium), Theme::ink2, m_reading);
    readingText->setObjectName(u"dropText"_s);
    reading->addWidget(readingText, 0, Qt::AlignHCenter);
    column->addWidget(m_reading, 0, Qt::AlignHCenter);
    auto *idle = new Label(Catalog::tr("Drop PDFs or text files here"), Theme::font(13, QFont::Medium), Theme::ink2, this);
    idle->setObjectName(u"dropText"_s);
    m_idle = idle;
    column->addWidget(m_idle, 0, Qt::AlignHCenter);
    connect(model, &AppModel::isReadingSourcesChanged, this, &SourceDropZone::follow);
    follow();
}

void SourceDropZone::follow()
{
    // One flag of the model drives both parts, so exactly one of the spinner block and the idle
    // text is meant to show at a time.
    m_reading->setVisible(m_model->isReadingSources());
    m_idle->setVisible(!m_model->isReadingSources());
}

QColor SourceDropZone::fillColor() const { return m_targeted ? soft() : Theme::surface().color(); }

QColor SourceDropZone::borderColor() const { return m_targeted ? Theme::accent() : Theme::line.color(); }

void SourceDropZone::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    Shapes::fill(painter, rect(), dropRadius, fillColor());
    QPen pen(borderColor(), 1);
    pen.setDashPattern({5, 5});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Shapes::roundedRect(area, dropRadius - 0.5));
}

void SourceDropZone::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    update();
}

void SourceDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag without URLs is left unaccepted, so Qt sends no drop for it and the zone does not
    // light up.
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    setTargeted(true);
}

void SourceDropZone::dragLeaveEvent(QDragLeaveEvent *event)
{
    QWidget::dragLeaveEvent(event);
    setTargeted(false);
}

void SourceDropZone::dropEvent(QDropEvent *event)
{
    // Done first and on every path, as Qt sends no leave event after a drop and the zone would
    // stay lit.
    setTargeted(false);
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    event->acceptProposedAction();
    m_model->addSources(urls);
}

void SourcesView::registerRoute()
{
    // The factory ignores the route it is given, as this screen has no variants. The view is made
    // without a parent, so the caller has to place it.
    DetailRegistry::shared().add(Route::sources, {[](AppModel *model, const Route &) { return new SourcesView(model); }, {}, {}});
}

// Works from the snapshot alone and touches no widget. The one backlink index serves both
// searches.
SourcesView::Lists SourcesView::lists(const VaultSnapshot &snapshot)
{
    Lists lists;
    const BacklinkIndex backlinks(snapshot);
    lists.waiting = Sources::unprocessedSources(snapshot, backlinks);
    lists.chats = Sources::unprocessedConversations(snapshot, backlinks);
    // Used notes are those left in the sources bucket after the waiting ones and anything tagged
    // as a conversation. Of 10 notes with 3 waiting and 2 others tagged, 5 are left. A
    // conversation already dealt with is therefore in none of the three lists. Without such a
    // bucket the list stays empty.
    if (const std::optional<FolderNode> folder = snapshot.bucket(Bucket::sources)) {
        QSet<QString> waiting;
        for (const Note &note : lists.waiting)
            waiting.insert(note.id);
        for (const Note &note : folder->allNotes())
            if (!waiting.contains(note.id) && !note.tags.contains(Sources::conversationTag))
                lists.done.append(note);
        // Newest first. The sort is stable, so notes with the same time keep the folder's order
        // and do not change places between redraws.
        std::stable_sort(lists.done.begin(), lists.done.end(),
                         [](const Note &a, const Note &b) { return a.modified > b.modified; });
    }
    return lists;
}

SourcesView::SourcesView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_page(new ScrollPage(QMargins(40, 32, 40, 32), 24, this))
{
    setObjectName(u"SourcesView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    connect(model, &AppModel::snapshotChanged, this, &SourcesView::redraw);
    connect(model, &AppModel::aiJobsChanged, this, &SourcesView::redraw);
    connect(model, &AppModel::proposalsChanged, this, &SourcesView::redraw);
    redraw();
}

QWidget *SourcesView::header()
{
    auto *box = new QWidget(m_page->page());
    QHBoxLayout *layout = rowLayout(box, 8);
    // The title's line takes the room the buttons leave and wraps its sentence in a longer
    // language, so the buttons keep their whole labels.
    auto *title = new QWidget(box);
    auto *titleColumn = new QVBoxLayout(title);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(4);
    titleColumn->addWidget(new Label(m_model->title(), Theme::font(30, QFont::DemiBold), Theme::ink, title));
    auto *subtitle = new Label(Catalog::tr("Original material, kept as it is. What's worth keeping becomes knowledge, "
                                           "with your approval."),
                               Theme::font(13), Theme::ink2, title);
    subtitle->setWordWrap(true);
    titleColumn->addWidget(subtitle);
    layout->addWidget(title, 1, Qt::AlignBottom);
    auto *import = new SecondaryButton(Catalog::tr("Import AI conversations"), false, box);
    import->setObjectName(u"importConversations"_s);
    connect(import, &Button::clicked, this, [this] { m_model->askToImportConversations(); });
    layout->addWidget(import, 0, Qt::AlignBottom);
    auto *add = new PrimaryButton(Catalog::tr("Add files"), false, box);
    add->setObjectName(u"addFiles"_s);
    connect(add, &Button::clicked, this, [this] { m_model->chooseSources(); });
    layout->addWidget(add, 0, Qt::AlignBottom);
    // Room for the buttons' ring, which lies beside them.
    const int ring = qCeil(add->hoverBorder()->outset());
    layout->setContentsMargins(0, 0, ring, ring);
    return box;
}

// Returns a box whose column holds only the heading line; the caller adds its rows through
// box->layout(). The button may be null. Otherwise it arrives without a parent and is handed to
// the heading line, which then owns it.
QWidget *SourcesView::section(const QString &label, QWidget *button)
{
    auto *box = new QWidget(m_page->page());
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *top = new QWidget(box);
    QHBoxLayout *layout = rowLayout(top, 8);
    auto *title = new SectionLabel(label, top);
    title->setObjectName(u"sectionLabel"_s);
    layout->addWidget(title, 0, Qt::AlignBaseline);
    layout->addStretch(1);
    if (button) {
        button->setParent(top);
        layout->addWidget(button, 0, Qt::AlignTop);
    }
    column->addWidget(top);
    return box;
}

void SourcesView::redraw()
{
    const Lists lists = SourcesView::lists(m_model->snapshot());
    // Painting is held back until the page is complete, so the half-built state is never seen.
    // There must be no early return before it is switched on again at the end.
    m_page->setUpdatesEnabled(false);
    // The drop target lives on, so a drag that hovers while the lists change keeps its look.
    if (m_drop)
        m_page->column()->removeWidget(m_drop);
    m_page->clear();
    // The old list belonged to the content just cleared. The pointer stays null unless a new list
    // is made below, which happens only when something waits.
    m_waiting = nullptr;
    m_page->column()->addWidget(header());
    if (!m_drop)
        m_drop = new SourceDropZone(m_model, m_page->page());
    m_page->column()->addWidget(m_drop);

    if (!lists.waiting.isEmpty()) {
        SecondaryButton *all = nullptr;
        // With a single note the row's own button does the same, so the section button appears
        // from two on.
        if (lists.waiting.size() >= 2) {
            all = new SecondaryButton(Catalog::tr("Process all"), true);
            all->setObjectName(u"processAll"_s);
            // The handler holds a copy of the notes. The member m_waitingNotes would not do, as a
            // redraw during the loop replaces it.
            connect(all, &Button::clicked, this, [this, notes = lists.waiting] {
                for (const Note &note : notes)
                    m_model->process(note);
            });
        }
        QWidget *box = section(Catalog::fill(Catalog::tr("Waiting to process (%lld)"), {QString::number(lists.waiting.size())}), all);
        box->setObjectName(u"waiting"_s);
        // The row maker below looks notes up by row number, so this list must have the order and
        // length of the ids in the model, and must be set before the Paged list asks for its first
        // row.
        m_waitingNotes = lists.waiting;
        QStringList ids;
        for (const Note &note : lists.waiting)
            ids.append(note.id);
        auto *items = new QStringListModel(ids, box);
        m_waiting = new Paged(items, pageSize, 0, nullptr, box);
        m_waiting->setRowWidgets([this](const QModelIndex &index) {
            return row(m_waitingNotes.at(index.row()), waitingRow);
        });
        box->layout()->addWidget(m_waiting);
        m_page->column()->addWidget(box);
    }
    if (!lists.chats.isEmpty()) {
        SecondaryButton *next = nullptr;
        // The smaller of the batch size and what is there, so the label never promises more than
        // will be processed: with 3 conversations and a larger batch size it says 3. The handler
        // takes the same number from the front of the list.
        const int batch = std::min<int>(batchSize, int(lists.chats.size()));
        if (lists.chats.size() >= 2) {
            next = new SecondaryButton(Catalog::fill(Catalog::tr("Process the next %lld"), {QString::number(batch)}), true);
            next->setObjectName(u"processNext"_s);
            connect(next, &Button::clicked, this, [this, notes = lists.chats.mid(0, batch)] {
                for (const Note &note : notes)
                    m_model->processConversation(note);
            });
        }
        QWidget *box = section(Catalog::fill(Catalog::tr("AI conversations to process (%lld)"), {QString::number(lists.chats.size())}),
                               next);
        box->setObjectName(u"conversations"_s);
        // At most shownRows rows are made, while the heading counts all conversations. The others
        // move up as the list gets shorter. The used notes below are cut in the same way.
        for (const Note &note : lists.chats.mid(0, shownRows))
            box->layout()->addWidget(row(note, conversationRow));
        m_page->column()->addWidget(box);
    }
    if (!lists.done.isEmpty()) {
        QWidget *box = section(Catalog::fill(Catalog::tr("Already used (%lld)"), {QString::number(lists.done.size())}), nullptr);
        box->setObjectName(u"used"_s);
        for (const Note &note : lists.done.mid(0, shownRows))
            box->layout()->addWidget(row(note, usedRow));
        m_page->column()->addWidget(box);
    }
    m_page->finish();
    m_page->setUpdatesEnabled(true);
}

QWidget *SourcesView::row(const Note &note, int kind)
{
    // Made without a parent. The layout or list it is put into takes it over.
    auto *line = new Row(48);
    line->setObjectName(u"sourceRow"_s);
    line->setProperty("noteID", note.id);
    auto *open = new Button(QString(), line);
    open->setObjectName(u"openNote"_s);
    open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *openLayout = new QHBoxLayout(open);
    openLayout->setContentsMargins(0, 0, 0, 0);
    auto *title = new ElidedLabel(note.title, Theme::font(13, QFont::Medium), Theme::ink, open);
    // The label lies over the button, so it has to let the mouse through or a click on the title
    // would never reach the button.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    openLayout->addWidget(title);
    open->setMinimumHeight(30);
    // Keeps only the id, as the note passed in is a reference that need not outlive this call.
    connect(open, &Button::clicked, this, [this, id = note.id] { m_model->setRoute(Route::noteWith(id)); });
    line->content()->addWidget(open, 1);
    if (kind == usedRow) {
        auto *date = new Label(DisplayText::relativeLabel(note.modified), Theme::font(12), Theme::ink2, line);
        date->setObjectName(u"date"_s);
        line->content()->addWidget(date);
    } else {
        line->content()->addWidget(status(note, kind == conversationRow, line));
    }
    return line;
}

// The first case that fits wins: a job queued or running, then proposals that cite the note, then
// a failed job, then the plain offer to process. A note whose last job failed but which 2
// proposals cite thus shows the proposals and Review, not the reason for the failure.
QWidget *SourcesView::status(const Note &note, bool conversation, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(u"status"_s);
    QHBoxLayout *layout = rowLayout(box, 8);
    const auto text = [box](const QString &words, const ZColor &color) {
        auto *label = new Label(words, Theme::font(12), color, box);
        label->setObjectName(u"statusText"_s);
        return label;
    };
    // One maker for both the first try and the repeat, so they do the same thing. The click
    // handler keeps a copy of the note and picks the model's call by the kind of row.
    const auto button = [this, box, note, conversation](const QString &words) {
        auto *action = new SecondaryButton(words, true, box);
        action->setObjectName(u"statusButton"_s);
        connect(action, &Button::clicked, this, [this, note, conversation] {
            if (conversation)
                m_model->processConversation(note);
            else
                m_model->process(note);
        });
        return action;
    };
    const auto job = m_model->aiJobs().constFind(note.id);
    // The iterator may be the end one, so each use of the job below is guarded by this flag.
    const bool hasJob = job != m_model->aiJobs().constEnd();
    const std::vector<Proposal> all(m_model->proposals().begin(), m_model->proposals().end());
    const std::size_t citing = Proposal::citing(all, note).size();
    if (hasJob && (job->kind == AppModel::AIJob::queued || job->kind == AppModel::AIJob::running)) {
        layout->addWidget(spinner(box));
        // A conversation shows the spinner alone. Only a source note also says whether it is
        // running or still in line.
        if (!conversation)
            layout->addWidget(text(job->kind == AppModel::AIJob::running ? Catalog::tr("Processing…") : Catalog::tr("In line…"),
                                   Theme::ink2));
    } else if (citing > 0) {
        layout->addWidget(text(Catalog::tr("%n notes proposed", nullptr, int(citing)), Theme::ink2));
        auto *review = new SecondaryButton(Catalog::tr("Review"), true, box);
        review->setObjectName(u"review"_s);
        connect(review, &Button::clicked, this, [this] { m_model->setRoute(Route::proposals); });
        layout->addWidget(review);
    } else if (hasJob && job->kind == AppModel::AIJob::failed) {
        auto *reason = new ElidedLabel(job->reason, Theme::font(12), Theme::amber, box);
        reason->setObjectName(u"statusText"_s);
        reason->setToolTip(ToolTip::plain(job->reason));
        reason->setMaximumWidth(320);
        // The label can shorten its text, so it needs a floor or the layout could squeeze it. A
        // reason 200 wide gets its full 200; one 500 wide is held at 320 and can be read whole in
        // the tooltip.
        reason->setMinimumWidth(std::min(320, reason->sizeHint().width()));
        layout->addWidget(reason);
        layout->addWidget(button(Catalog::tr("Try again")));
    } else {
        layout->addWidget(button(Catalog::tr("Process with AI")));
    }
    return box;
}

} // namespace zelk
