// The detail of a recorded meeting on the Meetings screen: its name beside the grey bar, the
// line of its day, its time and its state chip ("Transcript saved", "Summary ready"), and a card
// with the note's text drawn as Markdown blocks and "Open note". Built from one entry and the
// moment it is drawn; the owner builds it again when the entry changes. Main thread only.
#pragma once

#include "ai/MeetingNote.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace zelk {

class ChatBlocksView;
class Chip;
class MeetingTitleRow;
class SecondaryButton;

class MeetingEntryDetail : public QWidget
{
    Q_OBJECT

public:
    MeetingEntryDetail(const MeetingEntry &entry, const QDateTime &now, const QLocale &locale,
                       std::function<void(const QString &noteID)> openNote, QWidget *parent = nullptr);

    const MeetingEntry &entry() const { return m_entry; }
    MeetingTitleRow *titleRow() const { return m_titleRow; }
    // The day and the time, as shown.
    const QStringList &meta() const { return m_meta; }
    Chip *chip() const { return m_chip; }
    ChatBlocksView *body() const { return m_body; }
    SecondaryButton *openButton() const { return m_open; }

private:
    MeetingEntry m_entry;
    QStringList m_meta;
    MeetingTitleRow *m_titleRow;
    Chip *m_chip;
    ChatBlocksView *m_body;
    SecondaryButton *m_open;
};

} // namespace zelk
