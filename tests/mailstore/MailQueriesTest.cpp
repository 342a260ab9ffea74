// Stored mail listed, paged, searched and opened, and the mail waiting on the user, over a store
// seeded with real messages read by the MIME reader.
#include "MailStoreSupport.h"

#include "mail/MIME.h"

using namespace zelk;
using namespace zelk::test;

namespace {

const QString A = QStringLiteral("A");
const QString B = QStringLiteral("B");

struct Seed
{
    const char *account;
    const char *folder;
    // UIDs repeat between folders and accounts: 1 occurs in A's INBOX, Sent and Archive and in B's
    // INBOX. A mail is told apart by account, folder and UID together.
    quint32 uid;
    bool isRead;
    bool isFlagged;
    const char *headers; // without Date and Message-ID
    const char *body;
    int day; // of March 2025
};

// The days do not follow the order of insertion: B's mail is the last row but dated the 8th,
// before the Sent and Archive mail of the 9th and 10th. A list sorted by row instead of date would
// therefore fail. Each header block must end with a line break, because SetUp appends more headers
// to it.
const Seed seeds[] = {
    {"A", "INBOX", 1, false, false, "From: Ana Lima <ana@example.org>\r\nTo: me@example.com\r\nSubject: =?UTF-8?Q?Reuni=C3=A3o_de_sexta?=\r\n",
     "Podemos falar sobre o or\xc3\xa7" "amento?\r\n", 1},
    {"A", "INBOX", 2, false, false,
     "From: Shop <news@shop.example>\r\nTo: me@example.com\r\nSubject: Ofertas\r\nContent-Type: text/html; charset=utf-8\r\n",
     "<html><body><p>Desconto em <b>cadeiras</b> &amp; mesas</p></body></html>\r\n", 2},
    {"A", "INBOX", 3, true, false,
     "From: Bob <bob@x.com>\r\nTo: me@example.com, Dee <dee@example.org>\r\nCc: Cy <cy@example.org>, ME@EXAMPLE.COM\r\n"
     "Reply-To: bob.work@x.com\r\nSubject: Re: e-mail address\r\nReferences: <r0@x.com>\r\n",
     "My e-mail changed.\r\nSee below.\r\n", 3},
    {"A", "INBOX", 4, false, false, "From: Me <me@example.com>\r\nTo: me@example.com\r\nSubject: Note to self\r\n", "Remember the milk.\r\n", 4},
    {"A", "INBOX", 5, false, false, "From: Cy <cy@example.org>\r\nTo: me@example.com\r\nSubject: Planilha\r\n", "Segue a planilha.\r\n", 5},
    {"A", "INBOX", 6, false, false, "From: Zed <zed@example.org>\r\nTo: me@example.com\r\nSubject: Hello from Zed\r\n", "Hi.\r\n", 6},
    {"A", "INBOX", 7, true, true, "From: Eve <eve@example.org>\r\nTo: me@example.com\r\nSubject: Contrato assinado\r\n", "Anexo.\r\n", 7},
    {"A", "Sent", 1, true, false,
     "From: Me <me@example.com>\r\nTo: Ana <ana@example.org>, me@example.com\r\nCc: cy@example.org\r\nReply-To: zed@example.org\r\nSubject: Agenda\r\n",
     "Ok.\r\n", 9},
    {"A", "Archive", 1, true, false, "From: Ana Lima <ana@example.org>\r\nTo: me@example.com\r\nSubject: Old thread\r\n", "Antigo.\r\n", 10},
    {"B", "INBOX", 1, false, false, "From: Ana Lima <ana@example.org>\r\nTo: me@other.org\r\nSubject: Outra conta\r\n", "Oi.\r\n", 8},
};

MailAccount account(const QString &id, const QString &address)
{
    return MailAccount::make(id, QStringLiteral("Me"), address, std::nullopt, std::nullopt,
                             {QStringLiteral("imap.example.com"), 993, MailSecurity::tls},
                             {QStringLiteral("smtp.example.com"), 465, MailSecurity::tls}, false);
}

class QueryTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // The store is opened here and not in a constructor, once the temporary folder exists, and
        // each test gets a new one.
        store.emplace(supportDirectory());
        // The account's address has capitals that the seeded mails lack, so recognising the user's
        // own mail has to ignore case.
        store->save(account(A, QStringLiteral("Me@Example.com")));
        store->save(account(B, QStringLiteral("me@other.org")));
        // The mails carry just a folder path. The role that queries filter on is given to that
        // path here.
        store->saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox), imapFolder("Sent", "Sent", MailFolderRole::sent),
                            imapFolder("Archive", "Archive", MailFolderRole::archive)},
                           A);
        store->saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox)}, B);
        for (const Seed &seed : seeds) {
            const QByteArray bytes = QByteArray(seed.headers) +
                                     QByteArray("Date: ") + QByteArray::number(seed.day) + " Mar 2025 10:00:00 +0000\r\n" +
                                     "Message-ID: <" + seed.account + "-" + seed.folder + "-" + QByteArray::number(seed.uid) +
                                     "@example.org>\r\n\r\n" + seed.body;
            // Inserting one mail at a time makes row ids grow in the order of the seeds.
            store->insert({MailRecord{seed.uid, seed.isRead, seed.isFlagged, MIME::parse(bytes)}},
                          QString::fromLatin1(seed.account), QString::fromLatin1(seed.folder));
        }
    }

    QStringList subjects(const MailQuery &query) const { return pluck(store->messages(query), &MailSummary::subject); }
    // This is a full-text search, not a match on the subject alone, so the text may also be a
    // sender's address. The newest hit is returned, or a default summary if there is none, so the
    // words given must point to one mail.
    MailSummary only(const QString &subject) const
    {
        MailQuery query;
        query.words = subject;
        return store->messages(query).value(0);
    }

    std::optional<MailStore> store;
};

} // namespace

