// Folders as the store lists and replaces them, and each folder's sync state with its messages:
// UIDVALIDITY changes, inserts, duplicates, removals and flags.
#include "MailStoreSupport.h"

#include "support/Json.h"

using namespace zelk;
using namespace zelk::test;

namespace {

const QString A = QStringLiteral("A");
const QString inbox = QStringLiteral("INBOX");

// Renders a folder as account/name:unread, so that "A/Inbox:2" checks order, name and count in one
// comparison.
QStringList listed(const QList<MailFolder> &folders)
{
    QStringList out;
    for (const MailFolder &folder : folders)
        out << folder.accountID + u'/' + folder.name + u':' + QString::number(folder.unread);
    return out;
}

IMAPMessage flags(quint32 uid, QStringList flagTexts)
{
    IMAPMessage message;
    message.uid = uid;
    message.flags = std::move(flagTexts);
    return message;
}

} // namespace

TEST_F(StoreTest, FoldersComeByRoleThenNameWithTheirUnreadCounts)
{
    MailStore store(supportDirectory());
    store.saveFolders({imapFolder("Zeta", "Zeta", MailFolderRole::other), imapFolder("Arch2", "archive", MailFolderRole::archive),
                       imapFolder("Arch1", "Archive", MailFolderRole::archive), imapFolder("Sent", "Sent", MailFolderRole::sent),
                       imapFolder("INBOX", "Inbox", MailFolderRole::inbox), imapFolder("Alpha", "Alpha", MailFolderRole::other)},
                      QStringLiteral("B"));
    store.saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox), imapFolder("Spam", "Junk", MailFolderRole::spam)}, A);
    store.insert({record(1, QStringLiteral("Unread")), record(2, QStringLiteral("Read"), QStringLiteral("a@x.org"), QString(), true),
                  record(3, QStringLiteral("Unread too"))},
                 A, inbox);

    // The folders of both accounts are merged by role: inbox, sent, archive, spam, other. Within a
    // role they go by name, with capitals first, and the two equally named inboxes put A before B.
    // A's inbox counts 2 because uid 2 was stored as read.
    EXPECT_EQ(listed(store.folders()), strings({"A/Inbox:2", "B/Inbox:0", "B/Sent:0", "B/Archive:0", "B/archive:0",
                                                "A/Junk:0", "B/Alpha:0", "B/Zeta:0"}));
    EXPECT_EQ(listed(store.folders(A)), strings({"A/Inbox:2", "A/Junk:0"}));
    // Of two archives the capital letter sorts first.
    EXPECT_EQ(store.folder(QStringLiteral("B"), MailFolderRole::archive)->path, QStringLiteral("Arch1"));
    EXPECT_FALSE(store.folder(A, MailFolderRole::trash));
    EXPECT_FALSE(store.folder(QStringLiteral("NONE"), MailFolderRole::inbox));
    // Ids join account and path, so the same path in two accounts stays apart.
    EXPECT_EQ(store.folder(A, MailFolderRole::inbox)->id(), QStringLiteral("A\nINBOX"));
    EXPECT_NE(store.folder(A, MailFolderRole::inbox)->id(), store.folder(QStringLiteral("B"), MailFolderRole::inbox)->id());

    // A stored role that is not spelled as the store knows it reads as other, so the former inbox
    // now sorts behind Junk.
    sql(QStringLiteral("UPDATE folders SET role = 'Inbox' WHERE account = 'A' AND path = 'INBOX'"));
    EXPECT_EQ(store.folders(A).last().role, MailFolderRole::other);
}

