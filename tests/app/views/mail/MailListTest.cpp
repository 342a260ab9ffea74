// The mail list over a two-account store: the box menu's items and counts, picking a box (the
// search emptied, the filter set, a folder synced once by the real Dovecot), the tabs with the
// "Needs you" count per filter, "Others" without waiting mail, the search, paging by 50 never
// on "Needs you" and without a widget per row, the empty texts, the assist card, the first
// account's problem and the red Remove of an account.
#include "MailListFixture.h"
#include "app/InLanguage.h"
#include "app/TextFit.h"

#include "design/ModalHost.h"

#include "design/Controls.h"
#include "design/ModalRequest.h"
#include "design/PageElements.h"
#include "mail/MailStream.h"
#include "mail/DovecotServer.h"
#include "design/Catalog.h"
#include "views/mail/MailReader.h"
#include "views/mail/MailReplyPane.h"

#include <QFile>
#include <QScrollBar>

namespace zelk::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Drives the mail screen through its own menus, tabs and fields and compares what the list then
// shows with the mail model and the seeded store. Accounts and mail go in before show(), which
// hands the model over, opens the window and waits for a first reload. Mail or drafts written to
// the store later need again() to be read, while a change of the model's own state needs only
// list()->refresh(). Changes the model finishes in the background are polled with waitFor() before
// anything is checked.
class MailListTest : public MailListFixture
{
protected:
    // Two accounts: "one" with 4 unread in its inbox, 2 in Sent and 1 in Trash; "two" with 3.
    void twoAccounts()
    {
        // Both accounts are stored before show(), and their order here is the order in which the
        // menu lists them and problems are picked.
        one = addAccount(u"One"_s, u"one@example.org"_s);
        two = addAccount(u"Two"_s, u"two@example.org"_s);
        // The two numbers are the first mail's number and how many follow: 1 and 4 give "One 1" to
        // "One 4". The inboxes hold 4 + 3 = 7 unread mails; Sent and Trash add nothing to that
        // count.
        addMail(one, u"INBOX"_s, 1, 4, u"One"_s);
        addMail(one, u"Sent"_s, 1, 2, u"Sent"_s);
        addMail(one, u"Trash"_s, 1, 1, u"Gone"_s);
        addMail(two, u"INBOX"_s, 1, 3, u"Two"_s);
    }

    // Empty until twoAccounts() or the test itself fills them. Their ids are what filters, boxes
    // and drafts are compared with.
    MailAccount one;
    MailAccount two;
};

// Joins the language parameter with the two-account fixture, so the parameterised test at the end
// can use twoAccounts(), show() and the click helpers once per language.
class MailScreenInLanguage : public InLanguage<MailListTest>
{
};

// The menu is read as a flat list of texts and built anew after each change, so each call to
// boxMenu() must show the counts of that moment: 7 unread, then 2 drafts, then none unread.
TEST_F(MailListTest, BoxMenuCountsUnreadInboxesAndDraftsOnlyWhenThereAreDrafts)
{
    twoAccounts();
    show();
    QStringList items = texts(list()->boxMenu());
    EXPECT_EQ(items.value(0), u"All inboxes  7"_s);
    // A drafts entry carries its count in the text, as in "Drafts  2", so an exact match alone
    // would miss it. The prefix check catches it with any number.
    EXPECT_FALSE(items.contains(u"Drafts"_s) || std::any_of(items.begin(), items.end(), [](const QString &t) {
        return t.startsWith(u"Drafts"_s);
    }));
    // Each account: its address as the section, its folders by title, Sent and Trash without a count.
    const QStringList expected{u"All inboxes  7"_s,  u"one@example.org"_s, u"Mail inbox  4"_s,
                               u"Sent"_s,            u"Archive"_s,         u"Trash"_s,
                               u"Remove this account…"_s,
                               u"two@example.org"_s, u"Mail inbox  3"_s,   u"Sent"_s,
                               u"Archive"_s,         u"Trash"_s,           u"Remove this account…"_s,
                               u"Connect an account…"_s};
    // The whole list is compared, so a folder in the wrong place fails as well as a wrong count.
    // The joined texts make such a failure readable.
    EXPECT_EQ(items, expected) << items.join(u" | "_s).toStdString();

    // One draft in each account, so the 2 expected below shows that the entry adds up all
    // accounts. The drafts go in through the seeding store, and the model learns of them only by
    // reloading.
    seed->save(MailDraft::make(one.id, u"a@b.c"_s, {}, {}, u"One"_s, {}, {}, {}, false));
    seed->save(MailDraft::make(two.id, u"d@e.f"_s, {}, {}, u"Two"_s, {}, {}, {}, false));
    again();
    items = texts(list()->boxMenu());
    EXPECT_EQ(items.value(1), u"Drafts  2"_s);

    // Reading every inbox mail drops the count.
    for (const MailSummary &summary : mail->messages())
        mail->change(change(MailChange::Kind::read, true, summary), summary);
    // The loop reached all 7 unread mails because they fit in the first page of 50. The changes
    // may finish later, so the menu is read only once the count is 0.
    ASSERT_TRUE(waitFor([&] { return mail->unreadCount() == 0; }));
    EXPECT_EQ(texts(list()->boxMenu()).value(0), u"All inboxes"_s);

    // "Connect an account…" opens the account sheet.
    action(list()->boxMenu(), u"Connect an account…"_s)->trigger();
    EXPECT_TRUE(mail->isAddingAccount());
    ASSERT_TRUE(waitFor([&] { return view->accountSheet() != nullptr; }));
    view->accountSheet()->reject();
    // Rejecting the sheet must also clear the model's flag.
    ASSERT_TRUE(waitFor([&] { return !mail->isAddingAccount(); }));
}