TEST_F(QueryTest, ListsNewestFirstByAccountFolderRoleAndReadState)
{
    // A query with nothing set covers both accounts and all their folders, here from day 10 down
    // to day 1.
    EXPECT_EQ(subjects({}), strings({"Old thread", "Agenda", "Outra conta", "Contrato assinado", "Hello from Zed", "Planilha",
                                     "Note to self", "Re: e-mail address", "Ofertas", "Reunião de sexta"}));
    MailQuery inboxes;
    inboxes.role = MailFolderRole::inbox;
    // A's INBOX holds seven mails and B's one. B's, of the 8th, is the newest of them.
    EXPECT_EQ(subjects(inboxes).size(), 8);
    EXPECT_EQ(subjects(inboxes).first(), QStringLiteral("Outra conta"));
    inboxes.accountID = A;
    inboxes.unreadOnly = true;
    // Of A's seven Inbox mails, UIDs 3 and 7 are read, which leaves 6, 5, 4, 2 and 1.
    EXPECT_EQ(subjects(inboxes), strings({"Hello from Zed", "Planilha", "Note to self", "Ofertas", "Reunião de sexta"}));
    // The offset counts rows after filtering: the first three of the five unread mails are
    // skipped.
    inboxes.offset = 3;
    EXPECT_EQ(subjects(inboxes), strings({"Ofertas", "Reunião de sexta"}));
    MailQuery both;
    both.folder = QStringLiteral("Sent");
    // Folder and role must both hold, so Sent together with the inbox role matches nothing instead
    // of widening the result.
    both.role = MailFolderRole::inbox;
    EXPECT_TRUE(subjects(both).isEmpty());
    both.role = MailFolderRole::sent;
    EXPECT_EQ(subjects(both), QStringList{QStringLiteral("Agenda")});
}

TEST_F(QueryTest, PagesFiftyThenAHundred)
{
    // These are 160 mails with UIDs 100 to 259, each dated a minute after the one before, so the
    // highest UID is the newest. Their folder was never saved as a folder, yet its mail can be
    // stored and queried by path.
    QList<MailRecord> batch;
    for (quint32 uid = 100; uid < 260; ++uid)
        batch << record(uid, QStringLiteral("Page %1").arg(uid));
    store->insert(batch, A, QStringLiteral("Pages"));
    MailQuery query;
    query.folder = QStringLiteral("Pages");
    query.limit = 50;
    const QList<MailSummary> first = store->messages(query);
    // The second page starts where the first ended and has its own size: 50 mails from 259 to 210,
    // then 100 from 209 to 110.
    query.offset = 50;
    query.limit = 100;
    const QList<MailSummary> next = store->messages(query);
    ASSERT_EQ(first.size(), 50);
    ASSERT_EQ(next.size(), 100);
    EXPECT_EQ(first.first().subject, QStringLiteral("Page 259"));
    EXPECT_EQ(first.last().subject, QStringLiteral("Page 210"));
    EXPECT_EQ(next.first().subject, QStringLiteral("Page 209"));
    EXPECT_EQ(next.last().subject, QStringLiteral("Page 110"));
    // The store now holds 170 mails, so exactly 100 results show the limit that applies when a
    // query sets none.
    MailQuery defaults;
    EXPECT_EQ(store->messages(defaults).size(), 100);
}

struct SearchCase
{
    const char *name;
    const char *words;
    std::vector<const char *> subjects; // newest first
};

class Search : public QueryTest, public testing::WithParamInterface<SearchCase>
{
};

TEST_P(Search, FindsTheWordsAsPrefixesWhateverTheyHold)
{
    MailQuery query;
    query.words = str(GetParam().words);
    QStringList expected;
    for (const char *subject : GetParam().subjects)
        expected << str(subject);
    // The order is checked too, so the expected subjects must stand newest first, as for "lima"
    // with mails of the 10th, 8th and 1st.
    EXPECT_EQ(subjects(query), expected);
}

