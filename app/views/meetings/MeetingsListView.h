// The Meetings screen's list: one list view whose delegate draws the day headings, the dividers
// between days and the rows of events and recorded meetings, only for the rows in sight. A row
// shows the time (and an event's length), a 32-point tile (the call service's logo, the
// calendar's colour, or the file icon), the title, the people or the preview, and the status
// chip; the current item lies on the shade at 5 %. A click on a row reports its selection.
// Main thread only.
#pragma once

#include "views/meetings/MeetingsLists.h"
#include "views/today/TodayLists.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

namespace zelk {

class MeetingsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // What a row shows beyond its record: the status chip and the people line.
    struct Shown
    {
        MeetingsRow row;
        std::optional<StatusChip> chip;
        QString people;
        bool operator==(const Shown &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    // Rows equal to the shown ones only move the highlight: nothing is laid out again.
    void setRows(const QList<Shown> &rows, const std::optional<MeetingsSelection> &current);
    const Shown &shown(int row) const { return m_rows.at(row); }
    const std::optional<MeetingsSelection> &current() const { return m_current; }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<Shown> m_rows;
    std::optional<MeetingsSelection> m_current;
};

class MeetingsRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class MeetingsListView : public QListView
{
    Q_OBJECT

public:
    explicit MeetingsListView(QWidget *parent = nullptr);

    MeetingsListModel *rows() const { return m_model; }
    // The rows of the span with their chips and people lines, the current item highlighted;
    // `recorded` finds an event's recorded meeting.
    void show(const QList<MeetingsRow> &rows, const std::optional<MeetingsSelection> &current,
              const MeetingsLists::RecordedIndex &recorded, const std::optional<QString> &briefTitle,
              const std::optional<QString> &brief, const QDateTime &now);

Q_SIGNALS:
    void chosen(const MeetingsSelection &selection);

private:
    // "A, B and C" for an event's attendees.
    QString peopleLine(const QStringList &attendees);

    MeetingsListModel *m_model;
    QHash<QStringList, QString> m_people;
    QString m_peopleLocale;
};

} // namespace zelk
