/*
 * Draws the list of meetings and notes with a delegate, from row data worked out beforehand.
 * MeetingsListView::show pairs each row with its chip and people line, setRows stores them in the
 * model, and the delegate reads them through shown() instead of data(). sizeHint and paint each
 * work out the same arrangement, so a change to a font, gap or condition in one must be made in
 * the other too. A click on an event or entry is only announced by the chosen signal; the
 * highlight moves when show is called with another current selection.
 */
#include "views/meetings/MeetingsListView.h"

#include "design/Chip.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/Shapes.h"
#include "model/CallPlatform.h"
#include "views/meetings/CallPlatformLogo.h"
#include "views/meetings/MeetingsText.h"

#include <QPainter>
#include <QTextLayout>
#include <QUrl>

namespace zelk {

namespace {

constexpr int padding = 10;
constexpr int timeWidth = 42;
// Also the least height of an event's or entry's content, however short its texts are.
constexpr int tile = 32;
constexpr int gap = 12;
constexpr int maximumTitleLines = 2;

QFont titleFont() { return Theme::font(13, QFont::Medium); }
QFont smallFont() { return Theme::font(12); }

int lineHeight(const QFont &font) { return QFontMetrics(font).height(); }

// The text's lines at `width`, at most `limit`, the last one cut with an ellipsis.
QStringList wrapped(const QString &text, const QFont &font, qreal width, int limit)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it is set before the line's length is
        // read or the next line is made.
        line.setLineWidth(width);
        if (lines.size() == limit - 1) {
            // The last allowed line gets all the remaining text, not just its own part, so that
            // `fitted` can see whether something must be cut.
            lines << Button::fitted(font, text.mid(line.textStart()), width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // At least one line comes back, so a row with an empty title keeps a title line's height.
    return lines.isEmpty() ? QStringList{QString()} : lines;
}

// Must equal the width paint arrives at, or titles would wrap differently from the height reserved
// for them. A row 300 wide leaves 300 - 20 - 42 - 32 - 24 = 182.
qreal textWidth(const QStyleOptionViewItem &option) { return option.rect.width() - 2 * padding - timeWidth - tile - 2 * gap; }

const MeetingsListModel::Shown &shownAt(const QModelIndex &index)
{
    // The cast is unchecked: the index must be valid and come straight from a MeetingsListModel,
    // not from a proxy model over it.
    return static_cast<const MeetingsListModel *>(index.model())->shown(index.row());
}

QString titleOf(const MeetingsRow &row) { return row.kind == MeetingsRow::Kind::event ? row.event.title : row.entry.name(); }

} // namespace

// Resets the model only when the rows differ. If just the current selection differs, the rows are
// repainted in place.
void MeetingsListModel::setRows(const QList<Shown> &rows, const std::optional<MeetingsSelection> &current)
{
    if (rows == m_rows) {
        if (current != m_current) {
            m_current = current;
            // The whole range is announced, which covers both the row losing the highlight and the
            // one gaining it. An empty list has no index to announce.
            if (!m_rows.isEmpty())
                Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        }
        return;
    }
    beginResetModel();
    m_rows = rows;
    m_current = current;
    endResetModel();
}

// A flat list: no row has children.
int MeetingsListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant MeetingsListModel::data(const QModelIndex &index, int role) const
{
    // Only the accessible text is served here; the delegate takes what it draws from shown().
    if (!index.isValid() || role != Qt::AccessibleTextRole)
        return {};
    const MeetingsRow &row = m_rows.at(index.row()).row;
    return row.kind == MeetingsRow::Kind::heading ? row.heading : titleOf(row);
}

Qt::ItemFlags MeetingsListModel::flags(const QModelIndex &index) const
{
    const MeetingsRow::Kind kind = m_rows.at(index.row()).row.kind;
    // Events and entries are enabled but not selectable: the highlight follows the model's current
    // selection, not Qt's.
    return kind == MeetingsRow::Kind::event || kind == MeetingsRow::Kind::entry ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QSize MeetingsRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const MeetingsListModel::Shown &shown = shownAt(index);
    switch (shown.row.kind) {
    // The 12 above and 4 below are the insets paint uses for the heading's text.
    case MeetingsRow::Kind::heading: return {option.rect.width(), 12 + lineHeight(Theme::font(12, QFont::Medium)) + 4};
    case MeetingsRow::Kind::divider: return {option.rect.width(), 13};
    default: break;
    }
    int texts = int(wrapped(titleOf(shown.row), titleFont(), textWidth(option), maximumTitleLines).size()) * lineHeight(titleFont());
    // An entry reserves its second line even when the preview is empty; an event only when it has
    // people. paint tests the same.
    if (shown.row.kind == MeetingsRow::Kind::entry || !shown.people.isEmpty())
        texts += 3 + lineHeight(smallFont());
    if (shown.chip)
        texts += 3 + 2 + Chip::chipHeight;
    // The tile sets the lower bound. With title lines of 16 and a small line of 15, one title line
    // alone gives 10 + 32 + 10 = 52, and two with a people line give 10 + (32 + 3 + 15) + 10 = 70.
    return {option.rect.width(), padding + std::max(tile, texts) + padding};
}

void MeetingsRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const MeetingsListModel::Shown &shown = shownAt(index);
    const MeetingsRow &row = shown.row;
    const QRectF area = option.rect;
    // Every way out below must call restore, or the pen, font and render hint would carry over to
    // the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.kind == MeetingsRow::Kind::heading) {
        painter->setFont(Theme::font(12, QFont::Medium));
        painter->setPen(Theme::ink3.color());
        painter->drawText(area.adjusted(10, 12, -10, -4), Qt::AlignLeft | Qt::AlignVCenter,
                          Button::fitted(painter->font(), row.heading, area.width() - 20));
        painter->restore();
        return;
    }
    if (row.kind == MeetingsRow::Kind::divider) {
        painter->fillRect(QRectF(area.left() + 10, area.top() + 12, area.width() - 20, 1), Theme::line.color());
        painter->restore();
        return;
    }