// Puts the screen in a state with an open mail and a running search, then picks boxes from the
// menu and checks what each pick resets.
TEST_F(MailListTest, PickingABoxEmptiesTheSearchSetsTheFilterAndClosesTheMail)
{
    twoAccounts();
    show();
    EXPECT_EQ(list()->title(), u"All inboxes"_s);
    // Opens a mail so that the empty selection checked after the pick proves that something was
    // closed.
    clickRow(0);
    ASSERT_TRUE(mail->selectedID());
    QTest::keyClicks(list()->searchField()->lineEdit(), u"Two"_s);
    EXPECT_EQ(mail->searchText(), u"Two"_s);
    // The title and the tabs follow the search text itself, so a refresh is enough and no reload
    // is waited for.
    list()->refresh();
    EXPECT_EQ(list()->title(), u"Search"_s);
    EXPECT_FALSE(list()->tabsBar()->isVisible());

    // The inbox of "two", from the menu: a folder box, filtered to its account.
    QMenu *menu = list()->boxMenu();
    // Both accounts have an item that starts with "Mail inbox", and action() would return the
    // first match only. They are collected in menu order, so index 1 is the inbox of "two".
    QList<QAction *> inboxes;
    for (QAction *item : menu->actions())
        if (item->text().startsWith(u"Mail inbox"_s))
            inboxes << item;
    ASSERT_EQ(inboxes.size(), 2);
    inboxes[1]->trigger();
    // Search, filter, box and selection are checked before again(): the pick must reset them at
    // once, not when the reload arrives.
    EXPECT_EQ(mail->searchText(), QString());
    EXPECT_EQ(list()->searchField()->text(), QString());
    EXPECT_EQ(mail->accountFilter(), two.id);
    // The box is named by the account's id and the folder's server name, INBOX, while the title
    // shows "Mail inbox".
    EXPECT_EQ(mail->box(), MailModel::Box::inFolder(two.id, u"INBOX"_s));
    EXPECT_EQ(mail->selectedID(), std::nullopt);
    again();
    EXPECT_EQ(list()->title(), u"Mail inbox"_s);
    EXPECT_EQ(list()->boxButton()->title(), u"Mail inbox"_s);
    EXPECT_TRUE(list()->isInbox());
    EXPECT_EQ(shownSubjects().size(), 3);

    // The Sent folder is no inbox: no tabs.
    action(list()->boxMenu(), u"Sent"_s)->trigger();
    // action() returns the first "Sent" in the menu, that of account "one", which holds the two
    // mails expected below. The newest comes first, so "Sent 2" stands before "Sent 1".
    again();
    EXPECT_EQ(list()->title(), u"Sent"_s);
    EXPECT_FALSE(list()->isInbox());
    EXPECT_FALSE(list()->tabsBar()->isVisible());
    EXPECT_EQ(shownSubjects(), QStringList{} << u"Sent 2"_s << u"Sent 1"_s);

    // "All inboxes" clears the filter and starts no sync.
    action(list()->boxMenu(), u"All inboxes  7"_s)->trigger();
    // The item was found by its full text, count included, so the lookup above works only while 7
    // mails are still unread; with another number action() would return null.
    EXPECT_EQ(mail->accountFilter(), std::nullopt);
    EXPECT_FALSE(mail->isSyncing());
    again();
    EXPECT_EQ(shownSubjects().size(), 7);
}

