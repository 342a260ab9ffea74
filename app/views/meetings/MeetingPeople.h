// The people of an event on the Meetings screen: "People" and their number above a grid of as
// many columns as fit (each at least 220 wide, 16 apart, rows 8 apart, filled row by row), one
// cell per attendee: the initials in a circle, the readable name and, when it differs, the
// attendee text below it. The grid is an own layout whose height follows its width. An event
// without attendees has no section (null). Main thread only.
#pragma once

#include <QLayout>
#include <QStringList>
#include <QWidget>

namespace zelk {

class Label;

class PeopleGridLayout : public QLayout
{
    Q_OBJECT

public:
    static constexpr int minimumColumn = 220;
    static constexpr int columnGap = 16;
    static constexpr int rowGap = 8;

    explicit PeopleGridLayout(QWidget *parent = nullptr);
    ~PeopleGridLayout() override;

    // How many columns fit a width (at least one).
    static int columnsFor(int width);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
};

// One attendee: the 28-point avatar with the initials, the name and the attendee text.
class PersonCell : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cellHeight = 40;

    explicit PersonCell(const QString &attendee, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    const QString &initials() const { return m_initials; }
    // Null when the name is the attendee text itself.
    Label *addressLabel() const { return m_address; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QString m_initials;
    Label *m_address = nullptr;
};

class MeetingPeople : public QWidget
{
    Q_OBJECT

public:
    // Null for no attendees.
    static MeetingPeople *make(const QStringList &attendees, QWidget *parent = nullptr);

    const QString &countText() const { return m_count; }
    QList<PersonCell *> cells() const;
    PeopleGridLayout *grid() const { return m_grid; }

private:
    MeetingPeople(const QStringList &attendees, QWidget *parent);

    QString m_count;
    PeopleGridLayout *m_grid;
};

} // namespace zelk