    const auto *model = static_cast<const MeetingsListModel *>(index.model());
    if (model->current() && *model->current() == row.selection()) {
        // A copy, so that the theme's own shade keeps its opacity.
        ZColor fill = Theme::shade;
        fill.opacity = 0.05;
        Shapes::fill(*painter, area, 10, fill.color());
    }
    const bool event = row.kind == MeetingsRow::Kind::event;
    const QRectF content = area.adjusted(padding, padding, -padding, -padding);

    // The time column.
    painter->setFont(titleFont());
    painter->setPen(Theme::ink.color());
    const QDateTime at = event ? row.event.start : row.entry.date();
    // As high as a title line and starting at the same top, so the time stands level with the
    // title's first line.
    const QRectF clock(content.left(), content.top(), timeWidth, lineHeight(titleFont()));
    painter->drawText(clock, Qt::AlignLeft | Qt::AlignVCenter, DisplayText::clock(at));
    if (event) {
        painter->setFont(Theme::font(11));
        painter->setPen(Theme::ink3.color());
        painter->drawText(QRectF(clock.left(), clock.bottom() + 1, timeWidth, lineHeight(Theme::font(11))),
                          Qt::AlignLeft | Qt::AlignVCenter, MeetingsText::length(row.event.start, row.event.end));
    }

    // The tile.
    const QRectF badge(content.left() + timeWidth + gap, content.top(), tile, tile);
    Shapes::fill(*painter, badge, 8, Theme::panel.color());
    Shapes::strokeInside(*painter, badge, 8, Theme::line.color());
    // An event with a join link shows the logo of its call platform; one without shows a square in
    // its own colour, or in the accent when it has none; an entry shows the file icon.
    if (event && row.event.joinURL) {
        CallPlatformLogo::paint(*painter, CallPlatform(QUrl(*row.event.joinURL)),
                                QRectF(badge.center().x() - 9, badge.center().y() - 9, 18, 18));
    } else if (event) {
        const QColor color = row.event.color.value_or(QColor::fromRgb(Theme::palette().accent));
        Shapes::fill(*painter, QRectF(badge.center().x() - 5, badge.center().y() - 5, 10, 10), 3, color);
    } else {
        Icon::paint(*painter, QStringLiteral("file"), QRectF(badge.center().x() - 7.5, badge.center().y() - 7.5, 15, 15),
                    Theme::ink2.color());
    }