// Seeds 3 + 2 waiting mails and 2 plain ones, 7 in all. The tabs must split them into 5 and 2, and
// an account filter must narrow the 5 further.
TEST_F(MailListTest, NeedsYouCountsPerFilterAndOthersLeavesWaitingMailOut)
{
    one = addAccount(u"One"_s, u"one@example.org"_s);
    two = addAccount(u"Two"_s, u"two@example.org"_s);
    addMail(one, u"INBOX"_s, 1, 3, u"Waits"_s, true);
    addMail(one, u"INBOX"_s, 10, 2, u"Plain"_s, false);
    addMail(two, u"INBOX"_s, 1, 2, u"Also waits"_s, true);
    show();
    MailTabButton *needsYou = list()->tabButton(MailListTab::needsYou);
    EXPECT_EQ(needsYou->countText(), u"5"_s);
    // Two mails belong under "Others" and seven under "All", yet neither tab shows a number; only
    // "Needs you" does.
    EXPECT_EQ(list()->tabButton(MailListTab::others)->countText(), QString());
    EXPECT_EQ(list()->tabButton(MailListTab::all)->countText(), QString());
    EXPECT_EQ(list()->tab(), MailListTab::all);
    EXPECT_EQ(shownSubjects().size(), 7);

    click(list()->tabButton(MailListTab::others));
    // The picked tab is written to the settings at once, as the raw text that MailListTab::fromRaw
    // accepts.
    EXPECT_EQ(QSettings(u"Zelk"_s, u"Zelk"_s).value(u"mailTab"_s).toString(), u"others"_s);
    EXPECT_EQ(shownSubjects(), QStringList() << u"Plain 11"_s << u"Plain 10"_s);

    click(needsYou);
    // The click alone fills the list with the 5 waiting mails; no reload is waited for in between.
    EXPECT_EQ(list()->tab(), MailListTab::needsYou);
    EXPECT_EQ(shownSubjects().size(), 5);
    EXPECT_TRUE(list()->assistCard()->isVisible());

    // Only the filtered account's waiting mail, and its count.
    QList<QAction *> inboxes;
    for (QAction *item : list()->boxMenu()->actions())
        if (item->text().startsWith(u"Mail inbox"_s))
            inboxes << item;
    ASSERT_EQ(inboxes.size(), 2);
    inboxes[1]->trigger();
    again();
    // Of the 5 waiting mails 2 belong to "two". The tab stays on "Needs you" through the change of
    // box, so the number and the rows narrow together.
    EXPECT_EQ(needsYou->countText(), u"2"_s);
    EXPECT_EQ(shownSubjects(), QStringList() << u"Also waits 2"_s << u"Also waits 1"_s);

    // Nothing waits: no number, and the needs-you text.
    for (const MailSummary &summary : mail->waiting())
        mail->change(change(MailChange::Kind::flagged, false, summary), summary);
    // Clearing the flag is what takes a mail off the waiting list. The loop clears it for both
    // accounts, and the wait lets the count reach 0 before the list is refreshed.
    ASSERT_TRUE(waitFor([&] { return MailListTab::shownCount(*mail) == 0; }));
    list()->refresh();
    EXPECT_EQ(needsYou->countText(), QString());
    EXPECT_TRUE(list()->emptyLabel()->isVisible());
    EXPECT_EQ(list()->emptyLabel()->text(), u"No one is waiting on you. Flag an email to keep it here."_s);

    // Switching tabs closes the open mail.
    click(list()->tabButton(MailListTab::all));
    // A mail must be open before the next tab click, or the empty selection at the end would prove
    // nothing.
    clickRow(0);
    ASSERT_TRUE(mail->selectedID());
    click(list()->tabButton(MailListTab::others));
    EXPECT_EQ(mail->selectedID(), std::nullopt);
}

