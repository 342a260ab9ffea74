/*
 * Lets the user pick among found tasks and hands the ticked ones to the caller's callbacks.
 * m_removed, the set of unticked texts, decides everything: the boxes start from it, and `chosen`
 * derives from it both the items to add and whether the add button is enabled. Each toggle goes
 * through setTicked, which updates the set, brings boxes of equal text in line and then reports
 * the set. Neither button changes the card itself; that is left to the callbacks.
 */
#include "views/meetings/MeetingReview.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/PageElements.h"
#include "design/Shapes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zelk {

namespace {

// The platform's tick box, its label in ink of the appearance it is painted in.
class ReviewBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QColor ink = Theme::ink.color();
        // Setting a palette asks for another paint, so it is set only when the ink differs;
        // otherwise each paint would cause the next.
        if (palette().color(QPalette::WindowText) != ink) {
            QPalette colours = palette();
            colours.setColor(QPalette::WindowText, ink);
            colours.setColor(QPalette::ButtonText, ink);
            setPalette(colours);
        }
        QCheckBox::paintEvent(event);
    }
};

} // namespace

MeetingReviewCard::MeetingReviewCard(const QStringList &tasks, const QSet<QString> &removed, Actions actions,
                                     QWidget *parent)
    : QWidget(parent), m_tasks(tasks), m_removed(removed), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("MeetingReviewCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto *title = new Label(Catalog::tr("Action items from the meeting"), Theme::font(13, QFont::DemiBold), Theme::ink, this);
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);
    // Boxes are appended in the order of m_tasks, one per item, duplicates included: box() and
    // setTicked() rely on equal indexes.
    for (const QString &task : std::as_const(m_tasks)) {
        // An item is the meeting's text: "&" is shown, never taken for a shortcut mark.
        auto *box = new ReviewBox(DisplayText::menuLabel(task), this);
        box->setFont(Theme::font(13));
        // Ticked before the signal is connected, so building the card reports no change.
        box->setChecked(!m_removed.contains(task));
        connect(box, &QCheckBox::toggled, this, [this, task](bool ticked) { setTicked(task, ticked); });
        m_boxes.append(box);
        column->addWidget(box);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_add = new SecondaryButton(Catalog::tr("Add to Tasks"), false, this);
    m_dismiss = new QuietButton(Catalog::tr("Dismiss"), 12, Theme::ink2, this);
    buttons->addWidget(m_add, 0, Qt::AlignVCenter);
    buttons->addWidget(m_dismiss, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);
    m_add->setEnabled(!chosen(m_tasks, m_removed).isEmpty());
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        // Worked out at the click, so it reflects the ticks of that moment.
        const QStringList items = chosen(m_tasks, m_removed);
        if (!items.isEmpty() && m_actions.add)
            m_actions.add(items);
    });
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] {
        if (m_actions.dismiss)
            m_actions.dismiss();
    });
}

// Filters by text and keeps duplicates: A, B, A without B gives A, A.
QStringList MeetingReviewCard::chosen(const QStringList &tasks, const QSet<QString> &removed)
{
    QStringList items;
    for (const QString &task : tasks)
        if (!removed.contains(task))
            items.append(task);
    return items;
}

QCheckBox *MeetingReviewCard::box(const QString &text) const
{
    const qsizetype place = m_tasks.indexOf(text);
    return place < 0 ? nullptr : m_boxes.value(place);
}

// The set must change before the boxes do. With two boxes "Call", unticking one inserts the text,
// then unticks the other; that box's toggle comes back here, finds the text already removed and
// returns, so the change is reported once.
void MeetingReviewCard::setTicked(const QString &text, bool ticked)
{
    if (ticked == !m_removed.contains(text))
        return;
    if (ticked)
        m_removed.remove(text);
    else
        m_removed.insert(text);
    // Every box of the same text follows; their own toggles find nothing left to change.
    for (qsizetype i = 0; i < m_boxes.size(); ++i)
        if (m_tasks.at(i) == text)
            m_boxes.at(i)->setChecked(ticked);
    m_add->setEnabled(!chosen(m_tasks, m_removed).isEmpty());
    if (m_actions.removedChanged)
        m_actions.removedChanged(m_removed);
}

void MeetingReviewCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), 12, Theme::surface().color());
    Shapes::strokeInside(painter, rect(), 12, Theme::line.color());
}

} // namespace zelk
