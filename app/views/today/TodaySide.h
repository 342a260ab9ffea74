// The Today screen's Inbox card (the count of notes still to sort, the first five of them and
// "Open Inbox", or "Nothing to sort") and the daily-note button, which opens today's journal
// note and makes it from the "daily" template when it does not exist yet. Main thread only.
#pragma once

#include "vault/Note.h"
#include "views/today/TodayCards.h"

namespace zelk {

class AppModel;
class ElidedLabel;

class TodayInboxRow : public Button
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 36;

    TodayInboxRow(AppModel *model, const Note &note, const QDateTime &now, QWidget *parent = nullptr);

    const QString &noteID() const { return m_id; }
    ElidedLabel *titleLabel() const { return m_title; }

private:
    QString m_id;
    ElidedLabel *m_title;
};

class TodayInboxCard : public TodayCard
{
    Q_OBJECT

public:
    static constexpr int shownRows = 5;

    explicit TodayInboxCard(AppModel *model, QWidget *parent = nullptr);

    // Takes the model's unsorted notes.
    void show(const QDateTime &now);

    CardHeader *header() const { return m_header; }
    QList<TodayInboxRow *> rows() const { return m_rows; }
    // Each null unless shown.
    Empty *emptyLine() const { return m_empty; }
    QWidget *openLink() const { return m_link; }

private:
    AppModel *m_model;
    std::optional<QList<Note>> m_shownNotes;
    QDate m_day;
    qsizetype m_count = -1;
    CardHeader *m_header = nullptr;
    QList<TodayInboxRow *> m_rows;
    Empty *m_empty = nullptr;
    QWidget *m_link = nullptr;
};

// "Daily note" between the notes icon and a chevron, on the panel colour in a rounded outline.
class TodayDailyNote : public Button
{
    Q_OBJECT

public:
    explicit TodayDailyNote(AppModel *model, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace zelk
