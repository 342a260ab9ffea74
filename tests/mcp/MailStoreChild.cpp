// A worker the SDK client's mail tests start: it fills a support directory's mail store from
// the message files in data/mail, prints what the store holds, or undoes the newest logged
// action, through the store's own interface.
#include "ai/AIActionLog.h"
#include "mail/MIME.h"
#include "mailstore/MailStore.h"
#include "support/Errors.h"
#include "support/Json.h"
#include "vault/Vault.h"

#include "TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <iostream>

using namespace zelk;

namespace {

// Each run of this program does one job, so seeding and reading back happen in separate runs. They
// find the same account only because its ID is fixed.
const QString accountID = QStringLiteral("6F1A2B3C-4D5E-4F60-8A7B-9C0D1E2F3A4B");

void seed(const QString &support)
{
    MailStore store(support);
    const MailServer imap{QStringLiteral("127.0.0.1"), 993, MailSecurity::tls};
    store.save(MailAccount::make(accountID, QStringLiteral("Me"), QStringLiteral("me@example.com"), std::nullopt,
                                 std::nullopt, imap, imap, false));
    store.saveFolders({IMAPFolder{QStringLiteral("INBOX"), QStringLiteral("INBOX"), MailFolderRole::inbox},
                       IMAPFolder{QStringLiteral("Archive"), QStringLiteral("Archive"), MailFolderRole::archive},
                       IMAPFolder{QStringLiteral("Trash"), QStringLiteral("Trash"), MailFolderRole::trash}},
                      accountID);
    QList<MailRecord> records;
    // Sorting by name ties each message file to the same UID on every run.
    const QDir folder(test::fixturePath(QStringLiteral("mail")));
    for (const QString &name : folder.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        MailRecord record;
        // The record is appended at the end of the loop, so the first file gets 1, the second 2
        // and so on. IMAP UIDs start at 1, never 0.
        record.uid = quint32(records.size() + 1);
        // Only the second message starts out read, so the store holds both kinds.
        record.isRead = record.uid == 2;
        record.mail = MIME::parse(test::fixture(QStringLiteral("mail/") + name));
        records.append(record);
    }
    store.insert(records, accountID, QStringLiteral("INBOX"));
    // The count equals the highest UID given out above: after three files the UIDs are 1, 2 and 3,
    // and the last UID is 3.
    store.setLastUID(quint32(records.size()), accountID, QStringLiteral("INBOX"));
}

QByteArray state(const QString &support)
{
    const MailStore store(support);
    QJsonArray drafts;
    for (const MailDraft &draft : store.drafts())
        drafts.append(draft.toJson());
    QJsonArray changes;
    // The queue's own ID for each change is dropped; only the change itself is printed.
    for (const auto &[id, change] : store.pendingChanges(accountID))
        changes.append(change.toJson());
    return Json::write(QJsonObject{{QStringLiteral("drafts"), drafts}, {QStringLiteral("changes"), changes}},
                       Json::compact);
}

} // namespace

// Built as a test but driven by environment variables. Without both of them it skips, so an
// ordinary run of the test program passes over it.
TEST(MailStoreChild, Run)
{
    const QString mode = qEnvironmentVariable("ZELK_MAIL_CHILD");
    const QString support = qEnvironmentVariable("ZELK_SUPPORT_DIR");
    if (mode.isEmpty() || support.isEmpty())
        GTEST_SKIP() << "started by the client's mail tests";
    if (mode == u"seed") {
        seed(support);
    } else if (mode == u"state") {
        // The word in front marks the line the parent looks for among gtest's own output, and the
        // compact JSON keeps the reply on that one line.
        std::cout << "STATE " << state(support).toStdString() << std::endl;
    } else if (mode == u"undo") {
        const AIActionLog log(support);
        const auto newest = log.recent(1);
        ASSERT_EQ(newest.size(), 1u);
        // A refused undo is an answer for the parent and not a failure here, so its description is
        // printed in place of "done".
        try {
            log.undo(newest.front(), Vault(qEnvironmentVariable("ZELK_MAIL_VAULT")));
            std::cout << "UNDO done" << std::endl;
        } catch (const Error &error) {
            std::cout << "UNDO " << error.description().toStdString() << std::endl;
        }
    }
}
