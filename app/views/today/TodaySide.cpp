/*
 * Builds the inbox list and paints the daily-note button. `show` compares the model's unsorted
 * notes with what it last laid out and returns early when nothing visible differs; otherwise it
 * clears the card and rebuilds the header, then the rows or the empty line. Clicks go back through
 * the model: a row sets the route to its note, and the button opens the journal for the day the
 * model's clock gives.
 */
#include "views/today/TodaySide.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "design/Shapes.h"
#include "model/AppModel.h"
#include "vault/TaskLine.h"

#include <QPainter>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int dailyHeight = 48;
constexpr int dailyPadding = 20;

QFont dailyFont() { return Theme::font(13, QFont::Medium); }

} // namespace

// --- TodayInboxRow ---

TodayInboxRow::TodayInboxRow(AppModel *model, const Note &note, const QDateTime &now, QWidget *parent)
    : Button({}, parent), m_id(note.id)
{
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_title = new ElidedLabel(note.title, Theme::font(13), Theme::ink, this);
    row->addWidget(m_title, 1);
    row->addSpacing(8);
    auto *date = new Label(DisplayText::relativeLabel(note.modified.toLocalTime(), now), Theme::font(12), Theme::ink3, this);
    date->setTextFormat(Qt::PlainText);
    row->addWidget(date);
    // The id is captured by value because `note` is only a reference to the caller's object, while
    // the click may come much later.
    connect(this, &QAbstractButton::clicked, model, [model, id = note.id] { model->setRoute(Route::noteWith(id)); });
}

// --- TodayInboxCard ---

TodayInboxCard::TodayInboxCard(AppModel *model, QWidget *parent) : TodayCard(parent), m_model(model)
{
    setObjectName(u"TodayInboxCard"_s);
}

void TodayInboxCard::show(const QDateTime &now)
{
    const QList<Note> &notes = m_model->unsorted();
    const QList<Note> first = notes.mid(0, shownRows);
    // The rows' dates are worded relative to `now`, so a new local day forces a rebuild even when
    // the notes are the same.
    const QDate day = now.toLocalTime().date();
    // The header counts them all; the rows show the first five.
    if (m_shownNotes && m_day == day && m_count == notes.size() && *m_shownNotes == first)
        return;
    // The optional is empty until this first assignment, so a first call with no notes still lays
    // out the empty card.
    m_shownNotes = first;
    m_count = notes.size();
    m_day = day;
    clearContent();
    m_rows.clear();
    m_empty = nullptr;
    m_link = nullptr;

    if (!notes.isEmpty())
        m_link = headerLink(m_model, Catalog::tr("Open Inbox"), Route::inbox);
    // With 12 unsorted notes the header gets 12 above five rows; with none it gets neither a count
    // nor a link.
    m_header = new CardHeader(Catalog::tr("Inbox"), notes.isEmpty() ? std::nullopt : std::optional<int>(int(notes.size())),
                              m_link, this);
    content()->addWidget(m_header);
    if (notes.isEmpty()) {
        m_empty = new Empty(Catalog::tr("Nothing to sort"), this);
        content()->addWidget(m_empty);
        return;
    }
    auto *list = new QWidget(this);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const Note &note : first) {
        auto *row = new TodayInboxRow(m_model, note, now, list);
        m_rows << row;
        rows->addWidget(row);
    }
    content()->addWidget(list);
}

// --- TodayDailyNote ---

TodayDailyNote::TodayDailyNote(AppModel *model, QWidget *parent) : Button(Catalog::tr("Daily note"), parent)
{
    setObjectName(u"TodayDailyNote"_s);
    setFont(dailyFont());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(dailyHeight);
    // The day is read at the click, so a button left standing past midnight opens the new day's
    // note.
    connect(this, &QAbstractButton::clicked, model,
            [model] { model->openJournal(TaskDay::string(model->now()), u"daily"_s); });
}

QSize TodayDailyNote::sizeHint() const
{
    // Padding, icon, gap, text, gap, chevron, padding: a text 70 wide gives 160 by 48.
    // `paintEvent` repeats these numbers, so change both together.
    return {dailyPadding + 16 + 10 + textWidth(font(), text()) + 10 + 14 + dailyPadding, dailyHeight};
}

void TodayDailyNote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    Shapes::fill(painter, box, 14, Theme::panel.color());
    Shapes::strokeInside(painter, box, 14, Theme::line.color());
    const qreal middle = box.center().y();
    Icon::paint(painter, u"notes"_s, QRectF(dailyPadding, middle - 8, 16, 16), Theme::ink2.color());
    const qreal x = dailyPadding + 16 + 10;
    // The chevron hangs from the right edge and the text is fitted into what remains: at width 300
    // the chevron starts at 266 and the text runs from 46 to 256.
    const QRectF chevron(box.right() - dailyPadding - 14, middle - 7, 14, 14);
    painter.setFont(font());
    painter.setPen(Theme::ink.color());
    painter.drawText(QRectF(x, 0, chevron.left() - 10 - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     fitted(font(), text(), chevron.left() - 10 - x));
    Icon::paint(painter, u"chevron-right"_s, chevron, Theme::ink3.color());
}

} // namespace zelk
