/*
 * Lays out a calendar event from top to bottom: title and meta line, call card, brief section,
 * people. The constructor builds it all once from the event and a State; CallCard::make and
 * MeetingPeople::make may return null, and then that part is left out. Button clicks leave through
 * the Actions callbacks, except Join, which opens the link directly. The status text is worked out
 * for State::now and doesn't advance by itself.
 */
#include "views/meetings/MeetingEventDetail.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/PageElements.h"
#include "design/Shapes.h"
#include "views/meetings/CallPlatformLogo.h"
#include "views/meetings/MeetingPeople.h"
#include "views/meetings/MeetingsText.h"

#include "design/UrlOpener.h"
#include <QHBoxLayout>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// Also the divider's y: the card's column has no margins or spacing, so the second row starts
// exactly here.
constexpr int callRowHeight = 60;
// Where a row's texts start: 12 of margin, 28 of mark frame and 12 of spacing. Keep it in step
// with addRow.
constexpr int dividerInset = 52;

// The palette's accent text, or in the dark the accent blended halfway to white.
ZColor statusColor()
{
    const ThemePalette &palette = Theme::palette();
    return {palette.accentText, Theme::blend(palette.accent, 0xFFFFFF, 0.5)};
}

QFont monospaced(qreal points)
{
    QFont font = Theme::font(points);
    // Families are tried in this order; the style hint steers Qt to another fixed-width font when
    // none of them is installed.
    font.setFamilies({u"Liberation Mono"_s, u"DejaVu Sans Mono"_s, u"monospace"_s});
    font.setStyleHint(QFont::Monospace);
    return font;
}

// The 4 by 22 bar, its bottom 3 below the title's first baseline.
class TitleBar : public QWidget
{
public:
    TitleBar(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color) { setFixedWidth(4); }

    // Stores the value without asking for a repaint, so it is set before the bar is first shown.
    void setBaseline(int baseline) { m_baseline = baseline; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With a baseline of 30 the bar runs from y 11 to y 33. It hangs from the first baseline,
        // so a title that wraps to more lines doesn't stretch or move it.
        Shapes::fill(painter, QRectF(0, m_baseline + 3 - 22, 4, 22), 2, m_color);
    }

private:
    QColor m_color;
    int m_baseline = 22;
};

} // namespace

// --- MeetingTitleRow ---

MeetingTitleRow::MeetingTitleRow(const QString &title, const QColor &color, QWidget *parent)
    : QWidget(parent), m_title(new Label(title, Theme::font(28, QFont::DemiBold), Theme::ink, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *bar = new TitleBar(color, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The ascent is the distance from the top of the first line to its baseline; the label's top
    // margin is added because the bar measures from the row's top.
    bar->setBaseline(QFontMetrics(m_title->font()).ascent() + m_title->contentsMargins().top());
    row->addWidget(bar);
    row->addWidget(m_title, 1);
}

// --- CallCard ---

CallCard::CallCard(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

CallCard *CallCard::make(const AgendaEvent &event, const std::optional<MeetingEntry> &recorded, bool canCapture, bool isIdle,
                         const Actions &actions, QWidget *parent)
{
    // A recorded meeting rules transcription out, so the note row and the transcribe row never
    // appear together.
    const bool offersTranscription = !recorded && canCapture;
    // Decided before anything is created, so a null result leaves no empty child behind in
    // `parent`.
    if (!event.joinURL && !recorded && !offersTranscription)
        return nullptr;
    auto *card = new CallCard(parent);
    if (event.joinURL) {
        const QUrl link(*event.joinURL);
        const CallPlatform platform(link);
        card->m_join = new PrimaryButton(Catalog::tr("Join"), false, card);
        // The link is captured by value, and the card is the connection's context, so the
        // connection ends with the card.
        connect(card->m_join, &QAbstractButton::clicked, card, [link] { UrlOpener::open(link); });
        card->addRow(new CallPlatformLogo(platform, 20, card), platform.displayName(), platform.code(link), true, card->m_join);
    }
    const bool second = recorded || offersTranscription;
    if (event.joinURL && second) {
        card->m_divider = true;
        // Drawn at y 60, the top edge of the second row. With a single row m_divider stays false
        // and no line is drawn.
        card->m_dividerY = callRowHeight;
    }
    if (recorded) {
        card->m_note = new SecondaryButton(Catalog::tr("Open note"), true, card);
        const QString id = recorded->id();
        connect(card->m_note, &QAbstractButton::clicked, card, [open = actions.openNote, id] { open(id); });
        card->addRow(new Icon(u"file"_s, 16, Theme::ink2, card), recorded->name(), Catalog::tr("Meeting note"), false,
                     card->m_note);
    } else if (offersTranscription) {
        card->m_transcribe = new SecondaryButton(Catalog::tr("Transcribe"), true, card);
        // While not idle the row stays in sight with its button disabled, rather than vanishing.
        card->m_transcribe->setEnabled(isIdle);
        // Callback and title are copied, since `actions` and `event` are references that may be
        // gone by the time of the click.
        connect(card->m_transcribe, &QAbstractButton::clicked, card,
                [start = actions.transcribe, title = event.title] { start(title); });
        card->addRow(new Icon(u"pen"_s, 16, Theme::ink2, card), Catalog::tr("Transcribe and take notes"),
                     Catalog::tr("On this Mac, saved as a note"), false, card->m_transcribe);
    }
    return card;
}

// Appends one row to the card's column. `mark` and `trailing` move from the card into the row, and
// the two texts are added to m_texts, so the order of the calls is both the order on screen and
// the order in texts().
void CallCard::addRow(QWidget *mark, const QString &title, const QString &detail, bool monospacedDetail, Button *trailing)
{
    auto *row = new QWidget(this);
    row->setFixedHeight(callRowHeight);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 0, 12, 0);
    line->setSpacing(12);
    // A fixed frame centres marks of different sizes, the logo of 20 and the icons of 16, so the
    // titles of both rows start at the same x.
    auto *frame = new QWidget(row);
    frame->setFixedSize(28, 28);
    auto *centred = new QHBoxLayout(frame);
    centred->setContentsMargins(0, 0, 0, 0);
    mark->setParent(frame);
    centred->addWidget(mark, 0, Qt::AlignCenter);
    line->addWidget(frame);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new Label(title, Theme::font(13, QFont::Medium), Theme::ink, row);
    auto *detailLabel = new Label(detail, monospacedDetail ? monospaced(12) : Theme::font(12), Theme::ink3, row);
    // Equal stretches above and below keep the title and detail together in the middle of the
    // fixed row height.
    texts->addStretch(1);
    texts->addWidget(titleLabel);
    texts->addWidget(detailLabel);
    texts->addStretch(1);
    line->addLayout(texts);
    line->addStretch(1);
    trailing->setParent(row);
    line->addWidget(trailing);
    layout()->addWidget(row);
    m_texts << title << detail;
}

void CallCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), 14, Theme::panel.color());
    Shapes::strokeInside(painter, rect(), 14, Theme::line.color());
    // Painted after the fill, which would otherwise cover it. The line starts under the texts and
    // runs to the right edge.
    if (m_divider)
        painter.fillRect(QRect(dividerInset, m_dividerY, width() - dividerInset, 1), Theme::line.color());
}

