// The mail model's lists over a real store: the query of each box, paging, the account filter,
// late results of reloads and of the open mail, the badge and the stored next steps.
#include "MailFixture.h"

#include <QVariantMap>
#include <future>

namespace zelk::test {

namespace {

using namespace Qt::Literals::StringLiterals;

// Holds store jobs of one label and number on the worker until released.
struct Gate
{
    QString label;
    // Compared together with the label. The tests set it to the reload turn for "reload" jobs and
    // to the mail's id for "open" jobs.
    qint64 number = -1;
    // A promise can be fulfilled only once, so each Gate serves a single hold.
    std::promise<void> open;
    // Must stay declared after open, because members are initialised in order and this one takes
    // its future from it.
    std::shared_future<void> opened = open.get_future().share();
    // Atomic, like passed, because the worker writes it while the test thread polls it.
    std::atomic<bool> reached = false;
    std::atomic<bool> passed = false;

    // The function keeps a pointer to this Gate, so tests clear storeGate before the Gate goes out
    // of scope.
    std::function<void(const QString &, qint64)> function()
    {
        return [this](const QString &job, qint64 n) {
            if (job == label && n == number) {
                reached = true;
                opened.wait();
                passed = true;
            }
        };
    }
};

} // namespace

TEST_F(MailModelTest, ASearchInAFolderSpansTheFilteredAccountAndPagesByFifty)
{
    const MailAccount a = addAccount(u"A"_s, u"a@example.com"_s);
    const MailAccount b = addAccount(u"B"_s, u"b@example.com"_s);
    // Exactly one page of mail, so the list comes back full although nothing more is stored.
    addMail(a, u"INBOX"_s, 1, 50);
    addMail(a, u"Archive"_s, 100, 1, u"Quarterly report"_s);
    addMail(b, u"INBOX"_s, 200, 1, u"Quarterly report"_s);
    MailModel &mail = make();
    mail.setAccountFilter(a.id);
    reloadAndWait();
    EXPECT_EQ(mail.box(), MailModel::Box::inFolder(a.id, u"INBOX"_s));
    EXPECT_EQ(mail.messages().size(), 50);
    EXPECT_TRUE(mail.hasMore()) << "a page that came back full";

    mail.setSearchText(u"quart"_s);
    reloadAndWait();
    // The box is still the Inbox, yet the match lies in Archive. The other account's report 200
    // stays out because of the filter.
    EXPECT_EQ(subjects(mail.messages()), QStringList{u"Quarterly report 100"_s});
    EXPECT_FALSE(mail.hasMore());

    mail.setSearchText(QString());
    reloadAndWait();
    addMail(a, u"INBOX"_s, 51, 23);
    const int turn = mail.reloadTurn();
    mail.loadMore();
    EXPECT_EQ(mail.reloadTurn(), turn + 1);
    // Starts a reload of its own, so the turn now stands at turn + 2, which the last check relies
    // on.
    reloadAndWait();
    // 50 and 23 make 73, short of two full pages, so there is nothing more to load.
    EXPECT_EQ(mail.messages().size(), 73);
    EXPECT_FALSE(mail.hasMore());
    // Nothing more to load: no reload starts.
    mail.loadMore();
    EXPECT_EQ(mail.reloadTurn(), turn + 2);
}

TEST_F(MailModelTest, TheFilterPicksTheAccountsInboxAndClearsSearchAndSelection)
{
    const MailAccount a = addAccount(u"A"_s, u"a@example.com"_s);
    const MailAccount b = addAccount(u"B"_s, u"b@example.com"_s);
    addMail(a, u"INBOX"_s, 1, 2);
    addMail(b, u"INBOX"_s, 10, 3);
    MailModel &mail = make();
    EXPECT_EQ(mail.messages().size(), 5);
    mail.setSearchText(u"Mail"_s);
    mail.setSelectedID(mail.messages().first().id);
    EXPECT_TRUE(waitFor([&] { return mail.detail().has_value(); }));

    mail.setAccountFilter(b.id);
    // Checked with no wait in between, so the filter has to clear all this at once and not with
    // the next reload.
    EXPECT_EQ(mail.searchText(), QString());
    EXPECT_EQ(mail.selectedID(), std::nullopt);
    EXPECT_EQ(mail.detail(), std::nullopt);
    EXPECT_EQ(mail.box(), MailModel::Box::inFolder(b.id, u"INBOX"_s));
    reloadAndWait();
    // The list runs from the newest mail to the oldest.
    EXPECT_EQ(subjects(mail.messages()), (QStringList{u"Mail 12"_s, u"Mail 11"_s, u"Mail 10"_s}));

    mail.setAccountFilter(std::nullopt);
    EXPECT_EQ(mail.box(), MailModel::Box{});
    mail.setBox(MailModel::Box{MailModel::Box::drafts, {}, {}});
    reloadAndWait();
    EXPECT_TRUE(mail.messages().isEmpty());
    EXPECT_FALSE(mail.hasMore());
}

TEST_F(MailModelTest, OfTwoReloadsAnsweredInReverseTheSecondWins)
{
    const MailAccount a = addAccount(u"A"_s, u"a@example.com"_s);
    addMail(a, u"INBOX"_s, 1, 1, u"Old"_s);
    MailModel &mail = make();
    Gate gate;
    gate.label = u"reload"_s;
    // Holds only the next reload; the one after it has another turn and runs past the gate.
    gate.number = mail.reloadTurn() + 1;
    mail.storeGate = gate.function();
    mail.reload();
    ASSERT_TRUE(waitFor([&] { return gate.reached.load(); }));
    addMail(a, u"INBOX"_s, 2, 1, u"New"_s);
    // Hides the fixture's flag of the same name, because here the number of applied reloads
    // matters.
    int applied = 0;
    QObject::connect(&mail, &MailModel::reloaded, &mail, [&] { ++applied; });
    mail.reload();
    ASSERT_TRUE(waitFor([&] { return applied == 1; }));
    EXPECT_EQ(subjects(mail.messages()), (QStringList{u"New 2"_s, u"Old 1"_s}));
    gate.open.set_value();
    ASSERT_TRUE(waitFor([&] { return gate.passed.load(); }));
    // passed is set before the held job has finished, so events are run to let its late result
    // arrive and be dropped.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(applied, 1) << "the first reload's late lists were dropped";
    EXPECT_EQ(mail.messages().size(), 2);
    mail.storeGate = {};
}

TEST_F(MailModelTest, SelectingAnotherMailBeforeTheFirstLoadsOpensOnlyTheSecond)
{
    const MailAccount a = addAccount(u"A"_s, u"a@example.com"_s);
    addMail(a, u"INBOX"_s, 1, 2);
    MailModel &mail = make();
    // The newest mail comes first, so index 1 is the mail with uid 1.
    const MailSummary x = mail.messages().at(1);
    const MailSummary y = mail.messages().at(0);
    Gate gate;
    gate.label = u"open"_s;
    gate.number = x.id;
    mail.storeGate = gate.function();
    mail.setSelectedID(x.id);
    ASSERT_TRUE(waitFor([&] { return gate.reached.load(); }));
    mail.setSelectedID(y.id);
    ASSERT_TRUE(waitFor([&] { return mail.detail() && mail.detail()->summary.id == y.id; }));
    gate.open.set_value();
    ASSERT_TRUE(waitFor([&] { return seed->message(y.id)->summary.isRead && gate.passed.load(); }));
    reloadAndWait();
    EXPECT_EQ(mail.detail()->summary.id, y.id);
    EXPECT_FALSE(seed->message(x.id)->summary.isRead) << "the dropped mail stays unread";
    // Only the opened mail queued a read change; the dropped one left nothing for the server.
    EXPECT_EQ(seed->pendingChanges(a.id).size(), 1);
    mail.storeGate = {};
}

TEST_F(MailModelTest, TheBadgeSumsEveryInboxWhileFiltered)
{
    const MailAccount a = addAccount(u"A"_s, u"a@example.com"_s);
    const MailAccount b = addAccount(u"B"_s, u"b@example.com"_s);
    addMail(a, u"INBOX"_s, 1, 2);
    addMail(b, u"INBOX"_s, 10, 3);
    addMail(b, u"Archive"_s, 20, 4);
    MailModel &mail = make();
    mail.setAccountFilter(a.id);
    reloadAndWait();
    EXPECT_EQ(mail.messages().size(), 2);
    // 2 and 3 from the two inboxes; the 4 unread mails in Archive don't count, and neither does
    // the filter.
    EXPECT_EQ(mail.unreadCount(), 5);
}

TEST_F(MailModelTest, StepsKeepTheLargestIdsAndReadKeysStrictly)
{
    QHash<qint64, QString> steps;
    for (qint64 id = 1; id <= 450; ++id)
        steps.insert(id, u"Step %1"_s.arg(id));
    MailModel::saveSteps(steps);
    const QHash<qint64, QString> kept = MailModel::loadSteps();
    // Of 450 ids the lowest 50 are dropped, so 51 to 450 remain.
    EXPECT_EQ(kept.size(), 400);
    EXPECT_FALSE(kept.contains(50));
    EXPECT_EQ(kept.value(51), u"Step 51"_s);
    EXPECT_EQ(kept.value(450), u"Step 450"_s);

    QSettings settings(u"Zelk"_s, u"Zelk"_s);
    // "abc" is no number and the twenty digits exceed a qint64, so both are skipped alone, while
    // "+5" and "-7" read as 5 and -7.
    settings.setValue(u"mailSteps"_s, QVariantMap{{u"abc"_s, u"Drop"_s}, {u"99999999999999999999"_s, u"Too big"_s},
                                                  {u"+5"_s, u"Reply"_s}, {u"-7"_s, u"Read"_s}});
    settings.sync();
    EXPECT_EQ(MailModel::loadSteps(), (QHash<qint64, QString>{{5, u"Reply"_s}, {-7, u"Read"_s}}));

    // A bad value is treated more harshly than a bad key: the 3 discards the valid entry for 5 as
    // well.
    settings.setValue(u"mailSteps"_s, QVariantMap{{u"5"_s, u"Reply"_s}, {u"6"_s, 3}});
    settings.sync();
    EXPECT_TRUE(MailModel::loadSteps().isEmpty()) << "a value that is not text empties the map";
}

} // namespace zelk::test
