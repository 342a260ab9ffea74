/*
 * Builds the detail of one recorded meeting in a single pass in the constructor: title row, meta
 * line and state chip, then a card with the note's text and its button. Nothing is updated
 * afterwards, so the day name stays relative to the `now` passed in. A click on the button hands
 * the entry's id to the owner's callback.
 */
#include "views/meetings/MeetingEntryDetail.h"

#include "design/Catalog.h"
#include "design/ChatBlocks.h"
#include "design/Chip.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "views/meetings/MeetingEventDetail.h"
#include "views/meetings/MeetingsText.h"
#include "views/today/TodayLists.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelk {

MeetingEntryDetail::MeetingEntryDetail(const MeetingEntry &entry, const QDateTime &now, const QLocale &locale,
                                       std::function<void(const QString &)> openNote, QWidget *parent)
    : QWidget(parent), m_entry(entry)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(12);
    m_titleRow = new MeetingTitleRow(entry.name(), Theme::ink3.color(), this);
    heading->addWidget(m_titleRow);
    auto *meta = new QHBoxLayout;
    // The left margin of 16 is the title row's bar of 4 plus its spacing of 12, so the line starts
    // under the title's text.
    meta->setContentsMargins(16, 0, 0, 0);
    meta->setSpacing(16);
    // Converted before the day is taken, so day and clock agree: 23:30 UTC is 01:30 of the next
    // day at UTC+2.
    const QDateTime created = entry.date().toLocalTime();
    m_meta << MeetingsText::dayName(created.date().startOfDay(), now, locale) << DisplayText::clock(created);
    for (const QString &text : std::as_const(m_meta))
        meta->addWidget(new Label(text, Theme::font(13), Theme::ink2, this), 0, Qt::AlignVCenter);
    const StatusChip state = TodayText::entryChip(entry);
    m_chip = new Chip(state.text, state.dot, this);
    meta->addWidget(m_chip, 0, Qt::AlignVCenter);
    meta->addStretch(1);
    heading->addLayout(meta);
    column->addLayout(heading);

    auto *card = new BlockSurface(16, [] { return Theme::surface(); }, this);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(20, 20, 20, 20);
    inside->setSpacing(16);
    m_body = new ChatBlocksView(entry.note.body, Theme::ink, card);
    inside->addWidget(m_body);
    m_open = new SecondaryButton(Catalog::tr("Open note"), false, card);
    inside->addWidget(m_open, 0, Qt::AlignLeft);
    const QString id = entry.id();
    // The id is captured by value, as the click comes long after the constructor's arguments are
    // gone. An empty callback makes the click do nothing.
    connect(m_open, &QAbstractButton::clicked, this, [openNote = std::move(openNote), id] {
        if (openNote)
            openNote(id);
    });
    column->addWidget(card);
}

} // namespace zelk