// --- MeetingEventDetail ---

QString MeetingEventDetail::status(const AgendaEvent &event, const QDateTime &now)
{
    // The start counts as begun and the end as over: for 10:00 to 11:00, 10:00 sharp gives
    // "Happening now" and 11:00 sharp gives an empty string.
    if (event.start > now)
        return MeetingsText::startsIn(event.start, now);
    if (event.end > now)
        return Catalog::tr("Happening now");
    return {};
}

MeetingEventDetail::MeetingEventDetail(const AgendaEvent &event, const State &state, const Actions &actions, QWidget *parent)
    : QWidget(parent), m_event(event)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(12);
    QColor accent = Theme::accent();
    // The accent stands in for an event without a colour of its own; its alpha is set to full so
    // the bar is opaque.
    accent.setAlpha(255);
    m_titleRow = new MeetingTitleRow(event.title, event.color.value_or(accent), this);
    heading->addWidget(m_titleRow);
    auto *meta = new QHBoxLayout;
    // The bar's 4 plus the title row's spacing of 12, so the line starts under the title's text.
    meta->setContentsMargins(16, 0, 0, 0);
    meta->setSpacing(16);
    const QDateTime start = event.start.toLocalTime();
    // The day is that of the local start alone; an event running past midnight still shows one
    // day, with the end's clock time after the dash.
    m_meta << MeetingsText::dayName(start.date().startOfDay(), state.now, state.locale)
           << DisplayText::clock(start) + u" \u2013 "_s + DisplayText::clock(event.end.toLocalTime());
    for (const QString &text : std::as_const(m_meta))
        meta->addWidget(new Label(text, Theme::font(13), Theme::ink2, this));
    if (const QString now = status(event, state.now); !now.isEmpty()) {
        // Added after the loop above, so the status gets one label, in its own weight and colour,
        // while meta() still lists it last. An event that is over has two entries.
        m_meta << now;
        meta->addWidget(new Label(now, Theme::font(13, QFont::Medium), statusColor(), this));
    }
    meta->addStretch(1);
    heading->addLayout(meta);
    column->addLayout(heading);

    m_call = CallCard::make(event, state.recorded, state.canCapture, state.isIdle, actions.call, this);
    if (m_call)
        column->addWidget(m_call);
    m_brief = new MeetingBrief(event.title, actions.prepareBrief, this);
    // Needed here because a new MeetingBrief is empty until its first show.
    m_brief->show(state.brief);
    column->addWidget(m_brief);
    m_people = MeetingPeople::make(event.people, this);
    if (m_people)
        column->addWidget(m_people);
}

} // namespace zelk
