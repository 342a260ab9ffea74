// Changes to stored mail, the inline reply, drafts, sending and saving attachments.
#include "model/MailModel_p.h"

#include "design/FileChooser.h"
#include "mail/MailError.h"
#include "model/Background.h"
#include "support/Text.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace zelk {

// Turns actions on mail into background jobs and brings their outcome back into the model. Store
// work goes through storeJob and server work through networkJob; each takes one function that does
// the work and a second that receives its result. The inline reply lives in m_reply, is replaced
// as a whole through setReply, and reaches the server by way of sendReply and send. Sends under
// way are kept in m_sends by draft id, so a second request joins the first. Store changes are
// followed by reload, which reads the lists again.
void MailModel::change(const MailChange &change, const MailSummary &summary)
{
    const std::optional<MailAccount> owner = account(summary.accountID);
    if (!m_store || !owner)
        return;
    // Decided when the change is asked for and tested again in the answer, because the selection
    // may move on while the job runs.
    const bool reread = m_selectedID == summary.id;
    const qint64 id = summary.id;
    // Applied and the open mail read again in one job, so the reader never shows the old state.
    storeJob(QStringLiteral("change"), id,
             [change, summary, reread, id](MailStore &store) {
                 // A change the store refuses is dropped.
                 Background::failureOf([&] { store.apply(change, summary); });
                 // A mail that is not open gives an empty optional; the answer checks reread
                 // first, so this is not taken for a missing detail.
                 return reread ? store.message(id) : std::optional<MailDetail>();
             },
             [this, reread, id, account = *owner](const std::optional<MailDetail> &detail) {
                 if (reread && m_selectedID == id)
                     setDetail(detail);
                 reload();
                 flush(account);
             });
}

// Answers from the folders of the last reload. The account's first folder with the role decides:
// if its Trash has the path "Trash", a mail in "INBOX" can move and one already in "Trash" cannot.
// Without such a folder the answer is false.
bool MailModel::canMove(const MailSummary &summary, MailFolderRole role) const
{
    if (!m_store)
        return false;
    for (const MailFolder &folder : m_folders)
        if (folder.accountID == summary.accountID && folder.role == role)
            return folder.path != summary.folder;
    return false;
}

// Begins a reply to the open mail or widens the one already begun for it. A reply begun for
// another mail is replaced, typed text included.
void MailModel::startReply(bool all)
{
    if (!m_detail)
        return;
    const std::optional<MailAccount> owner = account(m_detail->summary.accountID);
    if (!owner)
        return;
    const MailDraft draft = MailDraft::reply(*m_detail, owner->address, all);
    if (m_reply && m_reply->forID == m_detail->summary.id) {
        if (!all)
            return;
        MailReply widened = *m_reply;
        // Only Cc comes from the fresh draft; the typed text, the files and the draft id stay, so
        // a send under way still matches by id.
        widened.draft.cc = draft.cc;
        setReply(widened);
        return;
    }
    MailReply reply;
    reply.forID = m_detail->summary.id;
    reply.draft = draft;
    // The quote is held apart from what the user types; joined puts the two together when the
    // reply is sent or moved to the window.
    reply.draft.body.clear();
    reply.quoted = draft.body;
    setReply(reply);
}

// Resetting before makes this a single step back: a second call finds nothing kept and returns.
void MailModel::undoReply()
{
    if (!m_reply || !m_reply->before)
        return;
    MailReply undone = *m_reply;
    undone.draft.body = *undone.before;
    undone.before.reset();
    setReply(undone);
}

// Trims the typed part only. " Yes " with the quote "> Hi" becomes "Yes", an empty line and ">
// Hi".
QString MailModel::joined(const QString &typed, const QString &quote)
{
    const QString text = Text::trimWhiteSpace(typed);
    if (quote.isEmpty())
        return text;
    return text + QStringLiteral("\n\n") + quote;
}

void MailModel::openReplyInWindow()
{
    if (!m_reply)
        return;
    MailDraft draft = m_reply->draft;
    draft.body = joined(draft.body, m_reply->quoted);
    setComposing(draft);
    setReply(std::nullopt);
}

// The reply stays in m_reply until the send has succeeded, so a failure leaves the typed text in
// place.
void MailModel::sendReply(std::function<void(bool)> done)
{
    if (!m_reply) {
        if (done)
            done(false);
        return;
    }
    const QString id = m_reply->draft.id;
    MailReply cleared = *m_reply;
    // If this draft is already being sent, send merely adds the callback to those waiting, so the
    // shown state is left alone.
    if (!isSending(id)) {
        cleared.problem.reset();
        setReply(cleared);
    }
    // Only this copy gets the quote appended. m_reply keeps both parts separate, so another try
    // after a failure does not quote twice.
    MailDraft draft = cleared.draft;
    draft.body = joined(draft.body, cleared.quoted);
    send(draft, cleared.files, [this, id, done = std::move(done)](const std::optional<QString> &error) {
        if (!error) {
            // A reply begun for another mail meanwhile stays.
            if (m_reply && m_reply->draft.id == id)
                setReply(std::nullopt);
        } else if (m_reply) {
            // The user may have typed on meanwhile: only the problem changes.
            MailReply failed = *m_reply;
            failed.problem = error;
            setReply(failed);
        }
        if (done)
            done(!error);
    });
}

