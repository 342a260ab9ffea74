/*
 * Lists the changes waiting for a decision, each as a card with its age, a shortened diff and two
 * buttons. follow() matches the cards to the model's proposals by id and reuses those whose
 * proposal is unchanged. Each card cuts its diff down to the changed lines and their surroundings,
 * and DiffBox wraps and paints the result. A single-shot timer, run by tick() while the view is
 * visible, refreshes the ages just when one is due to change. Decisions pass through decide(),
 * which lets one run at a time and disables the buttons until the model reports back.
 */
#include "views/review/ProposalsView.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/Mascot.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "design/Shapes.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "views/shell/DetailRouting.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int boxPadding = 8;
constexpr int rowPadding = 8;
constexpr int rowVertical = 2;
constexpr int signGap = 8;
constexpr qreal boxRadius = 9;

const QFont &diffFont()
{
    // Shared by the text layouts, the width calculation and the painting, which have to agree on
    // the font for the rows to line up.
    static const QFont font = Theme::monospaced(13);
    return font;
}

const QFont &gapFont()
{
    static const QFont font = Theme::font(12);
    return font;
}

QColor withOpacity(const ZColor &color, qreal opacity)
{
    QColor resolved = color.color();
    resolved.setAlphaF(opacity);
    return resolved;
}

QHBoxLayout *rowLayout(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// --- DiffBox ---

DiffBox::DiffBox(QList<DiffRow> rows, QWidget *parent) : QWidget(parent), m_rows(std::move(rows))
{
    setObjectName(u"diffBox"_s);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag a parent layout would not call heightForWidth(), and wrapped lines would
    // get no room.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // m_laid runs parallel to m_rows, index for index. An entry without a text layout is a gap
    // row, and layOut() relies on that.
    m_laid.resize(m_rows.size());
    const QTextOption option = [] {
        QTextOption wrapping;
        // Breaks inside words too, so a long path or address cannot run out of the box.
        wrapping.setWrapMode(QTextOption::WrapAnywhere);
        return wrapping;
    }();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].line)
            continue;
        auto layout = std::make_unique<QTextLayout>(shownText(m_rows[i]), diffFont());
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        m_laid[i].text = std::move(layout);
    }
}

QString DiffBox::sign(DiffLine::Kind kind)
{
    switch (kind) {
    case DiffLine::Kind::added: return u"+"_s;
    case DiffLine::Kind::removed: return u"\u2212"_s;
    case DiffLine::Kind::same: break;
    }
    return u" "_s;
}

QString DiffBox::shownText(const DiffRow &row)
{
    if (!row.line)
        return u"\u22EF"_s;
    // A space stands in for an empty line, so its row has text to lay out.
    return row.line->text.isEmpty() ? u" "_s : row.line->text;
}