// 120 mails make pages of 50, 50 and 20, so the list must grow from 50 to 100 to 120 rows as it is
// scrolled to its end.
TEST_F(MailListTest, PagesOfFiftyUntilTheEndButNeverOnNeedsYou)
{
    one = addAccount(u"One"_s, u"one@example.org"_s);
    addMail(one, u"INBOX"_s, 1, 120, u"Mail"_s, true);
    show();
    EXPECT_EQ(shownSubjects().size(), 50);
    EXPECT_TRUE(hasPagingRow());
    QListView *rows = list()->listView();
    for (const int expected : {100, 120}) {
        // Reaching the bottom is what asks for the next page. The page arrives later, so the wait
        // below refreshes the list on each try until the rows are there.
        rows->scrollToBottom();
        ASSERT_TRUE(waitFor([&] {
            list()->refresh();
            return shownSubjects().size() == expected;
        })) << shownSubjects().size();
    }
    // Showing all 120 rows does not yet mean the model knows that nothing follows, so the end is
    // waited for separately before the paging row is checked.
    ASSERT_TRUE(waitFor([&] {
        list()->refresh();
        return !mail->hasMore();
    }));
    EXPECT_FALSE(hasPagingRow());
    EXPECT_EQ(shownSubjects().first(), u"Mail 120"_s);
    EXPECT_EQ(shownSubjects().last(), u"Mail 1"_s);

    // "Needs you" shows the whole waiting list, which the model bounds, and no paging row.
    click(list()->tabButton(MailListTab::needsYou));
    // Setting the box again starts paging over, so hasMore() is true below. That shows the missing
    // paging row comes from the tab's own rule and not from a lack of further pages.
    mail->setBox(MailModel::Box{});
    again();
    EXPECT_TRUE(mail->hasMore());
    EXPECT_FALSE(list()->canLoadMore());
    EXPECT_FALSE(hasPagingRow());
    // All 120 seeded mails are waiting, and the length is compared with the model's own constant.
    // Raising that limit above 120 would need more mail seeded here.
    EXPECT_EQ(shownSubjects().size(), MailModel::waitingLimit);
}

// Counts the widgets of the whole screen with 5 rows and again with at least 200; the two counts
// must be equal.
TEST_F(MailListTest, ManyMailsMakeNoWidgetPerRow)
{
    one = addAccount(u"One"_s, u"one@example.org"_s);
    addMail(one, u"INBOX"_s, 1, 5, u"Few"_s, true);
    show();
    ASSERT_EQ(shownSubjects().size(), 5);
    // Both counts are taken with the same tab and no mail open, since any other part of the screen
    // appearing in between would change the number.
    const qsizetype few = view->findChildren<QWidget *>().size();

    // Numbering goes on at 6 so the new mails do not collide with the first five; 405 are stored
    // in the end.
    addMail(one, u"INBOX"_s, 6, 400, u"Many"_s, true);
    QListView *rows = list()->listView();
    for (const int expected : {50, 100, 150, 200}) {
        // The reload picks up the mails seeded behind the model's back and the scroll asks for a
        // further page. The check is for at least the expected number, as a round may load more
        // than one page.
        again();
        rows->scrollToBottom();
        ASSERT_TRUE(waitFor([&] {
            list()->refresh();
            return shownSubjects().size() >= expected;
        })) << shownSubjects().size();
    }
    // Lets pending events run, so the count is not taken in the middle of an update.
    QCoreApplication::processEvents();
    // The rows are painted by the list's delegate: the screen holds as many widgets as with five.
    EXPECT_EQ(view->findChildren<QWidget *>().size(), few);
    EXPECT_FALSE(rows->indexWidget(rows->model()->index(0, 0)));
}