    // The texts.
    const qreal left = badge.right() + gap;
    // The same value as textWidth: both paddings, the time column, the tile and two gaps are gone
    // from the row's width.
    const qreal width = content.right() - left;
    qreal y = content.top();
    painter->setFont(titleFont());
    painter->setPen(Theme::ink.color());
    for (const QString &line : wrapped(titleOf(row), titleFont(), width, maximumTitleLines)) {
        painter->drawText(QRectF(left, y, width, lineHeight(titleFont())), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight(titleFont());
    }
    const QString second = event ? shown.people : row.entry.note.preview();
    if (!event || !second.isEmpty()) {
        y += 3;
        painter->setFont(smallFont());
        painter->setPen(Theme::ink3.color());
        painter->drawText(QRectF(left, y, width, lineHeight(smallFont())), Qt::AlignLeft | Qt::AlignVCenter,
                          Button::fitted(smallFont(), second, width));
        y += lineHeight(smallFont());
    }
    if (shown.chip) {
        // The same 3 + 2 that sizeHint adds above the chip.
        y += 3 + 2;
        const QSize size = Chip::naturalSize(shown.chip->text);
        // The chip keeps its natural width unless the text column is narrower.
        Chip::paint(*painter, QRectF(left, y, std::min<qreal>(size.width(), width), Chip::chipHeight), shown.chip->text,
                    shown.chip->dot);
    }
    painter->restore();
}

MeetingsListView::MeetingsListView(QWidget *parent) : QListView(parent), m_model(new MeetingsListModel(this))
{
    setModel(m_model);
    setItemDelegate(new MeetingsRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Heights differ with the kind of row, the title's lines and the chip, so one row's size
    // cannot stand for the others.
    setUniformItemSizes(false);
    // A new width can wrap titles differently, so the rows are laid out again on every resize.
    setResizeMode(QListView::Adjust);
    setSpacing(0);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const MeetingsRow &row = m_model->shown(index.row()).row;
        // Headings and dividers have nothing to open, so a click on them is not passed on.
        if (row.kind == MeetingsRow::Kind::event || row.kind == MeetingsRow::Kind::entry)
            Q_EMIT chosen(row.selection());
    });
}

QString MeetingsListView::peopleLine(const QStringList &attendees)
{
    if (attendees.isEmpty())
        return {};
    // The same people recur on every redraw: their line is worked out once per locale.
    const QString locale = QLocale().name();
    // A line worked out under one locale is not reused under another. The size check bounds the
    // cache: past 4096 lists it is emptied as a whole and fills again from the rows shown next.
    if (locale != m_peopleLocale || m_people.size() > 4096) {
        m_people.clear();
        m_peopleLocale = locale;
    }
    // The key is the whole list in its order, so the same people in another order get a line of
    // their own.
    if (const auto found = m_people.constFind(attendees); found != m_people.cend())
        return *found;
    QStringList names;
    for (const QString &person : attendees)
        names << MeetingsText::displayName(person);
    return *m_people.insert(attendees, MeetingsText::people(names));
}

// Works out all that the delegate needs beyond the row itself, so painting does no lookups among
// recordings or people. The chips are settled here too: one that depends on `now` stays as it is
// until the next call.
void MeetingsListView::show(const QList<MeetingsRow> &rows, const std::optional<MeetingsSelection> &current,
                            const MeetingsLists::RecordedIndex &recorded, const std::optional<QString> &briefTitle,
                            const std::optional<QString> &brief, const QDateTime &now)
{
    QList<MeetingsListModel::Shown> shown;
    shown.reserve(rows.size());
    for (const MeetingsRow &row : rows) {
        MeetingsListModel::Shown item{row, std::nullopt, {}};
        if (row.kind == MeetingsRow::Kind::event) {
            const std::optional<MeetingEntry> entry = MeetingsLists::recordedFor(row.event, recorded);
            // The status takes a list of entries, so the recording found, if there is one, is
            // passed as a list of one, else an empty list.
            item.chip = MeetingsText::status(row.event, entry ? QList<MeetingEntry>{*entry} : QList<MeetingEntry>{}, briefTitle,
                                             brief, now);
            item.people = peopleLine(row.event.people);
        } else if (row.kind == MeetingsRow::Kind::entry) {
            item.chip = TodayText::entryChip(row.entry);
        }
        shown << item;
    }
    // Calling this again with nothing changed is cheap for the view: setRows compares first and
    // then signals nothing.
    m_model->setRows(shown, current);
}

} // namespace zelk