void DiffBox::layOut(int width) const
{
    // The layouts hold line breaks for one width at a time, and m_laidWidth says which. Repeated
    // calls for that width cost nothing.
    if (width == m_laidWidth)
        return;
    m_laidWidth = width;
    const QFontMetricsF mono(diffFont());
    // What remains after the paddings, the sign and its gap. If the sign is 8 wide, a box of 400
    // leaves 400 - 16 - 16 - 8 - 8 = 352 for text. The floor of 1 keeps the width positive in a
    // very narrow box.
    const qreal textWidth = std::max<qreal>(1, width - 2 * boxPadding - 2 * rowPadding - mono.horizontalAdvance(u'+') - signGap);
    const int gapHeight = QFontMetrics(gapFont()).height() + 2 * rowVertical;
    int top = boxPadding;
    for (Laid &laid : m_laid) {
        // Each row starts where the one before it ends, with no space between. The search in
        // paintEvent() needs the rows in this order.
        laid.top = top;
        if (laid.text) {
            qreal y = 0;
            laid.text->beginLayout();
            for (QTextLine line = laid.text->createLine(); line.isValid(); line = laid.text->createLine()) {
                line.setLineWidth(textWidth);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            laid.text->endLayout();
            // Rounded up, so that fractional line heights are not cut off and the next row starts
            // on a whole pixel.
            laid.height = int(std::ceil(y)) + 2 * rowVertical;
        } else {
            laid.height = gapHeight;
        }
        top += laid.height;
    }
    m_height = top + boxPadding;
}

int DiffBox::rowHeight(int index, int width) const
{
    layOut(width);
    // An index outside the rows gives 0.
    return index >= 0 && size_t(index) < m_laid.size() ? m_laid[size_t(index)].height : 0;
}

int DiffBox::heightForWidth(int width) const
{
    // A layout asks several widths in turn: each is laid out once.
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    layOut(width);
    // Checked before the insertion, so the cache reaches 17 widths at most and then starts again
    // with the newest one.
    if (m_heights.size() > 16)
        m_heights.clear();
    m_heights.insert(width, m_height);
    return m_height;
}

QSize DiffBox::sizeHint() const
{
    // No width of its own: the card gives it one. Before that, one line a row.
    if (m_laidWidth > 0)
        return {80, heightForWidth(m_laidWidth)};
    const int line = QFontMetrics(diffFont()).height() + 2 * rowVertical;
    return {80, int(m_rows.size()) * line + 2 * boxPadding};
}

QSize DiffBox::minimumSizeHint() const { return {80, 0}; }

void DiffBox::paintEvent(QPaintEvent *event)
{
    // Needed even when the height is already known: the last width a parent layout asked about may
    // differ from the real one, and a cached height leaves the line breaks of that other width in
    // place.
    layOut(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), boxRadius, Theme::panel.color());
    Shapes::strokeInside(painter, rect(), boxRadius, Theme::line.color());
    // Smoothing is for the rounded outline; the row tints are plain rectangles.
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QFontMetricsF mono(diffFont());
    const qreal signWidth = mono.horizontalAdvance(u'+');
    const qreal rowWidth = width() - 2 * boxPadding;
    const QRect exposed = event->rect();
    // The first row that reaches into the exposed part.
    auto first = std::upper_bound(m_laid.begin(), m_laid.end(), exposed.top(),
                                  [](int y, const Laid &laid) { return y < laid.top + laid.height; });
    // Only rows touching the exposed part are painted, which keeps scrolling through a long diff
    // cheap. With rows of 20 starting at 8, 28 and 48 and an exposed top of 30, the search skips
    // the first, which ends at 28, and starts with the second.
    for (auto it = first; it != m_laid.end() && it->top <= exposed.bottom(); ++it) {
        const DiffRow &row = m_rows[it - m_laid.begin()];
        const QRectF area(boxPadding, it->top, rowWidth, it->height);
        if (!row.line) {
            painter.setFont(gapFont());
            painter.setPen(Theme::ink3.color());
            painter.drawText(area.adjusted(rowPadding, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shownText(row));
            continue;
        }
        ZColor signColor = Theme::ink3;
        ZColor textColor = Theme::ink2;
        if (row.line->kind == DiffLine::Kind::added) {
            signColor = Theme::green;
            textColor = Theme::ink;
            painter.fillRect(area, withOpacity(Theme::green, 0.1));
        } else if (row.line->kind == DiffLine::Kind::removed) {
            signColor = Theme::amber;
            textColor = Theme::ink;
            painter.fillRect(area, withOpacity(Theme::amber, 0.1));
        }
        const qreal x = boxPadding + rowPadding;
        const qreal y = it->top + rowVertical;
        painter.setFont(diffFont());
        painter.setPen(signColor.color());
        // Drawing at a point places the baseline there, so the sign uses the ascent of the first
        // wrapped line to sit level with it. Further lines of the same row get no sign.
        const qreal baseline = it->text->lineCount() > 0 ? it->text->lineAt(0).ascent() : mono.ascent();
        painter.drawText(QPointF(x, y + baseline), sign(row.line->kind));
        painter.setPen(textColor.color());
        it->text->draw(&painter, QPointF(x + signWidth + signGap, y));
    }
}

// --- QueuedProposalCard ---

QString QueuedProposalCard::action(const QString &tool)
{
    static const QHash<QString, const char *> actions{
        {u"create_note"_s, "New note"},
        {u"append_to_note"_s, "Add to note"},
        {u"update_note"_s, "Edit note"},
        {u"rename_note"_s, "Rename note"},
        {u"move_note"_s, "Move note"},
        {u"trash_note"_s, "Move to Trash"},
        {u"trash_folder"_s, "Move to Trash"},
        {u"trash_diagram"_s, "Move to Trash"},
        {u"create_collection"_s, "New folder"},
        {u"create_folder"_s, "New folder"},
        {u"rename_folder"_s, "Rename folder"},
        {u"move_folder"_s, "Move folder"},
        {u"add_task"_s, "Change a task"},
        {u"update_task"_s, "Change a task"},
        {u"add_task_note"_s, "Change a task"},
        {u"remove_task"_s, "Change a task"},
        {u"create_diagram"_s, "Change a diagram"},
        {u"update_diagram"_s, "Change a diagram"},
        {u"rename_diagram"_s, "Change a diagram"},
        {u"update_project_context"_s, "Update project context"},
    };
    // A tool without an entry still gets a card, under the general word "Change".
    return Catalog::tr(actions.value(tool, "Change"));
}

QList<DiffRow> QueuedProposalCard::lines(const std::vector<DiffLine> &diff)
{
    const int count = int(diff.size());
    // How far the nearest changed line lies: shown when at most two lines away.
    std::vector<bool> shown(diff.size(), false);
    // Each changed line also marks up to two neighbours on either side, clipped to the ends of the
    // diff. Lines marked twice are still shown once.
    for (int i = 0; i < count; ++i)
        if (diff[size_t(i)].kind != DiffLine::Kind::same)
            for (int j = std::max(0, i - 2); j <= std::min(count - 1, i + 2); ++j)
                shown[size_t(j)] = true;
    QList<DiffRow> rows;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        if (!shown[size_t(i)])
            continue;
        if (last >= 0 && last != i - 1)
            rows.append({std::nullopt, -i});
        rows.append({diff[size_t(i)], i});
        last = i;
    }
    return rows;
}

