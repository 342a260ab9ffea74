/*
 * Builds two cards of the Today screen from the model's current data. A call to show() compares
 * what it would draw with what it drew last and returns when they are equal; otherwise it empties
 * the card and lays out a header, the rows and, past the row limit, a more button. That button
 * flips m_showsAll and queues another show(), so opening the list takes the same path as new data.
 * Mail rows navigate through the model by themselves, while a suggestion row leaves approval to
 * its card, which lets one run at a time.
 */
#include "views/today/TodayMail.h"

#include "design/Catalog.h"
#include "design/Chip.h"
#include "design/Controls.h"
#include "design/DisplayText.h"
#include "design/ElidedLabel.h"
#include "model/AppModel.h"
#include "model/MailModel.h"
#include "views/today/TodayLists.h"

#include <QPointer>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// A box of a fixed width holding one widget, centred.
QWidget *centredIn(int width, QWidget *content, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setFixedWidth(width);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Null content is allowed and leaves an empty box of the same width, so an unflagged row keeps
    // its columns in line with a flagged one.
    if (content) {
        content->setParent(box);
        layout->addWidget(content, 0, Qt::AlignCenter);
    }
    return box;
}

// Drops the seconds and milliseconds, both read from the original `now`: 09:41:27.350 loses 27 s
// and then 350 ms and gives 09:41:00.000. Two times within one minute therefore compare equal.
QDateTime minuteOf(const QDateTime &now) { return now.addSecs(-now.time().second()).addMSecs(-now.time().msec()); }

} // namespace

// --- TodayMailRow ---

TodayMailRow::TodayMailRow(AppModel *model, const MailSummary &mail, const std::optional<MailAccount> &account,
                           const std::optional<QString> &step, const QDateTime &now, QWidget *parent)
    : Button({}, parent), m_mail(mail)
{
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    // Made without a parent in both branches; centredIn() gives it one.
    QWidget *mark = nullptr;
    if (account && account->providerID) {
        mark = new Logo(*account->providerID, 16);
        m_logo = true;
    } else {
        mark = new Icon(u"mail"_s, 15, Theme::ink3);
    }
    row->addWidget(centredIn(18, mark, this));

    // The address stands in when the sender has no display name.
    m_sender = new ElidedLabel(mail.from.name.isEmpty() ? mail.from.address : mail.from.name,
                               Theme::font(13, mail.isRead ? QFont::Normal : QFont::DemiBold), Theme::ink, this);
    m_sender->setFixedWidth(140);
    // An ignored width would let the box layout give it no room of its own.
    m_sender->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_sender);
    m_subject = new ElidedLabel(mail.subject.isEmpty() ? Catalog::tr("No subject") : mail.subject, Theme::font(13), Theme::ink2,
                                this);
    row->addWidget(m_subject, 1);
    if (step) {
        m_step = new Chip(*step, Theme::amber, this);
        row->addWidget(m_step, 0, Qt::AlignVCenter);
    }
    Icon *flag = nullptr;
    if (mail.isFlagged) {
        flag = new Icon(u"flag"_s, 13, Theme::amber);
        flag->setToolTip(Catalog::tr("Flagged").toHtmlEscaped());
    }
    m_flag = flag;
    row->addWidget(centredIn(16, flag, this));
    m_age = new Label(TodayText::ago(mail.date, now), Theme::font(12), Theme::ink3, this);
    m_age->setTextFormat(Qt::PlainText);
    m_age->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_age->setFixedWidth(36);
    row->addWidget(m_age);

    // The id is captured by value and the row not at all, so the handler does not depend on the
    // row while the route changes.
    connect(this, &QAbstractButton::clicked, model, [model, id = mail.id] {
        model->setRoute(Route::mail);
        model->mail()->setSelectedID(id);
    });
}

// --- TodayMailCard ---

TodayMailCard::TodayMailCard(AppModel *model, QWidget *parent) : TodayCard(parent), m_model(model), m_layout(content())
{
    setObjectName(u"TodayMailCard"_s);
}