TEST_F(StoreTest, SavingTheFolderListKeepsRenamedFoldersAndDropsVanishedOnes)
{
    MailStore store(supportDirectory());
    store.saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox), imapFolder("Old", "Old", MailFolderRole::other),
                       imapFolder("Work", "Work", MailFolderRole::other)},
                      A);
    for (const char *path : {"INBOX", "Old", "Work"}) {
        const QString folder = QString::fromLatin1(path);
        // The first call stores UIDVALIDITY 5 and answers 0. With a mail and a last uid then
        // stored, each folder has state that the next save can keep or lose.
        EXPECT_EQ(store.syncState(A, folder, 5), 0u);
        store.insert({record(1, folder + QStringLiteral(" mail"))}, A, folder);
        store.setLastUID(1, A, folder);
    }
    // Work is renamed on the server (same path), Old is gone, New appears; a path listed twice
    // takes the later entry.
    store.saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox), imapFolder("Work", "Projects", MailFolderRole::other),
                       imapFolder("New", "New", MailFolderRole::other), imapFolder("New", "Newer", MailFolderRole::archive)},
                      A);
    // The path New came twice, and the later entry gives both name and role: as an archive, Newer
    // sorts before Projects.
    EXPECT_EQ(listed(store.folders(A)), strings({"A/Inbox:1", "A/Newer:0", "A/Projects:1"}));
    // Work is matched by its path, so its UIDVALIDITY still equals 5 and its last uid 1 is kept; a
    // row deleted and made anew would answer 0.
    EXPECT_EQ(store.syncState(A, QStringLiteral("Work"), 5), 1u);
    EXPECT_EQ(store.storedUIDs(A, QStringLiteral("Work")), QSet<quint32>{1});
    EXPECT_TRUE(store.storedUIDs(A, QStringLiteral("Old")).isEmpty());
    EXPECT_EQ(sql(QStringLiteral("SELECT uid_validity || '/' || last_uid FROM folders WHERE path = 'New'")), QStringLiteral("0/0"));
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(subject) FROM message_search")), QStringLiteral("INBOX mail,Work mail"));

    // An empty list is taken at its word: the account loses its folders, messages and search rows.
    // A caller must not pass one in place of a list that could not be fetched.
    store.saveFolders({}, A);
    EXPECT_TRUE(store.folders(A).isEmpty());
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM messages")), QStringLiteral("0"));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM message_search")), QStringLiteral("0"));
}

TEST_F(StoreTest, AUIDValidityChangeEmptiesOnlyThatFolder)
{
    MailStore store(supportDirectory());
    store.saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox), imapFolder("Sent", "Sent", MailFolderRole::sent)}, A);
    // A new folder's stored 0 matches 0 and deletes nothing.
    EXPECT_EQ(store.syncState(A, inbox, 0), 0u);
    EXPECT_EQ(store.syncState(A, inbox, 7), 0u);
    EXPECT_EQ(sql(QStringLiteral("SELECT uid_validity || '/' || last_uid FROM folders WHERE path = 'INBOX'")), QStringLiteral("7/0"));
    store.insert({record(1, QStringLiteral("First")), record(2, QStringLiteral("Second"))}, A, inbox);
    // Uid 1 now exists in both folders, so a deletion that went by account and uid alone would
    // also take this mail.
    store.insert({record(1, QStringLiteral("Sent one"))}, A, QStringLiteral("Sent"));
    store.setLastUID(120, A, inbox);
    // The last uid can rise but not fall: 100 after 120 is ignored.
    store.setLastUID(100, A, inbox);
    EXPECT_EQ(store.syncState(A, inbox, 7), 120u);
    EXPECT_EQ(listed(store.folders(A)), strings({"A/Inbox:2", "A/Sent:1"}));

    // A new UIDVALIDITY means that the old uids no longer name the same mails, so the stored ones
    // are deleted and the last uid starts again at 0. The second call with 8 finds a match and
    // still answers 0, as nothing has raised it since.
    EXPECT_EQ(store.syncState(A, inbox, 8), 0u);
    EXPECT_TRUE(store.storedUIDs(A, inbox).isEmpty());
    EXPECT_EQ(listed(store.folders(A)), strings({"A/Inbox:0", "A/Sent:1"}));
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(subject) FROM message_search")), QStringLiteral("Sent one"));
    EXPECT_EQ(store.syncState(A, inbox, 8), 0u);

    // A folder without a row remembers nothing but still loses its messages.
    store.insert({record(3, QStringLiteral("Stray"))}, A, QStringLiteral("Gone"));
    // With no row for Gone there is nowhere to keep the last uid, and the call passes without
    // effect or error.
    store.setLastUID(3, A, QStringLiteral("Gone"));
    EXPECT_EQ(store.syncState(A, QStringLiteral("Gone"), 4), 0u);
    EXPECT_EQ(store.syncState(A, QStringLiteral("Gone"), 4), 0u);
    EXPECT_TRUE(store.storedUIDs(A, QStringLiteral("Gone")).isEmpty());
}

