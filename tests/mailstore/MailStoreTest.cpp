// The mail database itself: where and how it is opened, the schema, transactions, failures and
// other connections to the same file (another store, another thread, the sqlite3 program).
#include "MailStoreSupport.h"

#include "support/Errors.h"
#include "support/Json.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <thread>

using namespace zelk;
using namespace zelk::test;

namespace {

// Everything but the id and address is fixed, so two calls with the same arguments give equal
// accounts. Tests rely on this when they compare stored JSON with that of a freshly built account.
MailAccount account(const char *id, const char *address)
{
    return MailAccount::make(QString::fromUtf8(id), QStringLiteral("Ana"), QString::fromUtf8(address), std::nullopt,
                             std::nullopt, {QStringLiteral("imap.example.org"), 993, MailSecurity::tls},
                             {QStringLiteral("smtp.example.org"), 465, MailSecurity::tls}, false);
}

// Keeps the order the store returns, so comparisons against it check the order as well as the
// members.
QStringList accountIDs(const MailStore &store)
{
    return pluck(store.accounts(), &MailAccount::id);
}

} // namespace

TEST_F(StoreTest, OpensAPrivateFileInWriteAheadModeWithTheSchema)
{
    MailStore store(supportDirectory());
    EXPECT_EQ(store.url(), database());
    EXPECT_EQ(modeOf(supportDirectory()), 0700);
    EXPECT_EQ(modeOf(temp.file(QStringLiteral("support/mail"))), 0700);
    EXPECT_EQ(modeOf(database()), 0600);
    // The journal mode is recorded in the database file, so a separate sqlite3 process sees what
    // the store set.
    EXPECT_EQ(sql(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    // This compares exact text: a change in spacing or statement order fails it too, and fixture
    // and schema must change together. The newline stands in for the one at the fixture's end.
    EXPECT_EQ(sql(QStringLiteral(".schema")) + u'\n', QString::fromUtf8(fixture(QStringLiteral("schema.sql"))));
    // The write makes sure there is a -wal file to look at. SQLite removes that file when the last
    // connection closes, so the store has to stay open during these checks.
    store.save(account("A", "a@example.org"));
    EXPECT_TRUE(QFileInfo::exists(database() + QStringLiteral("-wal")));
    EXPECT_EQ(modeOf(database() + QStringLiteral("-wal")), 0600);
}

TEST_F(StoreTest, AnExistingFolderKeepsItsModeAndTheFileIsMadePrivateAgain)
{
    temp.mkdir(QStringLiteral("support/mail"));
    // Owner 7, group 5, others 0 make 0750, which differs from the 0700 the store gives a folder
    // it creates itself.
    QFile::setPermissions(temp.file(QStringLiteral("support/mail")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    { MailStore store(supportDirectory()); }
    // The first store is closed by now. Adding read for others makes the file 0604, and the next
    // open has to bring it back to 0600 while the folder stays at 0750.
    QFile::setPermissions(database(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    MailStore again(supportDirectory());
    EXPECT_EQ(modeOf(temp.file(QStringLiteral("support/mail"))), 0750);
    EXPECT_EQ(modeOf(database()), 0600);
}

TEST_F(StoreTest, OpeningAnExistingDatabaseChangesNoDataAndAddsOnlyWhatIsMissing)
{
    temp.mkdir(QStringLiteral("support/mail"));
    // A table with an extra column shows whether opening rebuilds what it finds. The JSON goes
    // between single quotes unescaped, so the account's values must hold no apostrophe.
    sqlite(database(), QStringLiteral("CREATE TABLE accounts (id TEXT PRIMARY KEY, json TEXT NOT NULL, note TEXT);"
                                      "INSERT INTO accounts VALUES ('X', '%1', 'kept');")
                           .arg(QString::fromUtf8(Json::write(account("X", "x@example.org").toJson(), Json::compact))));
    MailStore store(supportDirectory());
    EXPECT_EQ(accountIDs(store), QStringList{QStringLiteral("X")});
    EXPECT_EQ(sql(QStringLiteral("SELECT note FROM accounts")), QStringLiteral("kept"));
    EXPECT_TRUE(sql(QStringLiteral(".schema accounts")).contains(u"note TEXT"));
    // Six names are asked for and none exists before the open, so 6 means that each was added
    // beside the old accounts table.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN "
                                 "('folders','messages','messages_by_date','message_search','drafts','changes')")),
              QStringLiteral("6"));
}

TEST_F(StoreTest, AFileThatIsNoDatabaseFailsToOpen)
{
    // SQLite does not read the header when it opens a file, only when a first statement needs it.
    // The constructor must therefore run a statement for the error to come from there and not from
    // some later call.
    temp.write(QStringLiteral("support/mail/mail.sqlite"), QByteArray(4096, 'x'));
    try {
        MailStore store(supportDirectory());
        FAIL() << "opened";
    } catch (const MailError &error) {
        EXPECT_EQ(error.kind(), MailError::Kind::refused);
        EXPECT_EQ(error.reply(), QStringLiteral("file is not a database"));
    }
}

TEST_F(StoreTest, AFolderThatCannotBeMadeIsTheFileSystemsError)
{
    // A plain file occupies the folder's name, so opening stops before there is a database, and
    // the error is a FileError instead of a MailError.
    temp.write(QStringLiteral("support"), "a file where the folder belongs");
    EXPECT_THROW(MailStore store(supportDirectory()), FileError);
}

TEST_F(StoreTest, AWriterHeldOffByAnotherProgramFailsAfterTheBusyTimeOut)
{
    MailStore store(supportDirectory());
    store.save(account("A", "a@example.org"));

    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), database()});
    ASSERT_TRUE(holder.waitForStarted());
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write. The shell runs
    // its input in order, so the word printed by SELECT tells that BEGIN has already run.
    holder.write("BEGIN IMMEDIATE;\nSELECT 'holding';\n");
    QByteArray said;
    // Output can arrive in pieces, so it is collected until the marker is complete or ten seconds
    // pass with nothing new.
    while (!said.contains("holding") && holder.waitForReadyRead(10000))
        said += holder.readAllStandardOutput();
    ASSERT_TRUE(said.contains("holding"));

    QElapsedTimer waited;
    waited.start();
    try {
        store.save(account("B", "b@example.org"));
        ADD_FAILURE() << "wrote past another writer";
    } catch (const MailError &error) {
        EXPECT_EQ(error.reply(), QStringLiteral("database is locked"));
        EXPECT_EQ(error.description(), QStringLiteral("The mail server refused: database is locked"));
    }
    // In milliseconds. A store that gave up without waiting for the lock would be back far sooner.
    EXPECT_GE(waited.elapsed(), 3900);
    // Readers are not held off by the writer.
    EXPECT_EQ(accountIDs(store), QStringList{QStringLiteral("A")});

    // Waiting for the program to exit makes sure the lock is gone. The save that follows uses the
    // same store, so it also shows that the failed write left no transaction open.
    holder.write("ROLLBACK;\n.quit\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished());
    store.save(account("B", "b@example.org"));
    EXPECT_EQ(accountIDs(store), strings({"A", "B"}));
}

TEST_F(StoreTest, AFailingStatementInsideATransactionLeavesNoTrace)
{
    MailStore store(supportDirectory());
    store.saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox)}, QStringLiteral("A"));
    store.insert({record(1, QStringLiteral("Kept"))}, QStringLiteral("A"), QStringLiteral("INBOX"));
    // A trigger belongs to the database file, so one created by another program also acts on the
    // store's open connection. It lets uid 2 in and refuses uid 3, which makes the batch fail
    // halfway.
    sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON messages WHEN NEW.uid = 3 "
                       "BEGIN SELECT RAISE(ABORT, 'no third message'); END;"));
    try {
        store.insert({record(2, QStringLiteral("First of the batch")), record(3, QStringLiteral("Refused"))},
                     QStringLiteral("A"), QStringLiteral("INBOX"));
        ADD_FAILURE() << "inserted";
    } catch (const MailError &error) {
        EXPECT_EQ(error.reply(), QStringLiteral("no third message"));
    }
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open. Uid 2 is
    // gone only if the store rolls back the whole batch.
    EXPECT_EQ(store.storedUIDs(QStringLiteral("A"), QStringLiteral("INBOX")), QSet<quint32>{1});
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM message_search")), QStringLiteral("1"));

    // A folder list whose delete fails keeps every folder and message.
    sql(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON folders BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
    // An empty list asks for INBOX to be deleted, which the trigger refuses.
    EXPECT_THROW(store.saveFolders({}, QStringLiteral("A")), MailError);
    EXPECT_EQ(store.folders().size(), 1);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM messages")), QStringLiteral("1"));
    // The connection is usable after the rollback.
    store.setLastUID(9, QStringLiteral("A"), QStringLiteral("INBOX"));
    EXPECT_EQ(store.syncState(QStringLiteral("A"), QStringLiteral("INBOX"), 0), 9u);
}

