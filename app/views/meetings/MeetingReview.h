// The review card of the Meetings screen: the action items the summary of the last meeting
// found, each with a tick box known by its text (equal texts tick together), "Add to Tasks" for
// the ticked ones and "Dismiss". The unticked texts are the screen's: the card starts from them
// and reports every change, so a redrawn card keeps the user's choice. Main thread only.
#pragma once

#include <QSet>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;

namespace zelk {

class SecondaryButton;
class QuietButton;

class MeetingReviewCard : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        // The ticked items, in their order.
        std::function<void(const QStringList &items)> add;
        std::function<void()> dismiss;
        std::function<void(const QSet<QString> &removed)> removedChanged;
    };

    MeetingReviewCard(const QStringList &tasks, const QSet<QString> &removed, Actions actions,
                      QWidget *parent = nullptr);

    // The items of `tasks` whose text is not in `removed`, in order.
    static QStringList chosen(const QStringList &tasks, const QSet<QString> &removed);

    const QList<QCheckBox *> &boxes() const { return m_boxes; }
    // The box of the first item with that text, else null.
    QCheckBox *box(const QString &text) const;
    SecondaryButton *addButton() const { return m_add; }
    QuietButton *dismissButton() const { return m_dismiss; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setTicked(const QString &text, bool ticked);

    QStringList m_tasks;
    QSet<QString> m_removed;
    Actions m_actions;
    QList<QCheckBox *> m_boxes;
    SecondaryButton *m_add;
    QuietButton *m_dismiss;
};

} // namespace zelk