void TodayMailCard::show(const QDateTime &now)
{
    // Everything the card draws goes into one value, so a single comparison decides on a rebuild.
    // The minute is part of it because the rows show ages: a call at 09:41:50 after one at
    // 09:41:05 changes nothing, while one at 09:42:00 builds the rows anew. Anything new that the
    // rows draw has to join Shown, or a change in it would go unnoticed.
    MailModel *mail = m_model->mail();
    Shown shown{mail->accounts(), mail->waiting(), mail->steps(), m_showsAll, minuteOf(now)};
    // m_shown is empty before the first call, so that call builds in any case.
    if (m_shown && *m_shown == shown)
        return;
    m_shown = shown;
    clearContent();
    // These point at widgets of the old content. They are reset here because the branches below
    // set only some of them, and the accessors promise null for what is not shown.
    m_rows.clear();
    m_more = nullptr;
    m_empty = nullptr;
    m_addText = nullptr;
    m_add = nullptr;

    // The count is that of all waiting mail, not of the rows drawn: with 7 waiting and the list
    // closed it is 7 above 4 rows.
    m_header = new CardHeader(Catalog::tr("Needs you"), int(shown.waiting.size()),
                              headerLink(m_model, Catalog::tr("Open Mail"), Route::mail), this);
    m_layout->addWidget(m_header);
    // Tested before the waiting list, since without an account that list says nothing about
    // whether someone is waiting.
    if (shown.accounts.isEmpty()) {
        auto *prompt = new QWidget(this);
        auto *row = new QHBoxLayout(prompt);
        row->setContentsMargins(0, 2, 0, 0);
        row->setSpacing(12);
        m_addText = new Label(Catalog::tr("Add your email to see who is waiting on you"), Theme::font(13), Theme::ink2, prompt);
        m_addText->setTextFormat(Qt::PlainText);
        m_addText->setWordWrap(true);
        row->addWidget(m_addText, 1);
        row->addSpacing(12);
        m_add = new SecondaryButton(Catalog::tr("Add email"), true, prompt);
        connect(m_add, &QAbstractButton::clicked, this, [this] {
            m_model->setRoute(Route::mail);
            m_model->mail()->setAddingAccount(true);
        });
        row->addWidget(m_add, 0, Qt::AlignVCenter);
        m_layout->addWidget(prompt);
        return;
    }
    if (shown.waiting.isEmpty()) {
        m_empty = new Empty(Catalog::tr("No one is waiting on you"), this);
        m_layout->addWidget(m_empty);
        return;
    }
    auto *list = new QWidget(this);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The template argument is spelled out because size() is a qsizetype and shownRows an int,
    // from which std::min cannot deduce one type.
    const qsizetype count = m_showsAll ? shown.waiting.size() : std::min<qsizetype>(shown.waiting.size(), shownRows);
    for (qsizetype i = 0; i < count; ++i) {
        const MailSummary &summary = shown.waiting.at(i);
        // The steps are keyed by mail id. A mail without an entry passes nullopt, and its row then
        // has no chip.
        const auto step = shown.steps.constFind(summary.id);
        auto *row = new TodayMailRow(m_model, summary, mail->account(summary.accountID),
                                     step == shown.steps.cend() ? std::nullopt : std::optional<QString>(*step), now, list);
        m_rows << row;
        rows->addWidget(row);
    }
    m_layout->addWidget(list);
    // Depends on the total and not on m_showsAll, so the button stays once the list is open and
    // can close it again. With 7 waiting it is given 3, the rows beyond the limit; with exactly 4
    // there is no button.
    if (shown.waiting.size() > shownRows) {
        m_more = new MoreButton(int(shown.waiting.size() - shownRows), m_showsAll, this);
        connect(m_more, &QAbstractButton::toggled, this, [this](bool open) {
            m_showsAll = open;
            // Rebuilt after the click has finished with the button.
            QMetaObject::invokeMethod(this, [this] { show(m_model->now()); }, Qt::QueuedConnection);
        });
        m_layout->addWidget(m_more);
    }
}

// --- TodaySuggestionRow ---

