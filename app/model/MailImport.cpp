// Mail into the vault: messages written as Inbox notes once each (the vault's captured-mail
// ledger), a dropped .eml file, a synced mail saved to the Inbox or turned into a task, and the
// confirmed move of a synced mail to its account's Trash. Files are read, notes written and the
// vault rescanned off the main thread; the writes go one at a time on the model's writer.
#include "model/AppModel.h"

#include "design/Catalog.h"
#include "mailstore/MailAccount.h"
#include "mailstore/MailChange.h"
#include "model/Background.h"
#include "model/MailModel.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/MailMessage.h"

#include <QFileInfo>
#include <QPointer>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// What one capture on the writer did.
struct Capture
{
    int written = 0;
    bool touched = false; // something reached the vault, so it is scanned again
    bool firstKnown = false; // the first message was in the ledger already
    std::optional<QString> failure;
};

QString senderName(const MailAddress &from) { return from.name.isEmpty() ? from.address : from.name; }

void finish(const std::function<void()> &done)
{
    if (done)
        done();
}

} // namespace

QString AppModel::gmailLink(const QString &messageID)
{
    // Every byte but ASCII letters and digits escaped, "." too: kept as text, since QUrl would
    // decode "%2E" back and Gmail's search would no longer find the id.
    QString encoded;
    for (const char byte : messageID.toUtf8()) {
        const auto c = uchar(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            encoded += QLatin1Char(char(c));
        else
            encoded += u'%' + QString::number(c, 16).toUpper().rightJustified(2, u'0');
    }
    return u"https://mail.google.com/mail/u/0/#search/rfc822msgid%3A"_s + encoded;
}

void AppModel::bring(const QList<MailMessage> &messages, std::function<void()> done)
{
    bringMail(messages, false, std::move(done));
}

void AppModel::bringMail(const QList<MailMessage> &messages, bool tellKnown, std::function<void()> done)
{
    if (!m_vault) {
        finish(done);
        return;
    }
    const QString folder = m_snapshot.folder(Bucket::inbox).value_or(u"Inbox"_s);
    const QString root = m_vault->root();
    Background::run(
        this, m_writes,
        [vault = *m_vault, messages, folder] {
            Capture capture;
            for (qsizetype i = 0; i < messages.size(); ++i) {
                const MailMessage &message = messages[i];
                // Read again for each: another capture may have written meanwhile.
                if (vault.importedMail().contains(message.id)) {
                    capture.firstKnown = capture.firstKnown || i == 0;
                    continue;
                }
                capture.touched = true;
                capture.failure = Background::failureOf([&] {
                    if (vault.add(message, folder))
                        ++capture.written;
                });
                if (capture.failure)
                    break;
            }
            return capture;
        },
        [this, tellKnown, root, done = std::move(done)](const Capture &capture) {
            if (capture.failure)
                setErrorMessage(*capture.failure);
            if (capture.written > 0)
                setToast(Toast(Catalog::tr("%n emails in Inbox", nullptr, int(capture.written))));
            else if (tellKnown && capture.firstKnown)
                setToast(Toast(Catalog::tr("This email is already in Inbox")));
            // The new notes show once the scan is in; a failed scan keeps the old snapshot.
            if (capture.touched && m_vault && m_vault->root() == root)
                reload(false, done);
            else
                finish(done);
        });
}

void AppModel::importDropped(const QUrl &url, std::function<void()> done)
{
    // A "message:" link names a mail of the Mail application, which this system has not.
    if (!m_vault || !url.isLocalFile() || QFileInfo(url.path()).suffix().toLower() != u"eml") {
        finish(done);
        return;
    }
    Background::run(
        this, nullptr,
        [path = url.toLocalFile()]() -> std::optional<MailMessage> {
            // Strict UTF-8: a file in another encoding is no mail we can read.
            const std::optional<QString> text = TextFile::tryRead(path);
            return text ? MailMessage::fromEml(*text) : std::nullopt;
        },
        [this, done = std::move(done)](const std::optional<MailMessage> &message) {
            if (message)
                bring({*message}, done);
            else
                finish(done);
        });
}

void AppModel::saveToInbox(const MailSummary &mail, std::function<void()> done)
{
    if (!m_vault) {
        finish(done);
        return;
    }
    std::optional<QString> link;
    const std::optional<MailAccount> account = this->mail()->account(mail.accountID);
    if (account && account->providerID == MailProvider::gmail().id)
        link = gmailLink(mail.messageID);
    const std::optional<QDateTime> date = mail.date.isValid() ? std::optional<QDateTime>(mail.date) : std::nullopt;
    bringMail({MailMessage(mail.messageID, mail.subject, senderName(mail.from), date, mail.snippet, link)}, true,
              std::move(done));
}

void AppModel::turnIntoTask(const MailSummary &mail, std::function<void()> done)
{
    const QString subject = Text::collapseWhiteSpace(mail.subject);
    const QString sender = senderName(mail.from);
    const QString text = subject.isEmpty() ? Catalog::fill(Catalog::tr("Email from %@"), {sender})
                                           : subject + u" ("_s + sender + u')';
    const bool started = addTask(text, std::nullopt, std::nullopt, [this, done](bool written) {
        if (written)
            setToast(Toast(Catalog::tr("Task added")));
        finish(done);
    });
    if (!started)
        finish(done);
}

void AppModel::askToRemove(const MailSummary &mail)
{
    ModalRequest request;
    request.title = Catalog::tr("Remove this email?");
    request.message = Catalog::tr("It goes to the Trash of your account.");
    request.pose = Mascot::Pose::idea;
    request.kind = ModalRequest::Confirm{u"Remove"_s, [self = QPointer<AppModel>(this), mail] {
        if (!self)
            return;
        self->mail()->change(MailChange::of(mail, MailChange::Kind::move, false, MailFolderRole::trash), mail);
    }};
    setModal(request);
}

} // namespace zelk