// A search takes precedence over the open box: in the drafts box it still finds received mail.
TEST_F(MailListTest, SearchShowsResultsAndNothingFoundAlsoInTheDraftsBox)
{
    twoAccounts();
    seed->save(MailDraft::make(one.id, u"a@b.c"_s, {}, {}, u"Draft"_s, {}, {}, {}, false));
    show();
    mail->setBox(MailModel::Box{MailModel::Box::drafts, {}, {}});
    again();
    EXPECT_EQ(list()->title(), u"Drafts"_s);
    ASSERT_EQ(list()->rows()->rowCount(), 1);
    EXPECT_EQ(list()->rows()->item(0).kind, MailListItem::Kind::draft);

    QTest::keyClicks(list()->searchField()->lineEdit(), u"Two 3"_s);
    again();
    EXPECT_EQ(list()->title(), u"Search"_s);
    EXPECT_EQ(shownSubjects(), QStringList{u"Two 3"_s});
    // The keys are added to the text already in the field, so the search is now "Two 3zzz", which
    // matches nothing.
    QTest::keyClicks(list()->searchField()->lineEdit(), u"zzz"_s);
    again();
    EXPECT_TRUE(list()->emptyLabel()->isVisible());
    EXPECT_EQ(list()->emptyLabel()->text(), u"Nothing found"_s);

    // An empty folder that is no inbox.
    list()->searchField()->setText(QString());
    // Picks the Archive of "one", where nothing was seeded. With the search emptied the text must
    // be the one for an empty folder, not "Nothing found".
    action(list()->boxMenu(), u"Archive"_s)->trigger();
    again();
    EXPECT_EQ(list()->emptyLabel()->text(), u"No emails here"_s);
}

// The assistant's states are set on the model by hand, so no suggestion is ever requested; each
// refresh must draw the card from those values alone.
TEST_F(MailListTest, AssistCardOffersStepsAndHidesItsProblemWhileAReplyIsWritten)
{
    one = addAccount(u"One"_s, u"one@example.org"_s);
    addMail(one, u"INBOX"_s, 1, 2, u"Waits"_s, true);
    show();
    click(list()->tabButton(MailListTab::needsYou));
    EXPECT_TRUE(list()->suggestButton()->isVisible());
    EXPECT_EQ(list()->suggestButton()->accessibleName(), u"Suggest next steps"_s);
    mail->setSuggesting(true);
    list()->refresh();
    EXPECT_TRUE(list()->suggestingLine()->isVisible());
    EXPECT_FALSE(list()->suggestButton()->isVisible());
    mail->setSuggesting(false);
    mail->setAssistProblem(u"Claude Code isn't installed on this computer."_s);
    list()->refresh();
    EXPECT_TRUE(list()->assistProblemLabel()->isVisible());
    // Plain text keeps a message with angle brackets or tags from being shown as markup.
    EXPECT_EQ(list()->assistProblemLabel()->textFormat(), Qt::PlainText);
    mail->setWritingFor(mail->waiting()[0].id);
    list()->refresh();
    EXPECT_FALSE(list()->assistProblemLabel()->isVisible());
    // Every waiting mail with a step: nothing to suggest.
    mail->setWritingFor(std::nullopt);
    // The problem and the writing state are cleared first, so only the steps can be the cause when
    // the card disappears.
    mail->setAssistProblem(std::nullopt);
    QHash<qint64, QString> steps;
    for (const MailSummary &summary : mail->waiting())
        steps.insert(summary.id, u"Reply"_s);
    mail->setSteps(steps);
    list()->refresh();
    EXPECT_FALSE(list()->assistCard()->isVisible());
}

