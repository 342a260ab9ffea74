/*
 * Shows an event's attendees as a counted heading over a grid of cells. MeetingPeople::make is the
 * way in; its constructor puts one PersonCell per attendee into a PeopleGridLayout. The layout
 * measures and places with the same routine, arrange, so the height it reports for a width is the
 * height its rows then take. In a cell the texts are child labels, while the circle with the
 * initials is painted by the cell itself in the left margin kept free for it.
 */
#include "views/meetings/MeetingPeople.h"

#include "design/Catalog.h"
#include "design/PageElements.h"
#include "views/meetings/MeetingsText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int avatar = 28;

// An item whose height depends on its width is asked for this very width; others, such as the
// fixed-height cells, give their hint.
int heightAt(QLayoutItem *item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

} // namespace

// --- PeopleGridLayout ---

PeopleGridLayout::PeopleGridLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

// The layout owns its items, so it deletes them; the widgets inside belong to their parent widget.
PeopleGridLayout::~PeopleGridLayout() { qDeleteAll(m_items); }

// n columns need n * 220 + (n - 1) * 16, so one gap is added to both sides of the division: 456
// gives 472 / 236 = 2, 455 gives 1, and 100 gives 0, raised to 1.
int PeopleGridLayout::columnsFor(int width) { return std::max(1, (width + columnGap) / (minimumColumn + columnGap)); }

void PeopleGridLayout::addItem(QLayoutItem *item) { m_items << item; }

int PeopleGridLayout::count() const { return int(m_items.size()); }

QLayoutItem *PeopleGridLayout::itemAt(int index) const { return index >= 0 && index < m_items.size() ? m_items[index] : nullptr; }

// Null past the end is what stops Qt's loops over a layout; a taken item is the caller's to
// delete.
QLayoutItem *PeopleGridLayout::takeAt(int index) { return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr; }

// At the minimum width there is one column, so this is the height of all cells stacked.
QSize PeopleGridLayout::sizeHint() const { return {minimumColumn, heightForWidth(minimumColumn)}; }

QSize PeopleGridLayout::minimumSize() const { return {minimumColumn, 0}; }

int PeopleGridLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void PeopleGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Measures and, with `apply`, places. Each row is gone through twice, because its height is known
// only after its tallest item. A width of 500 gives 2 columns of (500 - 16) / 2 = 242, and three
// cells of 40 return 40 + 8 + 40 = 88.
int PeopleGridLayout::arrange(const QRect &rect, bool apply) const
{
    const int columns = columnsFor(rect.width());
    const int columnWidth = (rect.width() - (columns - 1) * columnGap) / columns;
    int y = rect.top();
    for (qsizetype first = 0; first < m_items.size(); first += columns) {
        int rowHeight = 0;
        for (qsizetype i = first; i < std::min<qsizetype>(first + columns, m_items.size()); ++i)
            rowHeight = std::max(rowHeight, heightAt(m_items[i], columnWidth));
        if (apply)
            for (qsizetype i = first; i < std::min<qsizetype>(first + columns, m_items.size()); ++i)
                m_items[i]->setGeometry(QRect(rect.left() + int(i - first) * (columnWidth + columnGap), y, columnWidth, rowHeight));
        y += rowHeight + rowGap;
    }
    // The loop adds a gap after the last row too, so it is taken off; without items that would
    // give -8.
    return m_items.isEmpty() ? 0 : y - rowGap - rect.top();
}

// --- PersonCell ---

PersonCell::PersonCell(const QString &attendee, QWidget *parent)
    : QWidget(parent), m_name(MeetingsText::displayName(attendee)), m_initials(MeetingsText::initials(m_name))
{
    setFixedHeight(cellHeight);
    auto *row = new QHBoxLayout(this);
    // Leaves room for the circle drawn in paintEvent, plus 10 before the texts.
    row->setContentsMargins(avatar + 10, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *name = new Label(m_name, Theme::font(13, QFont::Medium), Theme::ink, this);
    // An attendee's text may look like markup; it is shown as it stands.
    name->setTextFormat(Qt::PlainText);
    texts->addWidget(name);
    if (m_name != attendee) {
        m_address = new Label(attendee, Theme::font(12), Theme::ink3, this);
        m_address->setTextFormat(Qt::PlainText);
        texts->addWidget(m_address);
    }
    row->addLayout(texts, 1);
}

QSize PersonCell::sizeHint() const { return {PeopleGridLayout::minimumColumn, cellHeight}; }

void PersonCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, (height() - avatar) / 2.0, avatar, avatar);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::surface().color());
    painter.drawEllipse(circle);
    painter.setFont(Theme::font(11, QFont::DemiBold));
    painter.setPen(Theme::ink2.color());
    painter.drawText(circle, Qt::AlignCenter, m_initials);
}

// --- MeetingPeople ---

MeetingPeople *MeetingPeople::make(const QStringList &attendees, QWidget *parent)
{
    return attendees.isEmpty() ? nullptr : new MeetingPeople(attendees, parent);
}

MeetingPeople::MeetingPeople(const QStringList &attendees, QWidget *parent)
    : QWidget(parent), m_count(QString::number(attendees.size())), m_grid(nullptr)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new Label(Catalog::tr("People"), Theme::font(13, QFont::DemiBold), Theme::ink, this));
    header->addWidget(new Label(m_count, Theme::font(12), Theme::ink3, this));
    header->addStretch(1);
    column->addLayout(header);
    auto *cells = new QWidget(this);
    m_grid = new PeopleGridLayout(cells);
    for (const QString &attendee : attendees)
        m_grid->addWidget(new PersonCell(attendee, cells));
    column->addWidget(cells);
}

QList<PersonCell *> MeetingPeople::cells() const { return findChildren<PersonCell *>(); }

} // namespace zelk