// Tells done an empty optional for success and a text for failure. Without a store or an account
// done runs before this method returns, otherwise after the job.
void MailModel::send(const MailDraft &draft, const QList<OutgoingAttachment> &attachments,
                     std::function<void(const std::optional<QString> &)> done)
{
    if (const auto underWay = m_sends.find(draft.id); underWay != m_sends.end()) {
        // Sending it again would hand a slow server the same mail twice.
        if (done)
            underWay->append(std::move(done));
        return;
    }
    const std::optional<MailAccount> from = account(draft.accountID);
    if (!m_store || !from) {
        if (done)
            done(MailError::noPassword().description());
        return;
    }
    const OutgoingMail mail(from->sender(), MailAddress::list(draft.to), MailAddress::list(draft.cc),
                            MailAddress::list(draft.bcc), draft.subject, draft.body, draft.inReplyTo,
                            draft.references, attachments);
    const std::shared_ptr<AccountLink> accountLink = link(from->id);
    QList<std::function<void(const std::optional<QString> &)>> waiting;
    if (done)
        waiting.append(std::move(done));
    // Inserted even when nobody waits: the entry itself marks the draft as being sent.
    m_sends.insert(draft.id, waiting);
    Q_EMIT sendingChanged();
    networkJob(
        [this, mail, account = *from, accountLink] {
            AccountLink::Use use(*accountLink);
            return Background::failureOf([&] { engine(accountLink)->send(mail, account); });
        },
        [this, draft](const std::optional<QString> &error) {
            if (!error)
                discard(draft);
            // Taken out before anyone is told, so a callback that sends the same draft again
            // starts a new send, and the loop runs over a list that m_sends no longer touches.
            const QList<std::function<void(const std::optional<QString> &)>> told = m_sends.take(draft.id);
            Q_EMIT sendingChanged();
            Q_EMIT sendEnded(draft.id, !error, error.value_or(QString()));
            for (const auto &each : told)
                each(error);
        });
}

void MailModel::startNew()
{
    if (m_accounts.isEmpty()) {
        setAddingAccount(true);
        return;
    }
    setComposing(MailDraft::make(m_accounts.first().id, {}, {}, {}, {}, {}, {}, {}, false));
}

// Stamps a copy with the current UTC time, leaving the caller's draft as it was. A failure goes
// out as draftProblem and to done, and the lists are reloaded either way.
void MailModel::save(const MailDraft &draft, std::function<void(const std::optional<QString> &)> done)
{
    if (!m_store) {
        if (done)
            done(MailError::cantConnect().description());
        return;
    }
    MailDraft stamped = draft;
    stamped.updated = QDateTime::currentDateTimeUtc();
    storeJob(QStringLiteral("save draft"), 0,
             [stamped](MailStore &store) { return Background::failureOf([&] { store.save(stamped); }); },
             [this, id = stamped.id, done = std::move(done)](const std::optional<QString> &error) {
                 if (error)
                     Q_EMIT draftProblem(id, *error);
                 reload();
                 if (done)
                     done(error);
             });
}

void MailModel::discard(const MailDraft &draft)
{
    const QString id = draft.id;
    storeJob(QStringLiteral("discard draft"), 0,
             [id](MailStore &store) { return Background::failureOf([&] { store.removeDraft(id); }); },
             [this](const std::optional<QString> &) { reload(); });
}

QString MailModel::saveName(const QString &attachmentName)
{
    // The sender chose the name: only its last part, never a way out of the chosen folder.
    QString name = attachmentName;
    // Backslashes first, so that one split serves both kinds of path: "C:\docs\plan.pdf" gives
    // "plan.pdf", and "docs/" gives an empty name, which becomes "attachment".
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1);
    // Trimmed before the tests below, so " .. " is caught as well.
    name = Text::trimWhiteSpace(name);
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("attachment");
    return name;
}

// Downloads and writes in one network job. done runs on every return path, also after a cancelled
// choice or a failed download, and does not learn which it was.
void MailModel::save(const MailAttachment &attachment, const MailSummary &summary, std::function<void()> done)
{
    const std::optional<MailAccount> owner = account(summary.accountID);
    if (!m_store || !owner) {
        if (done)
            done();
        return;
    }
    const QString proposed = saveName(attachment.name);
    std::optional<QString> path;
    // When set, this function takes the place of the file dialog and gets the same proposed name.
    if (chooseSaveLocation) {
        path = chooseSaveLocation(proposed);
    } else {
        path = FileChooser::saveFile(nullptr, proposed);
    }
    if (!path || path->isEmpty()) {
        if (done)
            done();
        return;
    }
    const std::shared_ptr<AccountLink> accountLink = link(owner->id);
    networkJob(
        [this, index = attachment.index, summary, account = *owner, accountLink, target = *path] {
            AccountLink::Use use(*accountLink);
            // A failed download or write is dropped.
            Background::failureOf([&] {
                const std::optional<QByteArray> bytes = engine(accountLink)->attachment(index, summary, account);
                if (!bytes)
                    return;
                // QSaveFile replaces the target only on commit, so a short write leaves an
                // existing file as it was.
                QSaveFile file(target);
                if (file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size())
                    file.commit();
            });
            return true;
        },
        [done = std::move(done)](bool) {
            if (done)
                done();
        });
}

} // namespace zelk