// Every word must match, each as a prefix, with case and accents ignored. What would be an
// operator in SQLite's full-text syntax is plain text: "planilha OR zebra" also needs a mail with
// "zebra", and "subject:planilha" needs those two words side by side. In "^plan*" the signs are
// dropped and the prefix "plan" still finds "Planilha".
INSTANTIATE_TEST_SUITE_P(
    Words, Search,
    testing::Values(SearchCase{"accents_ignored", "reuniao", {"Reunião de sexta"}},
                    SearchCase{"prefix_and_capitals", "REUNI", {"Reunião de sexta"}},
                    SearchCase{"all_words_required", "  orcamento   FALAR ", {"Reunião de sexta"}},
                    SearchCase{"one_word_missing", "orcamento zebra", {}},
                    SearchCase{"hyphenated", "e-mail", {"Re: e-mail address"}},
                    SearchCase{"an_address", "bob@x.com", {"Re: e-mail address"}},
                    SearchCase{"sender_name", "lima", {"Old thread", "Outra conta", "Reunião de sexta"}},
                    SearchCase{"html_only_body_by_subject", "ofertas", {"Ofertas"}},
                    SearchCase{"html_only_body_by_its_text", "cadeiras", {"Ofertas"}},
                    SearchCase{"a_lone_quote", "\"", {}},
                    SearchCase{"quotes_removed", "\"planilha", {"Planilha"}},
                    SearchCase{"a_quote_beside_a_word", "bob \"", {"Re: e-mail address"}},
                    SearchCase{"column_filter_is_text", "subject:planilha", {}},
                    SearchCase{"operators_are_text", "planilha OR zebra", {}},
                    SearchCase{"unbalanced_parenthesis", "NEAR(planilha", {}},
                    SearchCase{"star_and_caret", "^plan*", {"Planilha"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SearchExpression, QuotesEachWordAsAPrefixTerm)
{
    // Words are split at white space, stripped of double quotes, then quoted and given a star. The
    // removal keeps a typed quote from ending the term early: c"d becomes "cd"*.
    EXPECT_EQ(MailStore::searchExpression(QStringLiteral("  a \t\"b\"  c\"d ")), QStringLiteral("\"a\"* \"b\"* \"cd\"*"));
    EXPECT_EQ(MailStore::searchExpression(QStringLiteral(" \n ")), QString());
    // A lone quote is still a word, though nothing is left of it. The expression is therefore not
    // empty, and the search for it above finds no mail instead of listing all of them.
    EXPECT_EQ(MailStore::searchExpression(QStringLiteral("\"")), QStringLiteral("\"\"*"));
}

TEST_F(QueryTest, OpensOneMessageInFull)
{
    const MailSummary bob = only(QStringLiteral("bob@x.com"));
    const auto detail = store->message(bob.id);
    ASSERT_TRUE(detail);
    // The summary inside the opened message must equal the one from the list, field by field.
    EXPECT_EQ(detail->summary, bob);
    EXPECT_EQ(bob.from, (MailAddress{QStringLiteral("Bob"), QStringLiteral("bob@x.com")}));
    EXPECT_EQ(bob.date, QDateTime(QDate(2025, 3, 3), QTime(10, 0), Qt::UTC));
    // The message's own id is stored without its angle brackets, while the references further down
    // keep theirs.
    EXPECT_EQ(bob.messageID, QStringLiteral("A-INBOX-3@example.org"));
    EXPECT_TRUE(bob.isRead);
    EXPECT_EQ(pluck(detail->to, &MailAddress::address), strings({"me@example.com", "dee@example.org"}));
    // Addresses keep the capitals they were written with; ignoring case is left to the
    // comparisons.
    EXPECT_EQ(pluck(detail->cc, &MailAddress::address), strings({"cy@example.org", "ME@EXAMPLE.COM"}));
    EXPECT_EQ(pluck(detail->replyTo, &MailAddress::address), strings({"bob.work@x.com"}));
    EXPECT_EQ(detail->text, QStringLiteral("My e-mail changed.\r\nSee below.\r\n"));
    EXPECT_EQ(detail->references, QStringLiteral("<r0@x.com>"));
    // An id without a row gives an empty result, not an error.
    EXPECT_FALSE(store->message(99999));

    // A stored snippet holding a reference or a tag is cleaned on reading; others are as stored.
    sql(QStringLiteral("UPDATE messages SET snippet = 'Tom &amp; <b>Jerry</b>' WHERE subject = 'Planilha';"
                       "UPDATE messages SET snippet = 'as  stored ' WHERE subject = 'Agenda';"
                       "UPDATE messages SET recipients = 'not json' WHERE subject = 'Agenda'"));
    // The rows were changed by the sqlite3 program behind the open store's back, so this also
    // shows that summaries are read from the database again and not from memory.
    EXPECT_EQ(only(QStringLiteral("planilha")).snippet, QStringLiteral("Tom & Jerry"));
    const MailSummary agenda = only(QStringLiteral("agenda"));
    // The double space and the one at the end survive, so a snippet without a tag or reference is
    // not even trimmed.
    EXPECT_EQ(agenda.snippet, QStringLiteral("as  stored "));
    // Recipients that cannot be parsed cost just the recipient list: the message still opens, with
    // its text.
    const auto broken = store->message(agenda.id);
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->to.isEmpty());
    EXPECT_EQ(broken->text, QStringLiteral("Ok.\r\n"));
}

TEST_F(QueryTest, FindsAMailByItsMessageIDTheNewestRowWhenTwoFoldersHoldIt)
{
    const MailSummary bob = only(QStringLiteral("bob@x.com"));
    EXPECT_EQ(store->messageWithID(bob.messageID), bob.id);
    EXPECT_FALSE(store->messageWithID(QStringLiteral("<") + bob.messageID + u'>')) << "stored without brackets";
    // The match is exact, including case, and an empty id finds nothing.
    EXPECT_FALSE(store->messageWithID(bob.messageID.toUpper()));
    EXPECT_FALSE(store->messageWithID(QString()));

    // The same mail copied to the Archive, then to B's Inbox: the newest row answers.
    MailRecord copy = record(70, QStringLiteral("Copy"));
    // The copy is dated 1 March, 10:10, two days before Bob's original. It still has to win, so
    // the newest row means the one inserted last, not the one with the latest date.
    copy.mail.messageID = bob.messageID;
    store->insert({copy}, A, QStringLiteral("Archive"));
    const std::optional<qint64> archived = store->messageWithID(bob.messageID);
    ASSERT_TRUE(archived);
    EXPECT_GT(*archived, bob.id);
    // The lookup is not bound to an account: a later row in B answers for a mail first stored in
    // A.
    store->insert({copy}, B, QStringLiteral("INBOX"));
    const std::optional<qint64> newest = store->messageWithID(bob.messageID);
    ASSERT_TRUE(newest);
    EXPECT_GT(*newest, *archived);
}

TEST_F(QueryTest, WaitingMailIsFlaggedOrFromPeopleWrittenTo)
{
    // Ana and Cy are written to (To and Cc of Sent mail); Zed only stands in a Reply-To; the
    // user's own address never waits unless flagged.
    EXPECT_EQ(store->correspondents(), QSet<QString>({QStringLiteral("ana@example.org"), QStringLiteral("me@example.com"),
                                                      QStringLiteral("cy@example.org")}));
    // Ana's mail in B waits although she was written to from A, so correspondents are shared
    // between accounts. Eve's waits for its flag alone, though it is read and she was never
    // written to. Ana's read mail in the Archive does not wait. The user's own address is among
    // the correspondents, yet the note to self stays out.
    EXPECT_EQ(pluck(store->waitingOnYou(100), &MailSummary::subject),
              strings({"Outra conta", "Contrato assinado", "Planilha", "Reunião de sexta"}));
    // The limit keeps the newest, here the mails of the 8th and 7th, and zero gives an empty list.
    EXPECT_EQ(pluck(store->waitingOnYou(2), &MailSummary::subject), strings({"Outra conta", "Contrato assinado"}));
    EXPECT_TRUE(store->waitingOnYou(0).isEmpty());

    // Writing to Zed makes Zed's mail wait at once.
    MailRecord toZed = record(2, QStringLiteral("To Zed"), QStringLiteral("me@example.com"));
    // The capitals differ from the address in Zed's own mail, so the match between the two must
    // ignore case.
    toZed.mail.to = {MailAddress{QString(), QStringLiteral("ZED@example.org")}};
    store->insert({toZed}, A, QStringLiteral("Sent"));
    // Storing the Sent mail was enough, with no refresh in between. Zed's mail of the 6th takes
    // its place by date between those of the 7th and the 5th.
    EXPECT_EQ(pluck(store->waitingOnYou(100), &MailSummary::subject),
              strings({"Outra conta", "Contrato assinado", "Hello from Zed", "Planilha", "Reunião de sexta"}));
    // A flagged mail from the user's own address waits.
    store->updateFlags({IMAPMessage{4, {QStringLiteral("\\Flagged")}, std::nullopt}}, A, QStringLiteral("INBOX"));
    // UID 4 in A's INBOX is the note to self. Its flag alone brings in a mail that the rule on the
    // user's own address had kept out.
    EXPECT_TRUE(pluck(store->waitingOnYou(100), &MailSummary::subject).contains(QStringLiteral("Note to self")));
}