TEST_F(StoreTest, AReadThatMeetsAnErrorIsEmptyAndAWriteThrows)
{
    MailStore store(supportDirectory());
    store.save(account("A", "a@example.org"));
    sql(QStringLiteral("DROP TABLE accounts; DROP TABLE messages;"));
    // A caller cannot tell an unreadable table from an empty one, as both give an empty result.
    // Only a write reports the error.
    EXPECT_TRUE(store.accounts().isEmpty());
    EXPECT_TRUE(store.storedUIDs(QStringLiteral("A"), QStringLiteral("INBOX")).isEmpty());
    EXPECT_THROW(store.save(account("B", "b@example.org")), MailError);
}

TEST_F(StoreTest, TwoStoresAndSeveralThreadsWriteTheSameFile)
{
    MailStore first(supportDirectory());
    MailStore second(supportDirectory());
    first.save(account("A", "a@example.org"));
    // The second store was opened before this save, so it has to read the file and not a list
    // remembered from opening.
    EXPECT_EQ(accountIDs(second), QStringList{QStringLiteral("A")});
    second.saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox), imapFolder("Sent", "Sent", MailFolderRole::sent),
                        imapFolder("Archive", "Archive", MailFolderRole::archive)},
                       QStringLiteral("A"));

    // As the application's engine and the server's tool calls would: separate connections,
    // and one connection shared by two threads, all writing at once.
    constexpr int batches = 20;
    // An exception leaving a std::thread function would end the whole program, so the writers
    // count failures and the main thread checks them after the joins.
    std::atomic<int> failures{0};
    // Batch b writes the uids from base + 25b to base + 25b + 24. With base 1 the last batch, b =
    // 19, covers 476 to 500.
    const auto writer = [&](MailStore &store, const QString &path, quint32 base) {
        for (int b = 0; b < batches; ++b) {
            QList<MailRecord> batch;
            for (quint32 i = 0; i < 25; ++i)
                batch << record(base + quint32(b) * 25 + i, QStringLiteral("Batch message"));
            try {
                store.insert(batch, QStringLiteral("A"), path);
                store.setLastUID(base + quint32(b) * 25 + 24, QStringLiteral("A"), path);
            } catch (const MailError &) {
                ++failures;
            }
        }
    };
    std::thread t1(writer, std::ref(first), QStringLiteral("INBOX"), 1);
    std::thread t2(writer, std::ref(second), QStringLiteral("Sent"), 1);
    std::thread t3(writer, std::ref(second), QStringLiteral("Archive"), 1);
    // Shares the Archive folder with t3 through the other store. Its uids run from 10001 to 10500,
    // clear of t3's 1 to 500, so the folder must end up with 1000 messages.
    std::thread t4(writer, std::ref(first), QStringLiteral("Archive"), 10001);
    t1.join();
    t2.join();
    t3.join();
    t4.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(first.storedUIDs(QStringLiteral("A"), QStringLiteral("INBOX")).size(), batches * 25);
    EXPECT_EQ(second.storedUIDs(QStringLiteral("A"), QStringLiteral("Archive")).size(), 2 * batches * 25);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM message_search")), QString::number(4 * batches * 25));
    // Equal counts alone could hide search rows that point at the wrong messages. The join counts
    // only rows whose rowid is a message's id: 4 * 20 * 25 = 2000.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM messages m JOIN message_search s ON s.rowid = m.id")),
              QString::number(4 * batches * 25));
    // t3 and t4 both set this value in no fixed order, and t3 ends at 500. The result is 10500 on
    // every run only if setLastUID never lowers what is stored.
    EXPECT_EQ(first.syncState(QStringLiteral("A"), QStringLiteral("Archive"), 0), quint32(10000 + batches * 25));
}