TEST_F(MailListTest, TheFirstAccountsProblemShowsAndTheFilterShowsOnlyItsOwn)
{
    // Two accounts whose servers cannot be reached.
    const MailServer closed{u"127.0.0.1"_s, 1, MailSecurity::tls};
    // Port 1 on this computer stands in for both servers of each account, so the connections fail
    // without using the network.
    one = addAccount(u"One"_s, u"one@example.org"_s, closed, closed);
    two = addAccount(u"Two"_s, u"two@example.org"_s, closed, closed);
    show();
    click(list()->syncButton());
    // Waits for both accounts to fail. Checked earlier, the only problem present could be that of
    // the second account.
    ASSERT_TRUE(waitFor([&] { return mail->problems().size() == 2 && !mail->isSyncing(); }));
    list()->refresh();
    ASSERT_TRUE(list()->problemBar()->isVisible());
    // The order of accounts() decides which problem is shown, not which account failed first.
    EXPECT_EQ(list()->problemLabel()->text(), mail->problems().value(mail->accounts()[0].id));
    EXPECT_EQ(list()->problemLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(list()->problemLabel()->wordWrap());
    mail->setAccountFilter(mail->accounts()[1].id);
    list()->refresh();
    EXPECT_EQ(list()->shownProblem(), mail->problems().value(mail->accounts()[1].id));
}

// Runs the model against a real server and counts logins in its log, which shows repeated syncs
// that the list's rows alone would not reveal.
TEST_F(MailListTest, ThePickedFolderIsSyncedOnceAndTheRefreshButtonWaitsForIt)
{
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.isRunning()) << dovecot.startError().toStdString();
    // Mail in a folder the watcher does not sync.
    ASSERT_TRUE(dovecot.save("From: Ann <ann@example.org>\r\nSubject: Kept\r\nMessage-ID: <k1@example.org>\r\n\r\nHi\r\n",
                             u"Archive"_s));
    MailModel::Options options;
    options.connector = MailStream::connector(dovecot.authority());
    // The model must be made with this connector before adopt(), which otherwise makes one with
    // default options.
    make(options);
    adopt();
    // The first server is the running Dovecot and the second is port 1 of this computer; connect()
    // is still expected to report no error.
    const MailAccount account = MailAccount::make(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), u"Test"_s,
                                                  dovecot.user(), std::nullopt, std::nullopt,
                                                  dovecot.server(MailSecurity::tls), MailServer{u"127.0.0.1"_s, 1, MailSecurity::tls},
                                                  false);
    bool done = false;
    mail->connect(account, dovecot.password(), [&](const std::optional<QString> &error) {
        EXPECT_EQ(error, std::nullopt);
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done && !mail->accounts().isEmpty(); }, 60000));
    show();
    // Counts the login lines in the server's log. An unreadable log gives -1, which keeps the wait
    // below going instead of passing for a count.
    const auto logins = [&] {
        QFile log(dovecot.folder() + u"/dovecot.log"_s);
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("Login: user=")) : -1;
    };
    // The account's test, the watcher's sync, then its wait for new mail: one login each.
    ASSERT_TRUE(waitFor([&] { return logins() >= 3; }, 60000));
    ASSERT_TRUE(waitFor([&] { return !mail->isSyncing(); }));
    // Taken only once three logins are logged and the sync is over; a late login of the first sync
    // would otherwise be counted for the picked folder.
    const int before = logins();
    int syncs = 0;
    // The signal comes on both start and end. Adding the bool counts 1 for a start and 0 for an
    // end, so syncs holds the number of syncs started.
    QObject::connect(mail, &MailModel::isSyncingChanged, view.get(), [&] { syncs += mail->isSyncing(); });
    action(list()->boxMenu(), u"Archive"_s)->trigger();
    EXPECT_TRUE(mail->isSyncing());
    list()->refresh();
    EXPECT_FALSE(list()->syncButton()->isEnabled());
    EXPECT_EQ(list()->syncButton()->drawnOpacity(), 0.4);
    ASSERT_TRUE(waitFor([&] { return !mail->isSyncing(); }, 60000));
    // The end of the sync does not mean the rows are loaded, so the list is refreshed until the
    // kept mail shows.
    ASSERT_TRUE(waitFor([&] {
        list()->refresh();
        return shownSubjects() == QStringList{u"Kept"_s};
    }));
    EXPECT_EQ(syncs, 1);
    // With 3 logins before the pick there must be 4 now: one sync over one connection.
    EXPECT_EQ(logins(), before + 1);
    EXPECT_TRUE(list()->syncButton()->isEnabled());
    EXPECT_EQ(list()->syncButton()->drawnOpacity(), 1.0);
}


