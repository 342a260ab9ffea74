/*
 * Builds the home screen as a tree of child widgets that is cleared and built again on each model
 * signal, so no row or count is kept between draws. redraw takes one clock reading and one
 * snapshot, derives the stalled, untouched and recent lists from them, and passes the results to
 * helpers that build the cards and rows. The helpers create widgets under the scroll page and
 * return them for redraw to place. Clicks go the other way: a button only sets a route on the
 * model, using an id copied when its row was built.
 */
#include "views/home/HomeView.h"

#include "design/Catalog.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/ScrollPage.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "views/browse/SavedChart.h"
#include "views/shell/DetailRouting.h"

#include <QHBoxLayout>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>

namespace zelk {

namespace {

// Caps the two collection lists only. The header counts every stalled project, so with 8 stalled
// the summary says 8 while the list shows 5. Recent notes are capped by the default count of
// recentNotes instead.
constexpr int shownRows = 5;
constexpr int meterDots = 30;

} // namespace

// Read once per redraw, so a replacement takes effect from the next one. It must hold a callable,
// because redraw calls it without testing it.
std::function<QDateTime()> HomeView::now = [] { return QDateTime::currentDateTime(); };

void HomeView::registerRoute()
{
    // The factory ignores the route, as this screen takes no parameters from it, and creates the
    // view without a parent, so its caller has to give the widget an owner.
    DetailRegistry::shared().add(Route::home, {[](AppModel *model, const Route &) { return new HomeView(model); }, {}, {}});
}

HomeView::HomeView(AppModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_page(new ScrollPage(QMargins(56, 44, 56, 44), 28, this))
{
    setObjectName(QStringLiteral("HomeView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    // Both signals are needed because the data has two sources: the lists come from the snapshot,
    // the waiting count from unsorted(). The redraw below fills the page without waiting for
    // either.
    connect(model, &AppModel::snapshotChanged, this, &HomeView::redraw);
    connect(model, &AppModel::unsortedChanged, this, &HomeView::redraw);
    redraw();
}

QString HomeView::summary(qsizetype unsorted, qsizetype stalled)
{
    // Each phrase is translated with its own number before both go into the sentence, since one
    // translated string can follow only one plural count.
    const QString waiting = Catalog::tr("%n notes are waiting", nullptr, int(unsorted));
    const QString quiet = Catalog::tr("%n projects have gone quiet", nullptr, int(stalled));
    return Catalog::fill(Catalog::tr("%@, and %@."), {waiting, quiet});
}

QList<Note> HomeView::recentNotes(const VaultSnapshot &snapshot, qsizetype count)
{
    QList<qsizetype> order;
    order.reserve(snapshot.notes.size());
    // Indices are sorted rather than notes, so only the notes that are kept get copied. The
    // application's pages are dropped before the cut and can't use up a place.
    for (qsizetype i = 0; i < snapshot.notes.size(); ++i)
        if (!snapshot.notes[i].isZelkPage)
            order.append(i);
    const qsizetype kept = std::min(count, order.size());
    // Newest first; equal times keep scan order (the index breaks the tie, so only the first
    // few need sorting).
    std::partial_sort(order.begin(), order.begin() + kept, order.end(), [&](qsizetype a, qsizetype b) {
        // For notes 0, 1 and 2 changed at 10:00, 12:00 and 12:00, a count of 2 gives 1, 2. Without
        // the index test those two could come out either way, as partial_sort isn't stable.
        const QDateTime &left = snapshot.notes[a].modified;
        const QDateTime &right = snapshot.notes[b].modified;
        return left != right ? left > right : a < b;
    });
    QList<Note> notes;
    notes.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        notes.append(snapshot.notes[order[i]]);
    return notes;
}

void HomeView::redraw()
{
    // One reading serves the whole draw, so the greeting, the quiet days and the review date can't
    // disagree if midnight passes meanwhile.
    const QDateTime at = now();
    const VaultSnapshot &snapshot = m_model->snapshot();
    const QList<CollectionSummary> stalled = Insights::stalledProjects(snapshot, at);
    const QList<CollectionSummary> quiet = Insights::untouchedAreas(snapshot, at);
    const QList<Note> recent = recentNotes(snapshot);

    // Painting stays off until all blocks are in place, so the half-filled page isn't shown. An
    // early return added before the end would leave the page without updates.
    m_page->setUpdatesEnabled(false);
    m_page->clear();
    QWidget *page = m_page->page();
    QVBoxLayout *column = m_page->column();
    column->addWidget(header(at, stalled.size()));

    auto *cards = new QWidget(page);
    auto *cardRow = new QHBoxLayout(cards);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(16);
    // The stretch gives the Inbox card all the width beyond the review card's 360.
    cardRow->addWidget(inboxCard(m_model->unsorted().size()), 1);
    cardRow->addWidget(reviewCard(at));
    cards->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(cards);

    auto *chart = new SavedChart(Insights::savedPerDay(snapshot, 15, at, QTimeZone::systemTimeZone()), page);
    column->addWidget(chart);

    auto *lists = new QWidget(page);
    auto *listRow = new QHBoxLayout(lists);
    listRow->setContentsMargins(8, 0, 8, 0);
    listRow->setSpacing(40);
    QList<QWidget *> stalledRows;
    // mid returns what there is when the list is shorter than the cap. Emptiness is judged on the
    // full list, which agrees with the rows because the cap is above 0.
    for (const CollectionSummary &summary : stalled.mid(0, shownRows))
        stalledRows.append(collectionRow(summary, at, true));
    // Top alignment keeps both headings level when one list is shorter than the other.
    listRow->addWidget(list(Catalog::tr("Stalled projects"), stalled.isEmpty(), Catalog::tr("Nothing has gone quiet."), stalledRows), 1, Qt::AlignTop);
    QList<QWidget *> quietRows;
    for (const CollectionSummary &summary : quiet.mid(0, shownRows))
        quietRows.append(collectionRow(summary, at, false));
    listRow->addWidget(list(Catalog::tr("Areas you haven't touched in 30 days"), quiet.isEmpty(), Catalog::tr("All areas are recent."), quietRows), 1, Qt::AlignTop);
    column->addWidget(lists);

    QList<QWidget *> noteRows;
    for (const Note &note : recent)
        noteRows.append(noteRow(note, at));
    auto *recentBlock = list(Catalog::tr("Recent notes"), recent.isEmpty(), Catalog::tr("No notes yet."), noteRows);
    // Set on the widget, since list() gives its inner layout zero margins; the 8 lines this block
    // up with the two lists above it.
    recentBlock->setContentsMargins(8, 0, 8, 0);
    column->addWidget(recentBlock);
    m_page->finish();
    m_page->setUpdatesEnabled(true);
}

QWidget *HomeView::header(const QDateTime &at, qsizetype stalled)
{
    auto *block = new QWidget(m_page->page());
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *greeting = new Label(m_model->greeting(at), Theme::font(36, QFont::DemiBold), Theme::ink, block);
    greeting->setObjectName(QStringLiteral("greeting"));
    layout->addWidget(greeting);
    auto *line = new Label(summary(m_model->unsorted().size(), stalled), Theme::font(14), Theme::ink2, block);
    line->setObjectName(QStringLiteral("summary"));
    line->setWordWrap(true);
    layout->addWidget(line);
    return block;
}

QWidget *HomeView::inboxCard(qsizetype count)
{
    auto *card = new Card(Theme::accentSoft(), 14, m_page->page());
    card->setObjectName(QStringLiteral("inboxCard"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);
    layout->addWidget(new Label(Catalog::tr("Inbox"), Theme::font(13, QFont::Medium), Theme::accentText(), card));
    auto *toSort = new Label(Catalog::fill(Catalog::tr("%lld to sort"), {QString::number(count)}),
                             Theme::font(54, QFont::DemiBold), Theme::ink, card);
    toSort->setObjectName(QStringLiteral("toSort"));
    layout->addWidget(toSort);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    const QColor accent = Theme::accent();
    // The mask strips the alpha byte and leaves red, green and blue: 0xFF3366CC would go in as
    // 0x3366CC.
    const ZColor unlit{quint32(accent.rgb() & 0xFFFFFF), quint32(accent.rgb() & 0xFFFFFF), 0.14};
    // The meter is capped but the label above is not: 47 notes pass 30 to the meter and still read
    // as 47 to sort. Naming the type lets min compare a qsizetype with an int.
    auto *meter = new DotMeter(int(std::min<qsizetype>(count, meterDots)), meterDots, meterDots, unlit, card);
    meter->setObjectName(QStringLiteral("inboxMeter"));
    bottom->addWidget(meter, 0, Qt::AlignBottom);
    bottom->addStretch(1);
    auto *triage = new PrimaryButton(Catalog::tr("Start triage"), false, card);
    triage->setObjectName(QStringLiteral("startTriage"));
    connect(triage, &Button::clicked, this, [this] { m_model->setRoute(Route::inbox); });
    bottom->addWidget(triage, 0, Qt::AlignBottom);
    layout->addLayout(bottom);
    return card;
}

QWidget *HomeView::reviewCard(const QDateTime &at)
{
    const QDateTime review = Insights::nextReview(at, QTimeZone::systemTimeZone());
    auto *card = new Card(Theme::surface(), 14, m_page->page());
    card->setObjectName(QStringLiteral("reviewCard"));
    card->setFixedWidth(360);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    layout->addWidget(new Label(Catalog::tr("Next review"), Theme::font(13, QFont::Medium), Theme::ink2, card));
    const QLocale locale;
    // The stand-alone form is used because the day is alone on its line; in some languages it
    // differs from the form inside a date.
    auto *day = new Label(locale.standaloneDayName(review.date().dayOfWeek(), QLocale::LongFormat),
                          Theme::font(34, QFont::DemiBold), Theme::ink, card);
    day->setObjectName(QStringLiteral("reviewDay"));
    layout->addWidget(day);
    auto *when = new Label(Catalog::fill(Catalog::tr("%@, about 20 minutes"), {DisplayText::monthDay(review, locale)}),
                           Theme::font(13), Theme::ink2, card);
    when->setObjectName(QStringLiteral("reviewDate"));
    layout->addWidget(when);
    // Takes up spare height when the Inbox card is taller, so the text stays at the top.
    layout->addStretch(1);
    return card;
}

QWidget *HomeView::list(const QString &title, bool isEmpty, const QString &empty, const QList<QWidget *> &rows)
{
    auto *block = new QWidget(m_page->page());
    block->setObjectName(QStringLiteral("list"));
    block->setProperty("title", title);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionLabel(title, block));
    if (isEmpty) {
        auto *row = new Row(44, block);
        auto *text = new Label(empty, Theme::font(13), Theme::ink2, row);
        text->setObjectName(QStringLiteral("empty"));
        row->content()->addWidget(text);
        row->content()->addStretch(1);
        layout->addWidget(row);
    }
    for (QWidget *row : rows) {
        // Rows arrive as children of the page; from here the block owns them and they are deleted
        // with it.
        row->setParent(block);
        layout->addWidget(row);
    }
    return block;
}

QWidget *HomeView::collectionRow(const CollectionSummary &summary, const QDateTime &at, bool withDot)
{
    // Filled in by rowButton through its argument, so it can be used only after that call.
    QHBoxLayout *content = nullptr;
    Button *button = rowButton(44, content, m_page->page());
    button->setObjectName(QStringLiteral("collectionRow"));
    button->setProperty("folderID", summary.id());
    if (withDot)
        content->addWidget(new StatusDot(Theme::amber, button));
    auto *name = new ElidedLabel(summary.name(), Theme::font(13), Theme::ink, button);
    content->addWidget(name, 1);
    // Days are counted only when there was some activity; without it there is no date to count
    // from.
    const QString detail = summary.lastActivity
                               ? Catalog::tr("Quiet for %n days", nullptr, int(summary.daysQuiet(at)))
                               : Catalog::tr("No notes yet");
    auto *quiet = new Label(detail, Theme::font(12), Theme::ink2, button);
    quiet->setObjectName(QStringLiteral("detail"));
    content->addWidget(quiet);
    // The id is copied because the summary belongs to the redraw that made this row and is gone by
    // the time of a click.
    connect(button, &Button::clicked, this, [this, id = summary.id()] { m_model->setRoute(Route::folder(id)); });
    return button;
}

QWidget *HomeView::noteRow(const Note &note, const QDateTime &at)
{
    QHBoxLayout *content = nullptr;
    Button *button = rowButton(44, content, m_page->page());
    button->setObjectName(QStringLiteral("noteRow"));
    button->setProperty("noteID", note.id);
    content->addWidget(new ElidedLabel(note.title, Theme::font(13), Theme::ink, button), 1);
    // Worked out against the redraw's time, so the label doesn't age until the next redraw.
    auto *date = new Label(DisplayText::relativeLabel(note.modified, at), Theme::font(12), Theme::ink2, button);
    content->addWidget(date);
    connect(button, &Button::clicked, this, [this, id = note.id] { m_model->setRoute(Route::noteWith(id)); });
    return button;
}

} // namespace zelk
