// Drafts: replies prepared from stored messages (recipients, copies, subject, quotation and
// references) and drafts kept in the store.
#include "MailStoreSupport.h"

#include "mailstore/MailDraft.h"
#include "support/Json.h"

using namespace zelk;
using namespace zelk::test;

namespace {

// The 250 ms must survive as .25 in both stored forms of the date below.
const QDateTime now(QDate(2025, 4, 1), QTime(8, 30, 15, 250), Qt::UTC);

MailDetail answered()
{
    MailDetail detail;
    detail.summary.id = 7;
    detail.summary.accountID = QStringLiteral("A");
    detail.summary.folder = QStringLiteral("INBOX");
    detail.summary.uid = 42;
    detail.summary.messageID = QStringLiteral("abc@example.org");
    detail.summary.subject = QStringLiteral("Planning");
    detail.summary.from = MailAddress{QStringLiteral("Bob Reis"), QStringLiteral("bob@x.com")};
    detail.to = {MailAddress{QStringLiteral("Me"), QStringLiteral("ME@example.com")}, MailAddress{QStringLiteral("Dee"), QStringLiteral("dee@example.org")}};
    detail.cc = {MailAddress{QStringLiteral("Bob"), QStringLiteral("BOB@x.com")}, MailAddress{QStringLiteral("Cy"), QStringLiteral("cy@example.org")},
                 MailAddress{QString(), QStringLiteral("dee@example.org")}};
    detail.text = QStringLiteral("First line\n\nThird line");
    return detail;
}

} // namespace

TEST(MailDraftReply, AnswersTheSenderAndQuotesTheText)
{
    ManualClock clock(now);
    const MailDraft draft = MailDraft::reply(answered(), QStringLiteral("me@example.com"), false, clock);
    EXPECT_EQ(draft.accountID, QStringLiteral("A"));
    EXPECT_EQ(draft.to, QStringLiteral("bob@x.com"));
    EXPECT_EQ(draft.cc, QString());
    EXPECT_EQ(draft.bcc, QString());
    EXPECT_EQ(draft.subject, QStringLiteral("Re: Planning"));
    // The stored Message-ID has no angle brackets; the reply adds them. With no earlier
    // references, the same id is the whole list.
    EXPECT_EQ(draft.inReplyTo, QStringLiteral("<abc@example.org>"));
    EXPECT_EQ(draft.references, QStringLiteral("<abc@example.org>"));
    // The quotation mark goes before empty lines too, so the blank line becomes "> ".
    EXPECT_EQ(draft.body, QStringLiteral("Bob Reis:\n> First line\n> \n> Third line"));
    EXPECT_FALSE(draft.byAI);
    EXPECT_EQ(draft.updated, now);
    EXPECT_EQ(draft.id.size(), 36);
}

TEST(MailDraftReply, ReplyToAndReplyAllChooseTheRecipients)
{
    MailDetail detail = answered();
    // Reply-all leaves out the account's own address (in other capitals) and the sender, and
    // keeps an address each time it occurs.
    MailDraft all = MailDraft::reply(detail, QStringLiteral("me@example.com"), true);
    EXPECT_EQ(all.to, QStringLiteral("bob@x.com"));
    EXPECT_EQ(all.cc, QStringLiteral("dee@example.org, cy@example.org, dee@example.org"));

    detail.replyTo = {MailAddress{QStringLiteral("List"), QStringLiteral("list@x.com")}, MailAddress{QString(), QStringLiteral("dee@example.org")}};
    const MailDraft toList = MailDraft::reply(detail, QStringLiteral("me@example.com"), false);
    EXPECT_EQ(toList.to, QStringLiteral("list@x.com, dee@example.org"));
    all = MailDraft::reply(detail, QString(), true);
    EXPECT_EQ(all.cc, QStringLiteral("ME@example.com, BOB@x.com, cy@example.org"));
}

struct SubjectCase
{
    const char *name;
    const char *subject;
    const char *reply;
};

class ReplySubject : public testing::TestWithParam<SubjectCase>
{
};

TEST_P(ReplySubject, GetsOneRePrefix)
{
    MailDetail detail = answered();
    detail.summary.subject = str(GetParam().subject);
    EXPECT_EQ(MailDraft::reply(detail, QString(), false).subject.toStdString(), std::string(GetParam().reply));
}