TodaySuggestionRow::TodaySuggestionRow(AppModel *model, const Proposal &proposal, const QDateTime &now, QWidget *parent)
    : QWidget(parent), m_proposal(proposal), m_titleButton(new Button({}, this))
{
    setFixedHeight(rowHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(centredIn(18, new Icon(u"ai"_s, 15, Theme::accentText()), this));

    // The label sits in a layout on the button itself, so the button takes up the row's free width
    // and carries the title inside it.
    auto *label = new QHBoxLayout(m_titleButton);
    label->setContentsMargins(0, 0, 0, 0);
    m_title = new ElidedLabel(proposal.title, Theme::font(13), Theme::ink, m_titleButton);
    label->addWidget(m_title);
    m_titleButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_titleButton->setMinimumWidth(40);
    connect(m_titleButton, &QAbstractButton::clicked, model, [model] { model->setRoute(Route::proposals); });
    row->addWidget(m_titleButton, 1);

    m_date = new Label(DisplayText::relativeLabel(proposal.date.toLocalTime(), now), Theme::font(12), Theme::ink3, this);
    m_date->setTextFormat(Qt::PlainText);
    row->addWidget(m_date);
    m_approve = new SecondaryButton(Catalog::tr("Approve"), true, this);
    // Passed on as a signal: the row neither calls the model nor disables itself, because the card
    // has to hold back its other rows as well.
    connect(m_approve, &QAbstractButton::clicked, this, &TodaySuggestionRow::approveClicked);
    row->addWidget(m_approve, 0, Qt::AlignVCenter);
}

void TodaySuggestionRow::setDeciding(bool deciding)
{
    // Just the approve button is switched; the title still opens the proposals while an approval
    // runs.
    m_approve->setEnabled(!deciding);
}

// --- TodaySuggestionsCard ---

TodaySuggestionsCard::TodaySuggestionsCard(AppModel *model, QWidget *parent)
    : TodayCard(parent), m_model(model), m_layout(content())
{
    setObjectName(u"TodaySuggestionsCard"_s);
}

void TodaySuggestionsCard::show(const QDateTime &now)
{
    const QList<Proposal> &proposals = m_model->proposals();
    const QDate day = now.toLocalTime().date();
    // Compares the local day where the mail card compares the minute: going from 10:00 to 10:01
    // keeps the rows, while going from 23:59 to 00:00 rebuilds them, so that their relative dates
    // are worked out from the new day.
    if (m_shownProposals && *m_shownProposals == proposals && m_day == day && m_shownAll == m_showsAll)
        return;
    m_shownProposals = proposals;
    m_day = day;
    m_shownAll = m_showsAll;
    clearContent();
    m_rows.clear();
    m_more = nullptr;

    m_header = new CardHeader(Catalog::tr("Suggested"), int(proposals.size()),
                              headerLink(m_model, Catalog::tr("Review all"), Route::proposals), this);
    m_layout->addWidget(m_header);
    auto *list = new QWidget(this);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // With 5 proposals and the list closed, 3 rows are built and the more button below is given 2.
    const qsizetype count = m_showsAll ? proposals.size() : std::min<qsizetype>(proposals.size(), shownRows);
    for (qsizetype i = 0; i < count; ++i) {
        const Proposal &proposal = proposals.at(i);
        auto *row = new TodaySuggestionRow(m_model, proposal, now, list);
        // A rebuild can happen while an approval runs. Without this the new rows would come up
        // with their buttons on.
        row->setDeciding(m_deciding);
        // The capture copies the proposal, although the loop variable is a reference into the
        // model's list, so a later change of that list cannot alter what a click approves.
        connect(row, &TodaySuggestionRow::approveClicked, this, [this, proposal] { approve(proposal); });
        m_rows << row;
        rows->addWidget(row);
    }
    m_layout->addWidget(list);
    if (proposals.size() > shownRows) {
        m_more = new MoreButton(int(proposals.size() - shownRows), m_showsAll, this);
        connect(m_more, &QAbstractButton::toggled, this, [this](bool open) {
            m_showsAll = open;
            QMetaObject::invokeMethod(this, [this] { show(m_model->now()); }, Qt::QueuedConnection);
        });
        m_layout->addWidget(m_more);
    }
}

void TodaySuggestionsCard::approve(const Proposal &proposal)
{
    // Guards the approval itself, apart from the disabled buttons, so a second signal that still
    // arrives has no effect.
    if (m_deciding)
        return;
    // Set before the model is called: if the callback ran at once, the opposite order would switch
    // the buttons off after it and leave them off.
    setDeciding(true);
    // The callback may come after the card is gone; the QPointer is null by then and nothing is
    // touched.
    m_model->approve(proposal, [card = QPointer<TodaySuggestionsCard>(this)] {
        if (card)
            card->setDeciding(false);
    });
}

void TodaySuggestionsCard::setDeciding(bool deciding)
{
    // Kept in the card as well as in the rows, since show() replaces the rows and reads it for the
    // new ones.
    m_deciding = deciding;
    for (TodaySuggestionRow *row : std::as_const(m_rows))
        row->setDeciding(deciding);
}

} // namespace zelk
