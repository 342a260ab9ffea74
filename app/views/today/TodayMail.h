// The Today screen's waiting-mail and suggestions cards. "Needs you": the mail waiting on the
// user, four rows (all of them once opened), each with its account's mark, the sender (semibold
// while unread), the subject, the assistant's next step, the flag and the age; a row opens the
// mail in the Mail screen; without an account, "Add email". "Suggested": the AI proposals, three
// rows (all once opened), each approvable in place. Outside texts are drawn as typed, never as
// markup. Laid out again only when what they show changed. Main thread only.
#pragma once

#include "mailstore/MailAccount.h"
#include "mailstore/MailRecords.h"
#include "services/Proposal.h"
#include "views/today/TodayCards.h"

#include <QHash>

namespace zelk {

class AppModel;
class Chip;
class ElidedLabel;
class SecondaryButton;

class TodayMailRow : public Button
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 36;

    TodayMailRow(AppModel *model, const MailSummary &mail, const std::optional<MailAccount> &account,
                 const std::optional<QString> &step, const QDateTime &now, QWidget *parent = nullptr);

    const MailSummary &mail() const { return m_mail; }
    // True when the account's provider logo marks the row, else the mail icon does.
    bool hasLogo() const { return m_logo; }
    ElidedLabel *senderLabel() const { return m_sender; }
    ElidedLabel *subjectLabel() const { return m_subject; }
    // Null without a next step.
    Chip *stepChip() const { return m_step; }
    // Null unless flagged.
    QWidget *flagMark() const { return m_flag; }
    Label *ageLabel() const { return m_age; }

private:
    MailSummary m_mail;
    bool m_logo = false;
    ElidedLabel *m_sender;
    ElidedLabel *m_subject;
    Chip *m_step = nullptr;
    QWidget *m_flag = nullptr;
    Label *m_age;
};

class TodayMailCard : public TodayCard
{
    Q_OBJECT

public:
    static constexpr int shownRows = 4;

    explicit TodayMailCard(AppModel *model, QWidget *parent = nullptr);

    // Takes the mail model's accounts, waiting mail and next steps.
    void show(const QDateTime &now);

    CardHeader *header() const { return m_header; }
    QList<TodayMailRow *> rows() const { return m_rows; }
    // Each null unless shown.
    MoreButton *moreButton() const { return m_more; }
    Empty *emptyLine() const { return m_empty; }
    Label *addText() const { return m_addText; }
    SecondaryButton *addButton() const { return m_add; }
    bool showsAll() const { return m_showsAll; }

private:
    struct Shown
    {
        QList<MailAccount> accounts;
        QList<MailSummary> waiting;
        QHash<qint64, QString> steps;
        bool showsAll = false;
        QDateTime minute;
        bool operator==(const Shown &) const = default;
    };

    AppModel *m_model;
    QVBoxLayout *m_layout;
    std::optional<Shown> m_shown;
    bool m_showsAll = false;
    CardHeader *m_header = nullptr;
    QList<TodayMailRow *> m_rows;
    MoreButton *m_more = nullptr;
    Empty *m_empty = nullptr;
    Label *m_addText = nullptr;
    SecondaryButton *m_add = nullptr;
};

class TodaySuggestionRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 36;

    TodaySuggestionRow(AppModel *model, const Proposal &proposal, const QDateTime &now, QWidget *parent = nullptr);

    const Proposal &proposal() const { return m_proposal; }
    Button *titleButton() const { return m_titleButton; }
    ElidedLabel *titleLabel() const { return m_title; }
    Label *dateLabel() const { return m_date; }
    SecondaryButton *approveButton() const { return m_approve; }
    // Off while an approval runs.
    void setDeciding(bool deciding);

Q_SIGNALS:
    void approveClicked();

private:
    Proposal m_proposal;
    Button *m_titleButton;
    ElidedLabel *m_title;
    Label *m_date;
    SecondaryButton *m_approve;
};

class TodaySuggestionsCard : public TodayCard
{
    Q_OBJECT

public:
    static constexpr int shownRows = 3;

    explicit TodaySuggestionsCard(AppModel *model, QWidget *parent = nullptr);

    // Takes the model's proposals.
    void show(const QDateTime &now);

    CardHeader *header() const { return m_header; }
    QList<TodaySuggestionRow *> rows() const { return m_rows; }
    MoreButton *moreButton() const { return m_more; }
    bool showsAll() const { return m_showsAll; }

private:
    // One approval at a time, its buttons off until it is over, as on the proposals screen:
    // a second click would carry the change out again.
    void approve(const Proposal &proposal);
    void setDeciding(bool deciding);

    AppModel *m_model;
    QVBoxLayout *m_layout;
    bool m_deciding = false;
    std::optional<QList<Proposal>> m_shownProposals;
    QDate m_day;
    bool m_shownAll = false;
    bool m_showsAll = false;
    CardHeader *m_header = nullptr;
    QList<TodaySuggestionRow *> m_rows;
    MoreButton *m_more = nullptr;
};

} // namespace zelk