// An existing Re: counts in any mix of capitals and without a space after the colon, and the
// subject is then kept as it is. It has to stand at the start, so "Are: z" becomes "Re: Are: z",
// and an empty subject still gets the prefix with its trailing space.
INSTANTIATE_TEST_SUITE_P(Subjects, ReplySubject,
                         testing::Values(SubjectCase{"plain", "Planning", "Re: Planning"}, SubjectCase{"capitals", "RE: x", "RE: x"},
                                         SubjectCase{"mixed", "rE:x", "rE:x"}, SubjectCase{"forward", "Fwd: y", "Re: Fwd: y"},
                                         SubjectCase{"empty", "", "Re: "}, SubjectCase{"re_inside", "Are: z", "Re: Are: z"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MailDraftReply, ReferencesAndQuotationEdges)
{
    MailDetail detail = answered();
    // The answered mail's own id goes after the ids it already refers to.
    detail.references = QStringLiteral("<root@x.com> <mid@x.com>");
    detail.text = QStringLiteral("ends with a break\n");
    MailDraft draft = MailDraft::reply(detail, QString(), false);
    EXPECT_EQ(draft.references, QStringLiteral("<root@x.com> <mid@x.com> <abc@example.org>"));
    EXPECT_EQ(draft.body, QStringLiteral("Bob Reis:\n> ends with a break\n> "));

    // Empty text still gives one quoted line, and a sender without a name is introduced by
    // address.
    detail.text.clear();
    detail.summary.from.name.clear();
    EXPECT_EQ(MailDraft::reply(detail, QString(), false).body, QStringLiteral("bob@x.com:\n> "));

    // A message that came without a Message-ID is stored under a substitute of the store's
    // own: the reply refers to nothing rather than to "<>" or to that substitute.
    for (const QString &messageID : {QString(), substituteMessageID(QStringLiteral("A"), QStringLiteral("INBOX"), 42)}) {
        // Built anew in each round, because the references set at the end of a round would
        // otherwise carry over into the next.
        detail = answered();
        detail.summary.messageID = messageID;
        draft = MailDraft::reply(detail, QString(), false);
        EXPECT_EQ(draft.inReplyTo, QString());
        EXPECT_EQ(draft.references, QString());
        detail.references = QStringLiteral("<root@x.com>");
        EXPECT_EQ(MailDraft::reply(detail, QString(), false).references, QStringLiteral("<root@x.com>"));
    }
}

TEST(MailDraft, JsonHoldsElevenKeysWithTheDateFrom2001)
{
    ManualClock clock(now);
    const MailDraft draft = MailDraft::make(QStringLiteral("A"), QStringLiteral("a@x.com"), QString(), QStringLiteral("b@x.com"),
                                            QStringLiteral("S"), QStringLiteral("Body"), QString(), QString(), true, clock);
    const QJsonObject json = draft.toJson();
    // Empty strings such as cc are written as well, unlike the absent fields of a MailChange, and
    // a missing key makes the draft unreadable.
    EXPECT_EQ(json.keys().size(), 11);
    // Seconds since 1 January 2001 UTC: the Unix time 1743496215.25 less 978307200. The updated
    // column of the drafts table, checked further down, counts from 1970 instead.
    EXPECT_DOUBLE_EQ(json.value(QStringLiteral("updated")).toDouble(), 765189015.25);
    EXPECT_EQ(MailDraft::fromJson(json), draft);
    QJsonObject missing = json;
    missing.remove(QStringLiteral("bcc"));
    EXPECT_FALSE(MailDraft::fromJson(missing));
    QJsonObject wrongType = json;
    wrongType.insert(QStringLiteral("byAI"), QStringLiteral("yes"));
    EXPECT_FALSE(MailDraft::fromJson(wrongType));
}

TEST_F(StoreTest, DraftsAreKeptNewestFirstAndReplacedById)
{
    MailStore store(supportDirectory());
    ManualClock clock(now);
    MailDraft older = MailDraft::make(QStringLiteral("A"), {}, {}, {}, QStringLiteral("Older"), {}, {}, {}, false, clock);
    // One minute in milliseconds, so newer is stored with the time 1743496215.25 + 60 =
    // 1743496275.25.
    clock.advance(60000);
    const MailDraft newer = MailDraft::make(QStringLiteral("B"), {}, {}, {}, QStringLiteral("Newer"), {}, {}, {}, true, clock);
    store.save(older);
    store.save(newer);
    EXPECT_EQ(pluck(store.drafts(), &MailDraft::subject), strings({"Newer", "Older"}));
    older.subject = QStringLiteral("Older, edited");
    // Saving under a stored id replaces that draft, and the later time, five seconds past newer's,
    // moves it to the front.
    older.updated = clock.now().addSecs(5);
    store.save(older);
    EXPECT_EQ(pluck(store.drafts(), &MailDraft::subject), strings({"Older, edited", "Newer"}));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM drafts")), QStringLiteral("2"));
    EXPECT_EQ(sql(QStringLiteral("SELECT updated FROM drafts WHERE id = '%1'").arg(newer.id)), QStringLiteral("1743496275.25"));
    EXPECT_EQ(store.draft(newer.id), newer);
    EXPECT_FALSE(store.draft(newer.id.toLower()));

    // This JSON lacks most of the required keys, so drafts() skips the row, although its time of
    // 9e9 would put it first. It stays in the table, as the last check shows.
    sql(QStringLiteral("INSERT INTO drafts VALUES ('BAD', 'A', '{\"id\":\"BAD\"}', 9e9)"));
    EXPECT_EQ(store.drafts().size(), 2);
    store.removeDraft(newer.id);
    store.removeDraft(QStringLiteral("NOT-STORED"));
    EXPECT_EQ(pluck(store.drafts(), &MailDraft::subject), strings({"Older, edited"}));
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM drafts WHERE id = 'BAD'")), QStringLiteral("1"));
}