// Accounts

TEST_F(StoreTest, AccountsKeepTheirInsertionOrderAndASaveAgainMovesOneLast)
{
    MailStore store(supportDirectory());
    EXPECT_TRUE(store.accounts().isEmpty());
    store.save(account("A", "a@example.org"));
    store.save(account("B", "b@example.org"));
    store.save(account("C", "c@example.org"));
    MailAccount changed = account("A", "a@example.org");
    changed.name = QStringLiteral("Ana Again");
    store.save(changed);
    EXPECT_EQ(accountIDs(store), strings({"B", "C", "A"}));
    EXPECT_EQ(store.accounts().last(), changed);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM accounts WHERE id = 'A'")), QStringLiteral("1"));

    // This JSON has an id and nothing else. Such a row is left out of the list, and the accounts
    // around it still load.
    sql(QStringLiteral("INSERT INTO accounts VALUES ('BROKEN', '{\"id\":\"BROKEN\"}')"));
    EXPECT_EQ(accountIDs(store), strings({"B", "C", "A"}));
    // The stored text is the record's compact JSON.
    EXPECT_EQ(sql(QStringLiteral("SELECT json FROM accounts WHERE id = 'B'")).toUtf8(),
              Json::write(account("B", "b@example.org").toJson(), Json::compact));
}