TEST_F(StoreTest, ADuplicateInsertKeepsTheStoredMessageAndItsReadState)
{
    MailStore store(supportDirectory());
    store.insert({record(1, QStringLiteral("Original"))}, A, inbox);
    // Flag names match in any mix of capitals: \SEEN marks the mail read.
    store.updateFlags({flags(1, {QStringLiteral("\\SEEN"), QStringLiteral("\\Flagged")})}, A, inbox);
    MailRecord again = record(1, QStringLiteral("Fetched again"));
    again.isRead = false;
    // The record for uid 1 is passed over as a whole because that uid is already stored in this
    // folder, so its subject, read state and search row stay as they are, while uid 2 in the same
    // call is still added.
    store.insert({again, record(2, QStringLiteral("New"))}, A, inbox);
    EXPECT_EQ(sql(QStringLiteral("SELECT subject || ':' || is_read || is_flagged FROM messages ORDER BY uid")),
              QStringLiteral("Original:11\nNew:00"));
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(subject) FROM message_search")), QStringLiteral("Original,New"));
    // The flags given replace the stored ones: the empty list sets uid 1 back from 11 to 00 (read,
    // flagged), and uid 2 goes from 00 to 10. Uid 99 is not stored and is ignored.
    store.updateFlags({flags(2, {QStringLiteral("\\Seen")}), flags(1, {}), flags(99, {QStringLiteral("\\Seen")})}, A, inbox);
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(is_read || is_flagged) FROM messages ORDER BY uid")), QStringLiteral("00,10"));
}

TEST_F(StoreTest, RemovedMessagesTakeTheirSearchRowsAndRowIdsAreNeverReused)
{
    MailStore store(supportDirectory());
    store.insert({record(1, QStringLiteral("One")), record(2, QStringLiteral("Two")), record(3, QStringLiteral("Three"))}, A, inbox);
    // 77 is not stored and is passed over. The empty set in the next call removes nothing, rather
    // than standing for the whole folder.
    store.remove({3, 2, 77}, A, inbox);
    store.remove({}, A, inbox);
    EXPECT_EQ(store.storedUIDs(A, inbox), QSet<quint32>{1});
    EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(subject) FROM message_search")), QStringLiteral("One"));
    // Other features key state by row id: a new message never takes a freed id.
    store.insert({record(4, QStringLiteral("Four"))}, A, inbox);
    // Ids 2 and 3 are free again, yet 4 comes next. By default SQLite gives an integer key one
    // more than the highest id present, which would be 2 here, so the highest id ever given has to
    // be remembered.
    EXPECT_EQ(sql(QStringLiteral("SELECT id FROM messages WHERE uid = 4")), QStringLiteral("4"));
    // The search row carries the message's id as its rowid, which is what ties the two tables
    // together.
    EXPECT_EQ(sql(QStringLiteral("SELECT rowid FROM message_search WHERE subject = 'Four'")), QStringLiteral("4"));
}