QueuedProposalCard::QueuedProposalCard(const Proposal &proposal, const QDateTime &now, QWidget *parent)
    : Card(Theme::surface(), 14, parent), m_proposal(proposal)
{
    setObjectName(u"proposalCard"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);

    auto *heading = new QVBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    heading->setSpacing(2);
    auto *actionLabel = new Label(action(proposal.tool), Theme::font(12, QFont::Medium), Theme::accentText(), this);
    actionLabel->setObjectName(u"action"_s);
    heading->addWidget(actionLabel);
    auto *title = new ElidedLabel(proposal.title, Theme::font(15, QFont::Medium), Theme::ink, this);
    title->setObjectName(u"title"_s);
    title->setMaximumLines(3);
    heading->addWidget(title);
    if (proposal.destination) {
        auto *destination = new ElidedLabel(u"\u2192 "_s + *proposal.destination, Theme::font(13), Theme::ink2, this);
        destination->setObjectName(u"destination"_s);
        destination->setMaximumLines(2);
        heading->addWidget(destination);
    }
    m_age = new Label(QString(), Theme::font(12), Theme::ink2, this);
    m_age->setObjectName(u"age"_s);
    heading->addWidget(m_age);
    column->addLayout(heading);
    showAge(now);

    QList<DiffRow> rows = lines(proposal.diff());
    // A diff without changed lines gives no rows, and the card then has no box at all.
    if (!rows.isEmpty()) {
        m_diff = new DiffBox(std::move(rows), this);
        column->addWidget(m_diff);
    }

    auto *buttons = rowLayout(10);
    m_approve = new PrimaryButton(Catalog::tr("Approve"), false, this);
    m_approve->setObjectName(u"approve"_s);
    m_reject = new SecondaryButton(Catalog::tr("Reject"), false, this);
    m_reject->setObjectName(u"reject"_s);
    buttons->addWidget(m_approve);
    buttons->addWidget(m_reject);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The card only passes the presses on as its own signals; the view decides what to do with
    // them.
    connect(m_approve, &QAbstractButton::clicked, this, &QueuedProposalCard::approveClicked);
    connect(m_reject, &QAbstractButton::clicked, this, &QueuedProposalCard::rejectClicked);
}

qint64 QueuedProposalCard::showAge(const QDateTime &now)
{
    const QString text = DisplayText::elapsed(m_proposal.date, now);
    if (text != m_age->text())
        m_age->setText(text);
    // tick() reads this as the number of seconds until the text will differ.
    return DisplayText::elapsedChange(m_proposal.date, now);
}

QString QueuedProposalCard::ageText() const { return m_age->text(); }

void QueuedProposalCard::setDeciding(bool deciding)
{
    m_approve->setEnabled(!deciding);
    m_reject->setEnabled(!deciding);
}

// --- ProposalsView ---

void ProposalsView::registerRoute()
{
    DetailRegistry::shared().add(Route::proposals, {[](AppModel *model, const Route &) { return new ProposalsView(model); }, {}, {}});
}

ProposalsView::ProposalsView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_page(new ScrollPage(QMargins(40, 32, 40, 32), 20, this)), m_timer(new QTimer(this))
{
    setObjectName(u"ProposalsView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);

    auto *header = new QWidget(m_page->page());
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    headerRow->addWidget(new PageTitle(Catalog::tr("Proposals"),
                                       Catalog::tr("What the AI wants to change. Nothing happens until you approve it."), header),
                         0, Qt::AlignBottom);
    headerRow->addStretch(1);
    m_approveAll = new SecondaryButton(Catalog::tr("Approve all"), false, header);
    m_approveAll->setObjectName(u"approveAll"_s);
    headerRow->addWidget(m_approveAll, 0, Qt::AlignBottom);
    m_page->column()->addWidget(header);

    m_empty = new QWidget(m_page->page());
    m_empty->setObjectName(u"emptyState"_s);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 60, 0, 0);
    empty->setSpacing(12);
    empty->addWidget(new Mascot(Mascot::Pose::happy, 130, m_empty), 0, Qt::AlignHCenter);
    auto *nothing = new Label(Catalog::tr("Nothing waiting"), Theme::font(30, QFont::DemiBold), Theme::ink, m_empty);
    nothing->setObjectName(u"emptyTitle"_s);
    empty->addWidget(nothing, 0, Qt::AlignHCenter);
    empty->addWidget(new Label(Catalog::tr("When the AI proposes a change, it shows up here"), Theme::font(14), Theme::ink2, m_empty),
                     0, Qt::AlignHCenter);
    m_page->column()->addWidget(m_empty);

    m_list = new QWidget(m_page->page());
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(20);
    m_page->column()->addWidget(m_list);
    m_page->finish();

    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ProposalsView::tick);
    connect(m_approveAll, &QAbstractButton::clicked, this, [this] {
        decide([this](std::function<void()> done) { m_model->approveAll(std::move(done)); });
    });
    connect(model, &AppModel::proposalsChanged, this, &ProposalsView::follow);
    follow();
}