TEST_F(StoreTest, RemovingAnAccountTakesEverythingOfItsAndNothingElse)
{
    MailStore store(supportDirectory());
    // Both accounts get the same address, folder path and uids, so a delete that matched on any of
    // these instead of the account would take B's rows too.
    for (const char *id : {"A", "B"}) {
        const QString accountID = QString::fromLatin1(id);
        store.save(account(id, "x@example.org"));
        store.saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox)}, accountID);
        store.insert({record(1, QStringLiteral("One")), record(2, QStringLiteral("Two"))}, accountID, QStringLiteral("INBOX"));
        sql(QStringLiteral("INSERT INTO drafts VALUES ('D-%1', '%1', '{}', 0); INSERT INTO changes (account, json) VALUES ('%1', '{}');")
                .arg(accountID));
    }
    store.remove(QStringLiteral("NOT-STORED"));
    store.remove(QStringLiteral("A"));
    EXPECT_EQ(accountIDs(store), QStringList{QStringLiteral("B")});
    // The result is "B" only if B's rows survive and no other account has any. Leftovers of A
    // would show up in the list, and a table emptied by mistake would give an empty text.
    for (const char *table : {"folders", "messages", "drafts", "changes"})
        EXPECT_EQ(sql(QStringLiteral("SELECT group_concat(DISTINCT account) FROM %1").arg(QString::fromLatin1(table))),
                  QStringLiteral("B"))
            << table;
    // Two of the four search rows remain, and the join below ties them to the messages left, which
    // are B's.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM message_search")), QStringLiteral("2"));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM messages m JOIN message_search s ON s.rowid = m.id")),
              QStringLiteral("2"));
}