TEST_F(StoreTest, AFetchedMessageBecomesItsRowAndSearchRow)
{
    ManualClock clock(QDateTime(QDate(2025, 6, 2), QTime(12, 30), Qt::UTC));
    MailStore store(supportDirectory(), clock);
    const QByteArray bytes = "From: =?UTF-8?Q?Jo=C3=A3o?= <joao@example.org>\r\n"
                             "To: Ana <ana@example.org>, bo@example.org\r\n"
                             "Cc: Cy <cy@example.org>\r\n"
                             "Reply-To: list@example.org\r\n"
                             "Subject: Reunião de sexta\r\n"
                             "Date: Fri, 07 Mar 2025 14:05:09 +0000\r\n"
                             "Message-ID: <abc@example.org>\r\n"
                             "In-Reply-To: <prev@example.org>\r\n"
                             "References: <root@example.org> <prev@example.org>\r\n"
                             "MIME-Version: 1.0\r\n"
                             "Content-Type: multipart/mixed; boundary=b\r\n\r\n"
                             "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nVamos falar &amp; decidir.\r\n"
                             "--b\r\nContent-Type: application/pdf; name=pauta.pdf\r\nContent-Disposition: attachment; filename=pauta.pdf\r\n"
                             "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0=\r\n--b--\r\n";
    MailRecord parsed{5, true, false, MIME::parse(bytes)};
    // This mail has no sender, Message-ID, date or plain text, and the store fills in what it can:
    // the id zelk-A-INBOX-42 from account, folder and uid, the date from its clock, and the
    // snippet from the HTML with tags dropped and entities decoded.
    MailRecord bare;
    bare.uid = 42;
    bare.mail.subject = QStringLiteral("No sender, no id, no date");
    bare.mail.html = QStringLiteral("<p>Only <b>HTML</b> &amp; more</p>");
    store.insert({parsed, bare}, A, inbox);

    // The Message-ID is stored without angle brackets, while in_reply_to and refs keep theirs. The
    // snippet turns &amp; into &, but the text column holds the mail's own spelling. The date is
    // in Unix seconds.
    EXPECT_EQ(sqlText(QStringLiteral("SELECT message_id, subject, from_name, from_address, date, snippet, is_read, is_flagged, "
                                 "has_attachments, text, html, in_reply_to, refs FROM messages WHERE uid = 5")),
              std::string("abc@example.org|Reunião de sexta|João|joao@example.org|1741356309.0|Vamos falar & decidir.|1|0|1|"
                  "Vamos falar &amp; decidir.||<prev@example.org>|<root@example.org> <prev@example.org>"));
    const auto recipients = Json::parseObject(sql(QStringLiteral("SELECT recipients FROM messages WHERE uid = 5")).toUtf8());
    ASSERT_TRUE(recipients);
    EXPECT_EQ(recipients->value(QStringLiteral("to")).toArray().size(), 2);
    EXPECT_EQ(recipients->value(QStringLiteral("cc")).toArray().at(0).toObject().value(QStringLiteral("address")).toString(),
              QStringLiteral("cy@example.org"));
    EXPECT_EQ(recipients->value(QStringLiteral("reply_to")).toArray().size(), 1);
    const auto attachments = Json::parseStrict(sql(QStringLiteral("SELECT attachments FROM messages WHERE uid = 5")).toUtf8());
    ASSERT_TRUE(attachments);
    EXPECT_EQ(MailAttachment::fromJson(attachments->array().at(0).toObject()), parsed.mail.attachments.at(0));
    // The sender column joins name and address, so a search can find the mail by either.
    EXPECT_EQ(sqlText(QStringLiteral("SELECT sender || '|' || body FROM message_search WHERE rowid = (SELECT id FROM messages WHERE uid = 5)")),
              std::string("João joao@example.org|Vamos falar &amp; decidir."));

    // No Message-ID, no date, no sender, an HTML body only.
    EXPECT_EQ(sqlText(QStringLiteral("SELECT message_id, from_name, from_address, date, snippet, text, has_attachments "
                                 "FROM messages WHERE uid = 42")),
              QStringLiteral("zelk-A-INBOX-42|||%1.0|Only HTML & more||0").arg(clock.now().toSecsSinceEpoch()).toStdString());
    // quote() makes empty values visible: the sender is a single space, left from joining an empty
    // name and address, and the body is empty because the mail has no plain text.
    EXPECT_EQ(sqlText(QStringLiteral("SELECT quote(sender) || quote(body) FROM message_search WHERE subject LIKE 'No sender%'")),
              std::string("' '''"));
}