// Goes through the question twice, first cancelled and then confirmed, and checks that only the
// second removes the account.
TEST_F(MailListTest, RemovingAnAccountAsksFirstAndCancellingLeavesItAlone)
{
    twoAccounts();
    show();
    QAction *remove = action(list()->boxMenu(), u"Remove this account…"_s);
    ASSERT_TRUE(remove);
    remove->trigger();
    ASSERT_TRUE(app->modal());
    EXPECT_EQ(app->modal()->title, u"Remove this account from Zelk?"_s);
    EXPECT_EQ(app->modal()->message, u"Its mail and password leave this computer. Nothing changes at your provider."_s);
    // While the question is open the list remembers which account it is about: "one", as the
    // lookup takes the first such item in the menu.
    ASSERT_TRUE(list()->removing());
    EXPECT_EQ(list()->removing()->id, one.id);
    // Cancelled: nothing changes.
    app->setModal(std::nullopt);
    EXPECT_EQ(list()->removing(), std::nullopt);
    again();
    EXPECT_EQ(mail->accounts().size(), 2);

    action(list()->boxMenu(), u"Remove this account…"_s)->trigger();
    ASSERT_TRUE(app->modal());
    const auto *confirm = std::get_if<ModalRequest::Confirm>(&app->modal()->kind);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->confirm, u"Remove"_s);
    EXPECT_TRUE(confirm->destructive);
    {
        // The card's Remove is the red one, not the green of a safe choice.
        QWidget frame;
        QWidget content(&frame);
        // The host gets a frame of its own here, and present() gives it the question that is open
        // in the application model.
        ModalHost host(&content, &frame);
        app->present(&host);
        auto *button = qobject_cast<PrimaryButton *>(host.confirmButton());
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isDestructive());
        EXPECT_EQ(button->text(), u"Remove"_s);
        // The button was never laid out in a shown window, so it gets its natural size before it
        // is painted.
        button->resize(button->sizeHint());
        const QImage drawn = button->grab().toImage();
        const QColor fill = drawn.pixelColor(6, drawn.height() / 2);
        // The margin tells a clear red from a neutral or green fill: red 180 with green 60 passes,
        // since 180 is more than 120.
        EXPECT_GT(fill.red(), fill.green() + 60) << fill.name().toStdString();
    }
    // The action is copied because confirm points into the open modal, which the next line clears.
    // Clearing it also empties removing(), so the action has to work without that.
    const auto act = confirm->action;
    app->setModal(std::nullopt);
    act();
    EXPECT_EQ(list()->removing(), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return mail->accounts().size() == 1; }));
    EXPECT_EQ(mail->accounts()[0].id, two.id);
    again();
    EXPECT_EQ(shownSubjects().size(), 3);
}

// Covers two things: a new mail starts from the only account, and a folder name containing "&" is
// shown as the server gave it.
TEST_F(MailListTest, NewEmailOpensTheComposerAndServerNamesStayText)
{
    one = addAccount(u"One"_s, u"one@example.org"_s);
    seed->saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox), imapFolder("Q&A", "Q&A", MailFolderRole::other)},
                      one.id);
    show();
    click(list()->newButton());
    ASSERT_TRUE(mail->composing());
    EXPECT_EQ(mail->composing()->accountID, one.id);
    ASSERT_TRUE(waitFor([&] { return view->composer() && view->composer()->isVisible(); }));
    view->composer()->reject();
    ASSERT_TRUE(waitFor([&] { return !mail->composing(); }));

    // Qt menus read a single "&" as the mark of a shortcut letter and hide it, so the item's text
    // carries it doubled. The titles checked below have it once.
    QAction *folder = action(list()->boxMenu(), u"Q&&A"_s);
    ASSERT_TRUE(folder);
    folder->trigger();
    again();
    EXPECT_EQ(list()->title(), u"Q&A"_s);
    EXPECT_EQ(list()->boxButton()->title(), u"Q&A"_s);
    EXPECT_FALSE(list()->isInbox());
}

} // namespace
} // namespace zelk::test

namespace zelk::test {

// The screen as wide as the detail area of a 1280-point window: the list and its header, a
// mail open in the reader with its actions, then the reply pane under it, cut no text in any
// language.
TEST_P(MailScreenInLanguage, NoTextIsCut)
{
    twoAccounts();
    show();
    view->resize(1030, 738);
    // Layout and deferred deletions must be finished before texts are measured, here and after
    // each later step.
    settle();
    EXPECT_EQ(cutTexts(view.get()), QStringList()) << "list";
    clickRow(0);
    MailReader *reader = view->reader();
    // The action is looked up by its translated name, so the lookup works in each language. The
    // reader fills after the click, hence the wait.
    ASSERT_TRUE(waitFor([&] { return reader->shownID().has_value() && reader->action(Catalog::tr("Reply")); }));
    settle();
    EXPECT_EQ(cutTexts(view.get()), QStringList()) << "reader";
    click(reader->action(Catalog::tr("Reply")));
    ASSERT_TRUE(waitFor([&] { return reader->replyPane() && reader->replyPane()->isVisible(); }));
    settle();
    EXPECT_EQ(cutTexts(view.get()), QStringList()) << "reply";
}

// Makes one test per entry of languages, with languageName supplying the suffix that tells them
// apart in the results.
INSTANTIATE_TEST_SUITE_P(Languages, MailScreenInLanguage, ::testing::ValuesIn(languages), languageName);

} // namespace zelk::test
