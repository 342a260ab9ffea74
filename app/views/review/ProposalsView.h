// The proposals screen: the changes an assistant asked to make while the approval level held them
// back, one card each with what it does, its age and a compact line diff, and the buttons that
// approve or reject one or approve them all through the model. The diff and the texts are worked
// out when a card is made (a poll that brings the same proposal keeps its card); the ages when
// the screen is shown and when the one timer says a text changes. Main thread only.
#pragma once

#include "design/PageElements.h"
#include "services/LineDiff.h"
#include "services/Proposal.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QTextLayout>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QVBoxLayout;

namespace zelk {

class AppModel;
class Button;
class ElidedLabel;
class ScrollPage;

// One row of a diff box: a line of the diff, its id the line's index in the whole diff; or,
// without a line, the marker of skipped unchanged lines, its id minus the index of the line
// after it.
struct DiffRow
{
    std::optional<DiffLine> line;
    int id = 0;
    bool operator==(const DiffRow &) const = default;
};

// The rows of a diff box, drawn: each row's text a monospaced layout that wraps anywhere, so a
// long token never widens the box. Laid out once per width; painting only draws the layouts.
class DiffBox : public QWidget
{
    Q_OBJECT

public:
    DiffBox(QList<DiffRow> rows, QWidget *parent = nullptr);

    const QList<DiffRow> &rows() const { return m_rows; }
    // "+", "−" (U+2212) or one space.
    static QString sign(DiffLine::Kind kind);
    // The text a row draws: the line's (an empty one as one space), or "⋯" for a gap.
    static QString shownText(const DiffRow &row);
    // The height of row `index` at `width`, from the layouts.
    int rowHeight(int index, int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Laid
    {
        std::unique_ptr<QTextLayout> text;
        int top = 0;
        int height = 0;
    };
    void layOut(int width) const;

    QList<DiffRow> m_rows;
    mutable int m_laidWidth = -1;
    mutable int m_height = 0;
    mutable std::vector<Laid> m_laid;
    // Heights by width, of the widths laid out.
    mutable QHash<int, int> m_heights;
};

// One proposal: what it does, its title, where it goes, how long it has waited, the diff box
// when it changes note text, and Approve and Reject. Shown only by the proposals screen.
class QueuedProposalCard : public Card
{
    Q_OBJECT

public:
    QueuedProposalCard(const Proposal &proposal, const QDateTime &now, QWidget *parent = nullptr);

    const Proposal &proposal() const { return m_proposal; }
    // The text of what a tool does; exact names only, anything else "Change" (translated).
    static QString action(const QString &tool);
    // The diff's rows to show: every changed line with two unchanged lines of context each
    // side, a gap marker where lines are skipped between shown ones; empty when nothing changed.
    static QList<DiffRow> lines(const std::vector<DiffLine> &diff);

    // Shows the age at `now`; returns the seconds until its text may change.
    qint64 showAge(const QDateTime &now);
    QString ageText() const;
    void setDeciding(bool deciding);

    Button *approveButton() const { return m_approve; }
    Button *rejectButton() const { return m_reject; }
    // Nothing when the proposal changes no line.
    DiffBox *diffBox() const { return m_diff; }

Q_SIGNALS:
    void approveClicked();
    void rejectClicked();

private:
    Proposal m_proposal;
    Label *m_age;
    DiffBox *m_diff = nullptr;
    Button *m_approve;
    Button *m_reject;
};

class ProposalsView : public QWidget
{
    Q_OBJECT

public:
    explicit ProposalsView(AppModel *model, QWidget *parent = nullptr);
    static void registerRoute();

    // The cards in the order of the model's proposals.
    QList<QueuedProposalCard *> cards() const;
    // Shown from two proposals on.
    Button *approveAllButton() const { return m_approveAll; }
    // The empty state, shown without proposals.
    QWidget *emptyState() const { return m_empty; }
    // The one timer that keeps the ages current.
    QTimer *ageTimer() const { return m_timer; }
    // A decision was handed to the model and the list read after it has not come back yet.
    bool isDeciding() const { return m_deciding; }

    // Shows every card's age at the model's clock and sets the timer for the next change.
    void tick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();
    void decide(const std::function<void(std::function<void()>)> &call);
    void setDeciding(bool deciding);

    AppModel *m_model;
    ScrollPage *m_page;
    Button *m_approveAll;
    QWidget *m_empty;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QList<QueuedProposalCard *> m_cards;
    QTimer *m_timer;
    bool m_deciding = false;
};

} // namespace zelk