QList<QueuedProposalCard *> ProposalsView::cards() const { return m_cards; }

void ProposalsView::follow()
{
    const QList<Proposal> &proposals = m_model->proposals();
    const QDateTime now = m_model->now();
    // Cards are taken out as their proposals turn up, so whatever is left in the hash at the end
    // belongs to proposals that are gone.
    QHash<QUuid, QueuedProposalCard *> kept;
    for (QueuedProposalCard *card : std::as_const(m_cards))
        kept.insert(card->proposal().id, card);
    QList<QueuedProposalCard *> cards;
    for (const Proposal &proposal : proposals) {
        QueuedProposalCard *card = kept.take(proposal.id);
        // A card's content is fixed when it is built, so a proposal that changed under the same id
        // needs a new card.
        if (card && !(card->proposal() == proposal)) {
            discard(card);
            card = nullptr;
        }
        if (!card) {
            card = new QueuedProposalCard(proposal, now, m_list);
            // A card that arrives while a decision is running must start with its buttons disabled
            // like the others.
            card->setDeciding(m_deciding);
            // The proposal is captured by value, so the press acts on exactly what this card
            // shows, even after the model's list has been replaced.
            connect(card, &QueuedProposalCard::approveClicked, this, [this, proposal] {
                decide([this, proposal](std::function<void()> done) { m_model->approve(proposal, std::move(done)); });
            });
            connect(card, &QueuedProposalCard::rejectClicked, this, [this, proposal] {
                decide([this, proposal](std::function<void()> done) { m_model->reject(proposal, std::move(done)); });
            });
        }
        cards.append(card);
    }
    for (QueuedProposalCard *gone : std::as_const(kept))
        discard(gone);
    // The layout again in the list's order; kept cards only move.
    while (m_listLayout->count() > 0)
        delete m_listLayout->takeAt(0);
    // Deleting the layout items above left the widgets alive, so kept cards can simply be added
    // again.
    for (QueuedProposalCard *card : std::as_const(cards))
        m_listLayout->addWidget(card);
    m_cards = cards;
    m_list->setVisible(!m_cards.isEmpty());
    m_empty->setVisible(proposals.isEmpty());
    m_approveAll->setVisible(proposals.size() >= 2);
    m_approveAll->setEnabled(!m_deciding);
    // A hidden view runs no timer; showEvent() catches up when it is shown.
    if (isVisible())
        tick();
}

void ProposalsView::tick()
{
    const QDateTime now = m_model->now();
    // The ages are looked at again after a minute at the latest.
    qint64 next = 60;
    for (QueuedProposalCard *card : std::as_const(m_cards))
        next = std::min(next, card->showAge(now));
    if (m_cards.isEmpty()) {
        m_timer->stop();
        return;
    }
    // Meet the next whole second of the clock.
    const qint64 intoSecond = now.toMSecsSinceEpoch() % 1000;
    // If the nearest change is 5 seconds away and the clock is 300 ms into its second, the timer
    // waits 5000 - 300 = 4700 ms. The floor of 20 keeps a result near or below zero from firing
    // the timer in a tight loop.
    m_timer->start(int(std::max<qint64>(20, next * 1000 - intoSecond)));
}

void ProposalsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tick();
}

void ProposalsView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void ProposalsView::decide(const std::function<void(std::function<void()>)> &call)
{
    // Disabled buttons already stop most repeats; this also covers a request that comes in by
    // another way while one is running.
    if (m_deciding)
        return;
    setDeciding(true);
    // The buttons are disabled before the call, so the order holds even if the model finishes at
    // once. The view may be closed before the answer comes, hence the guarded pointer. If the
    // callback is not run, the buttons stay disabled.
    call([view = QPointer<ProposalsView>(this)] {
        if (view)
            view->setDeciding(false);
    });
}

void ProposalsView::setDeciding(bool deciding)
{
    m_deciding = deciding;
    m_approveAll->setEnabled(!deciding);
    for (QueuedProposalCard *card : std::as_const(m_cards))
        card->setDeciding(deciding);
}

} // namespace zelk
