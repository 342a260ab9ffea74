// The mail list's rows: the domain and date texts, the row layout as a table of cases (where
// the dot, avatar, flag, date, chip and account line lie, and which rows grow), the list model
// that keeps rows by id (a reload that changed nothing sends no signal, a new page only
// inserts, the scroll holds), and over a two-account store: steps only while waiting, account
// lines only with two accounts and no filter, "Remove" only where the mail can go to the Trash.
#include "MailListFixture.h"


#include "design/Chip.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>

namespace zelk::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Checks the mail list from the inside out. First come the pure functions of MailRows, which turn
// an address, a date, a MailListItem or a MailDraft into texts and rectangles without a widget.
// Then MailListModel is fed lists through setItems and watched through its signals. The
// MailRowsStore tests come last and work on the real list: accounts and mails go into the store,
// adopt() and show() bring up the view, and after a later change refresh() or again() must run
// before the rows are read. The two case structs feed the parameterized tests, one test per table
// row.
struct DomainCase
{
    // Becomes the end of the test's name, so it has to be unique in the table and hold just
    // letters, digits and underscores, as GoogleTest demands.
    const char *name;
    const char *address;
    const char *domain;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failure would print the struct as raw bytes.
void PrintTo(const DomainCase &row, std::ostream *out) { *out << row.name; }

class MailRowsDomain : public testing::TestWithParam<DomainCase>
{
};

TEST_P(MailRowsDomain, IsTheLastNonEmptyPieceBetweenAtSigns)
{
    EXPECT_EQ(MailRows::domain(QString::fromUtf8(GetParam().address)), QString::fromUtf8(GetParam().domain));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MailRowsDomain,
    testing::Values(DomainCase{"OneAt", "ann@example.com", "example.com"}, DomainCase{"TrailingAt", "x@", "x"},
                    DomainCase{"NoAt", "plain", "plain"}, DomainCase{"TwoAts", "a@b@c.org", "c.org"},
                    DomainCase{"OnlyAts", "@@", ""}, DomainCase{"Empty", "", ""},
                    DomainCase{"DoubleAt", "ann@@example.com", "example.com"}),
    [](const testing::TestParamInfo<DomainCase> &info) { return std::string(info.param.name); });

// The present moment and the locale are both passed in, so the result depends neither on the
// machine's clock nor on its language.
TEST(MailRows, DateIsTheTimeTodayAndTheMonthAndDayOtherwiseNeverTheYear)
{
    const QLocale english(u"en_US"_s);
    const QDateTime now(QDate(2026, 3, 5), QTime(18, 40));
    // The expected text has a narrow no-break space before AM, and an ordinary space would not
    // match. The escape takes exactly four hex digits, so the A that follows is still a letter.
    EXPECT_EQ(MailRows::dateText(QDateTime(QDate(2026, 3, 5), QTime(9, 15)), now, english), u"9:15\u202FAM"_s);
    // The calendar day decides: the same time one day earlier already shows as a date.
    EXPECT_EQ(MailRows::dateText(QDateTime(QDate(2026, 3, 4), QTime(9, 15)), now, english), u"Mar 4"_s);
    // A mail from 2024 seen in 2026 still shows no year, so texts from different years can look
    // alike.
    EXPECT_EQ(MailRows::dateText(QDateTime(QDate(2024, 12, 31), QTime(23, 0)), now, english), u"Dec 31"_s);
    const QLocale portuguese(u"pt_BR"_s);
    // The locale also chooses the clock: 21:05 stays in 24-hour form here.
    EXPECT_EQ(MailRows::dateText(QDateTime(QDate(2026, 3, 5), QTime(21, 5)), now, portuguese), u"21:05"_s);
    // A date that is not set gives an empty text, not some default day.
    EXPECT_EQ(MailRows::dateText(QDateTime(), now, english), QString());
}

// --- The row layout as a table ---

struct LayoutCase
{
    // The defaults describe a read, unflagged mail with a name, a short snippet, no step and no
    // account line, so a table row states just what differs. The table fills the fields by
    // position, so reordering them would silently change the cases.
    const char *name;
    bool read = true;
    bool flagged = false;
    const char *fromName = "Ann Lee";
    const char *snippet = "Short.";
    // Null means no step at all, which is not the same as an empty step text.
    const char *step = nullptr;
    bool account = false;
};

void PrintTo(const LayoutCase &row, std::ostream *out) { *out << row.name; }

// Builds the item by hand, without a store or model. The sender's address is fixed, so the domain
// is example.com in each case, with or without a name.
MailListItem itemOf(const LayoutCase &row)
{
    MailListItem item;
    item.mail.id = 7;
    item.mail.subject = u"Invoice for March"_s;
    item.mail.from = {QString::fromUtf8(row.fromName), u"ann@example.com"_s};
    item.mail.snippet = QString::fromUtf8(row.snippet);
    item.mail.isRead = row.read;
    item.mail.isFlagged = row.flagged;
    item.date = u"Mar 4"_s;
    // The step is an optional, so it is set only when the case has one; converting a null pointer
    // would leave a step that is present but empty.
    if (row.step)
        item.step = QString::fromUtf8(row.step);
    item.showsAccount = row.account;
    // The account's address is on example.org and the sender's on example.com, so a layout that
    // mixed up the two lines would fail.
    if (row.account)
        item.account = MailAccount::make(u"A"_s, u"Me"_s, u"me@example.org"_s, std::nullopt, u"gmail"_s, {}, {}, false);
    return item;
}

class MailRowsLayout : public testing::TestWithParam<LayoutCase>
{
};

TEST_P(MailRowsLayout, PartsLieInTheirPlaces)
{
    const LayoutCase &row = GetParam();
    const MailListItem item = itemOf(row);
    const int width = 380;
    const MailRows::MessageLayout layout = MailRows::messageLayout(item, width);

    // The dot, the avatar and the text column, 10 apart, 8 inside the row's 8-point inset.
    EXPECT_EQ(layout.dot, QRectF(16, 27, 6, 6));
    // The dot starts at 16 and is 6 wide, so 10 further on the avatar starts at 32; 32 more for
    // the avatar and another 10 put the text column at 74.
    EXPECT_EQ(layout.avatar, QRectF(32, 12, 32, 32));
    EXPECT_EQ(layout.sender.left(), 74);
    EXPECT_EQ(layout.date.right(), width - 16);
    // The background stops rowGap short of the row's height: the space between two rows belongs to
    // the upper row, and the view needs no spacing of its own.
    EXPECT_EQ(layout.background, QRectF(8, 0, width - 16, layout.height - MailRows::rowGap));
    // The flag stands between the flexible space and the date.
    if (row.flagged) {
        // QRectF's right() is left plus width, unlike QRect's, which is one less, so these sums
        // hold exactly.
        EXPECT_EQ(layout.flag.right() + 6, layout.date.left());
        // The neighbour on the left is the domain, or the sender when there is no domain. It is
        // only a lower bound, since the space between them takes up what the texts leave over.
        EXPECT_GE(layout.flag.left(), (layout.domain.isEmpty() ? layout.sender : layout.domain).right() + 4);
    } else {
        EXPECT_TRUE(layout.flag.isEmpty());
    }
    // No name: the address is the sender and there is no domain.
    if (QByteArray(row.fromName).isEmpty()) {
        EXPECT_EQ(layout.senderShown, u"ann@example.com"_s);
        EXPECT_TRUE(layout.domain.isEmpty());
    } else {
        EXPECT_EQ(layout.domainShown, u"example.com"_s);
        EXPECT_EQ(layout.domain.left(), layout.sender.right() + 6);
    }
    // Lines of text stand 3 apart; the chip and the account line below add their own space on top
    // of that 3.
    EXPECT_EQ(layout.subject.top(), layout.sender.bottom() + 3);
    // Only an upper bound, because where a text wraps depends on the font of the machine.
    EXPECT_LE(layout.snippetLines.size(), 2);
    if (row.step) {
        EXPECT_EQ(layout.chip.top(), layout.snippet.bottom() + 3 + 4);
        EXPECT_EQ(layout.chip.height(), Chip::chipHeight);
    } else {
        EXPECT_TRUE(layout.chip.isEmpty());
    }
    if (row.account) {
        // The account line hangs below whatever comes last: the chip in "Everything", the snippet
        // in "WithAccount".
        const qreal above = (row.step ? layout.chip : layout.snippet).bottom();
        EXPECT_EQ(layout.accountMark.size(), QSizeF(12, 12));
        EXPECT_GE(layout.accountMark.top(), above + 3 + 2);
        EXPECT_EQ(layout.account.left(), layout.accountMark.right() + 4);
        EXPECT_EQ(layout.accountShown, u"me@example.org"_s);
    } else {
        EXPECT_TRUE(layout.account.isEmpty());
    }
    // Read or unread, the row keeps its height.
    MailListItem other = item;
    // Flipped on a copy with all else equal. If the height depended on it, opening a mail would
    // shift the rows below.
    other.mail.isRead = !other.mail.isRead;
    EXPECT_EQ(MailRows::messageLayout(other, width).height, layout.height);
}

// Must stay too long for two lines at a width of 380: a later test expects exactly two lines with
// the second one cut.
const char longSnippet[] = "The invoice for March is attached. Please check the hours on the second page, the "
                           "ones for the workshop were counted twice, and send it back before Friday so that "
                           "accounting can close the month.";

// To reach a later field the earlier ones have to be spelled out again, which is why "WithAccount"
// repeats the default name and snippet and passes a null step.
INSTANTIATE_TEST_SUITE_P(
    Table, MailRowsLayout,
    testing::Values(LayoutCase{"Read"}, LayoutCase{"Unread", false}, LayoutCase{"Flagged", true, true},
                    LayoutCase{"NoName", true, false, ""}, LayoutCase{"LongSnippet", true, false, "Ann Lee", longSnippet},
                    LayoutCase{"WithStep", false, true, "Ann Lee", "Short.", "Pay the invoice"},
                    LayoutCase{"WithAccount", true, false, "Ann Lee", "Short.", nullptr, true},
                    LayoutCase{"Everything", false, true, "Ann Lee", longSnippet, "Reply by Friday", true}),
    [](const testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

// Starts from a case with the long snippet, then overwrites the name and subject on the item, so
// three texts are too long at once and each has to be cut on its own.
TEST(MailRows, LinesThatDoNotFitAreCutAndTheSnippetStopsAtTwoLines)
{
    LayoutCase row{"Long"};
    row.snippet = longSnippet;
    MailListItem item = itemOf(row);
    item.mail.from.name = u"Annabel Leonora Featherstonehaugh-Cholmondeley of the Accounting Department"_s;
    item.mail.subject = u"A subject far too long to stand on one line of a 380-point column in the list"_s;
    const MailRows::MessageLayout layout = MailRows::messageLayout(item, 380);
    EXPECT_TRUE(layout.senderShown.endsWith(u'…'));
    EXPECT_TRUE(layout.subjectShown.endsWith(u'…'));
    // Though the mail is not flagged, 6 + 4 = 10 points stay free between sender and date, so a
    // long name never runs up against the date.
    EXPECT_LE(layout.sender.right(), layout.date.left() - 6 - 4);
    // Stops the test here if the count is wrong, because the next line reads the second entry.
    ASSERT_EQ(layout.snippetLines.size(), 2);
    EXPECT_TRUE(layout.snippetLines[1].endsWith(u'…'));
    // A short snippet has one line, and a shorter row.
    item.mail.snippet = u"Thanks!"_s;
    EXPECT_EQ(MailRows::messageLayout(item, 380).snippetLines, QStringList{u"Thanks!"_s});
    // The height follows the number of snippet lines, so rows in one list differ in height and no
    // single row height may be assumed.
    EXPECT_LT(MailRows::messageLayout(item, 380).height, layout.height);
    // No subject reads "No subject"; markup is text.
    item.mail.subject.clear();
    EXPECT_EQ(MailRows::messageLayout(item, 380).subjectShown, u"No subject"_s);
    item.mail.subject = u"<b>Bold</b> &amp; more"_s;
    EXPECT_EQ(MailRows::messageLayout(item, 380).subjectShown, u"<b>Bold</b> &amp; more"_s);
}

// Drafts have a layout of their own. It is tried first with nothing but an id, so that both
// placeholder texts show, then with the fields filled in.
TEST(MailRows, DraftRowShowsNoRecipientNoSubjectAndWhoWroteIt)
{
    MailDraft draft;
    draft.id = u"D1"_s;
    const MailRows::DraftLayout empty = MailRows::draftLayout(draft, 380);
    EXPECT_EQ(empty.toShown, u"No recipient"_s);
    EXPECT_EQ(empty.subjectShown, u"No subject"_s);
    EXPECT_TRUE(empty.byAI.isEmpty());
    // The gap is 4 here, against 3 between sender and subject in a message row.
    EXPECT_EQ(empty.subject.top(), empty.to.bottom() + 4);
    draft.to = u"bea@example.org"_s;
    draft.subject = u"Thursday"_s;
    draft.byAI = true;
    const MailRows::DraftLayout written = MailRows::draftLayout(draft, 380);
    EXPECT_EQ(written.toShown, u"bea@example.org"_s);
    // The right edge is 380 - 8 - 12 = 360: the row's inset of 8, then 12 inside it, where a
    // message row keeps 8.
    EXPECT_EQ(written.byAI.right(), 380 - 8 - 12);
    EXPECT_LE(written.to.right(), written.byAI.left());
}

// --- The list model ---

QList<MailListItem> mails(int first, int count)
{
    // The ids run from first to first + count - 1, and the rest follows from the id. So mails(1,
    // 50) and mails(51, 50) share no row, while mails(1, 100) begins with rows equal to those of
    // mails(1, 50).
    QList<MailListItem> items;
    for (int i = first; i < first + count; ++i) {
        MailListItem item;
        item.mail.id = i;
        item.mail.subject = u"Mail %1"_s.arg(i);
        item.date = u"Mar 4"_s;
        items << item;
    }
    return items;
}

// Feeds whole lists to setItems and counts the signals that come out. A reset would make a view
// forget its scroll position and current row, so the model has to express each difference as
// inserts, removals, moves and changes.
TEST(MailRows, ModelKeepsRowsByIdWithoutAReset)
{
    MailListModel model;
    // Set up before the first setItems, so the check at the end also covers the first fill.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QList<MailListItem> page = mails(1, 50);
    model.setItems(page);
    EXPECT_EQ(model.rowCount(), 50);
    // Forgets the signals of the first fill, so that the counts below start at zero.
    inserted.clear();

    // The same rows again: nothing at all.
    model.setItems(page);
    // Sizes cannot be negative, so a sum of zero proves that each of the four is zero.
    EXPECT_EQ(changed.size() + inserted.size() + removed.size() + moved.size(), 0);

    // One row read: one row changed.
    page[10].mail.isRead = true;
    model.setItems(page);
    ASSERT_EQ(changed.size(), 1);
    // The first argument of dataChanged is the top left index; row 10 holds the mail with id 11.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 10);

    // The next page appended; a new mail on top; one gone; one moved to the top.
    QList<MailListItem> more = page + mails(51, 50);
    model.setItems(more);
    // One signal per new row, not one for the whole range; grouping the inserts would change this
    // count.
    EXPECT_EQ(inserted.size(), 50);
    // With 500 on top, index 20 holds id 20, which goes, and index 30 then holds id 31, which
    // moves up. The list ends as 31, 500, 1 to 19, 21 to 30, 32 to 100: a hundred rows again.
    more.prepend(mails(500, 1)[0]);
    more.removeAt(20);
    more.move(30, 0);
    model.setItems(more);
    EXPECT_EQ(removed.size(), 1);
    // Thirty rows slide down when id 31 moves to the top, yet only the row that really moved is
    // announced.
    EXPECT_EQ(moved.size(), 1);
    ASSERT_EQ(model.rowCount(), more.size());
    // The signal counts alone could be right with the rows in the wrong order, so the content is
    // compared row by row.
    for (int i = 0; i < more.size(); ++i)
        ASSERT_EQ(model.item(i), more[i]) << i;
    EXPECT_EQ(resets.size(), 0);
}

TEST(MailRows, PagingRowAsksForMoreOnceItIsInView)
{
    MailListModel model;
    int asked = 0;
    model.loadMore = [&] { ++asked; };
    QList<MailListItem> items = mails(1, 50);
    MailListItem paging;
    // The paging row is an item like the others, put last by whoever builds the list, not added by
    // the model.
    paging.kind = MailListItem::Kind::paging;
    items << paging;
    model.setItems(items);
    // Declared after the model, so it is destroyed first; its delegate holds a pointer to that
    // model.
    QListView view;
    // A view does not take ownership of its delegate, so the delegate gets the view as its parent.
    view.setItemDelegate(new MailRowDelegate(&model, &view));
    // Makes the scroll bar count pixels instead of rows, so the comparison at the end notices even
    // a small shift.
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setModel(&model);
    view.resize(380, 600);
    view.show();
    // The first painting has to be over before the count is read, or zero would prove nothing.
    // Fifty rows are far taller than 600, so the paging row is still out of view.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0);
    view.scrollToBottom();
    ASSERT_TRUE(waitFor([&] { return asked > 0; }, 5000));
    // The page arrives: the scroll stays where it was.
    const int at = view.verticalScrollBar()->value();
    // Rows 1 to 50 come back equal, and the fifty new ones go in where the paging row stood. The
    // bar's range grows but its value must not follow.
    QList<MailListItem> next = mails(1, 100);
    next << paging;
    model.setItems(next);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->value(), at);
}

// --- Rows over a two-account store ---

class MailRowsStore : public MailListFixture
{
};

// Gives a step to a waiting mail and to one that is not waiting, and expects the list to show just
// the first.
TEST_F(MailRowsStore, StepsShowOnlyWhileTheMailWaits)
{
    const MailAccount one = addAccount(u"One"_s, u"one@example.org"_s);
    addMail(one, u"INBOX"_s, 1, 1, u"Flagged"_s, true);
    addMail(one, u"INBOX"_s, 2, 1, u"Plain"_s, false);
    adopt();
    show();
    // Only the flagged mail waits; the check also guards the access to the first entry that
    // follows.
    ASSERT_EQ(mail->waiting().size(), 1);
    const qint64 waitingID = mail->waiting()[0].id;
    qint64 plainID = 0;
    for (const MailSummary &summary : mail->messages())
        if (summary.subject == u"Plain 2"_s)
            plainID = summary.id;
    // Both ids are known to the model, so a missing step on the plain mail can only come from the
    // list's choice of what to show.
    mail->setSteps({{waitingID, u"Pay it"_s}, {plainID, u"Old step"_s}});
    list()->refresh();
    for (const MailListItem &item : list()->rows()->items()) {
        if (item.mail.id == waitingID)
            EXPECT_EQ(item.step, u"Pay it"_s);
        else
            EXPECT_EQ(item.step, std::nullopt) << item.mail.subject.toStdString();
    }
    // Unflagged, it leaves the waiting list and its step no longer shows.
    MailSummary flagged = mail->waiting()[0];
    // The function is named with its namespace because the variable being declared already hides
    // the name: without it the variable would be called in its own initializer.
    MailChange change = test::change(MailChange::Kind::flagged, false, flagged);
    mail->change(change, flagged);
    ASSERT_TRUE(waitFor([&] { return mail->waiting().isEmpty(); }));
    list()->refresh();
    for (const MailListItem &item : list()->rows()->items())
        EXPECT_EQ(item.step, std::nullopt);
    // The step is held back, not deleted: the model still has it after the mail stops waiting.
    EXPECT_TRUE(mail->steps().contains(waitingID));
}

TEST_F(MailRowsStore, AccountLinesOnlyWithTwoAccountsAndNoFilter)
{
    const MailAccount one = addAccount(u"One"_s, u"one@example.org"_s);
    addMail(one, u"INBOX"_s, 1, 2, u"One"_s);
    adopt();
    show();
    ASSERT_EQ(list()->rows()->rowCount(), 2);
    for (const MailListItem &item : list()->rows()->items())
        EXPECT_FALSE(item.showsAccount);

    // Stored while the list is already on screen, so it takes again() for the new account and its
    // mails to appear.
    const MailAccount two = addAccount(u"Two"_s, u"two@example.org"_s);
    addMail(two, u"INBOX"_s, 1, 2, u"Two"_s);
    again();
    ASSERT_EQ(list()->rows()->rowCount(), 4);
    for (const MailListItem &item : list()->rows()->items()) {
        EXPECT_TRUE(item.showsAccount);
        // The account is an optional, and the next line reads through it.
        ASSERT_TRUE(item.account);
        EXPECT_EQ(item.account->address, item.mail.subject.startsWith(u"One") ? one.address : two.address);
    }
    // Two accounts still exist, but with the filter the rows all come from one, so the line would
    // say nothing new.
    mail->setAccountFilter(two.id);
    again();
    ASSERT_EQ(list()->rows()->rowCount(), 2);
    for (const MailListItem &item : list()->rows()->items())
        EXPECT_FALSE(item.showsAccount);
}

TEST_F(MailRowsStore, ClickingARowOpensItAndClickingItAgainOpensItAgain)
{
    const MailAccount one = addAccount(u"One"_s, u"one@example.org"_s);
    addMail(one, u"INBOX"_s, 1, 3);
    adopt();
    show();
    std::vector<std::pair<QString, qint64>> jobs;
    std::mutex lock;
    // Records each store job by name and number. The polling below takes the same lock, so the
    // gate may be called from a thread other than the test's.
    mail->storeGate = [&](const QString &job, qint64 number) {
        std::lock_guard<std::mutex> guard(lock);
        jobs.emplace_back(job, number);
    };
    const qint64 second = list()->rows()->item(1).mail.id;
    clickRow(1);
    EXPECT_EQ(mail->selectedID(), second);
    ASSERT_TRUE(waitFor([&] { return mail->detail() && mail->detail()->summary.id == second; }));
    // The selection is stored in the items themselves, so the rows show it only after they are
    // rebuilt.
    list()->refresh();
    EXPECT_TRUE(list()->rows()->item(1).selected);
    EXPECT_FALSE(list()->rows()->item(0).selected);
    clickRow(1);
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> guard(lock);
        // The second click leaves the selected id as it was, so the only proof of reopening is a
        // second "open" job for the same mail.
        return std::count(jobs.begin(), jobs.end(), std::pair<QString, qint64>(u"open"_s, second)) == 2;
    }));
    // The gate refers to local variables of this test, and the model outlives them, so it has to
    // be taken off before they go.
    mail->storeGate = {};
}

TEST_F(MailRowsStore, ADraftRowOpensTheComposerOnItsDraft)
{
    const MailAccount one = addAccount(u"One"_s, u"one@example.org"_s);
    MailDraft draft = MailDraft::make(one.id, QString(), {}, {}, QString(), u"Body"_s, {}, {}, true);
    seed->save(draft);
    adopt();
    show();
    mail->setBox(MailModel::Box{MailModel::Box::drafts, {}, {}});
    again();
    ASSERT_EQ(list()->rows()->rowCount(), 1);
    EXPECT_EQ(list()->rows()->item(0).kind, MailListItem::Kind::draft);
    clickRow(0);
    ASSERT_TRUE(mail->composing());
    // The draft's id is checked twice, in the model and then in the composer widget, which appears
    // a little later.
    EXPECT_EQ(mail->composing()->id, draft.id);
    ASSERT_TRUE(waitFor([&] { return view->composer() != nullptr; }));
    EXPECT_EQ(view->composer()->draft().id, draft.id);
    view->composer()->reject();
    ASSERT_TRUE(waitFor([&] { return !mail->composing(); }));
}


// The menu opened on a row (a real context-menu event on the list), or null.
QMenu *openMenu(MailList *list, int row)
{
    // The event is sent to the viewport, where the list gets its mouse events and which
    // visualRect's coordinates refer to. sendEvent returns after the handling, so the menu has to
    // be open by then. A closed menu may still be a child of the list, hence the test for
    // visibility; close one menu before opening the next, or the older could be found.
    QListView *rows = list->listView();
    const QRect at = rows->visualRect(rows->model()->index(row, 0));
    QContextMenuEvent event(QContextMenuEvent::Mouse, at.center(), rows->viewport()->mapToGlobal(at.center()));
    QCoreApplication::sendEvent(rows->viewport(), &event);
    for (QMenu *menu : list->findChildren<QMenu *>())
        if (menu->isVisible())
            return menu;
    return nullptr;
}

TEST_F(MailRowsStore, RemoveIsOfferedOnlyWhereTheMailCanGoToTheTrash)
{
    const MailAccount one = addAccount(u"One"_s, u"one@example.org"_s);
    addMail(one, u"INBOX"_s, 1, 1, u"Kept"_s);
    addMail(one, u"Trash"_s, 2, 1, u"Binned"_s);
    // An account whose server has no Trash.
    const MailAccount bare = MailAccount::make(u"B"_s, u"Bare"_s, u"bare@example.org"_s, std::nullopt, std::nullopt, {}, {}, false);
    // Saved by hand with an inbox as its only folder, so there is nowhere to move this account's
    // mail to.
    seed->save(bare);
    seed->saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox)}, bare.id);
    addMail(bare, u"INBOX"_s, 1, 1, u"Bare"_s);
    adopt();
    show();
    const QStringList withRemove{u"Turn into a note"_s, u"Turn into a task"_s, u"Remove"_s};
    const QStringList withoutRemove{u"Turn into a note"_s, u"Turn into a task"_s};
    for (int row = 0; row < list()->rows()->rowCount(); ++row) {
        const MailSummary &summary = list()->rows()->item(row).mail;
        QMenu *menu = openMenu(list(), row);
        ASSERT_TRUE(menu) << row;
        // The expected entries are picked by subject, so the order of the two accounts' rows does
        // not matter.
        EXPECT_EQ(texts(menu), summary.subject.startsWith(u"Kept") ? withRemove : withoutRemove) << summary.subject.toStdString();
        menu->close();
    }
    // The first account's Trash (the other has none).
    action(list()->boxMenu(), u"Trash"_s)->trigger();
    again();
    // Makes sure the box has really changed before the menu is opened; a mail that already lies in
    // the Trash cannot be moved there again.
    ASSERT_EQ(shownSubjects(), QStringList{u"Binned 2"_s});
    QMenu *menu = openMenu(list(), 0);
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(menu), withoutRemove);
    menu->close();
}

TEST_F(MailRowsStore, MenuItemsActOnTheirMailWithoutChangingTheSelection)
{
    const MailAccount one = addAccount(u"Ann Lee"_s, u"ann@example.org"_s);
    addMail(one, u"INBOX"_s, 1, 2, u"Invoice"_s);
    adopt();
    show();
    clickRow(0);
    const std::optional<qint64> selected = mail->selectedID();
    ASSERT_TRUE(selected);
    // A copy, because the rows may be rebuilt while the menu actions run.
    const MailSummary second = list()->rows()->item(1).mail;

    QMenu *menu = openMenu(list(), 1);
    ASSERT_TRUE(menu);
    action(menu, u"Turn into a note"_s)->trigger();
    // The note is named after the mail's subject and lands in the vault's Inbox; if it does not
    // come, the message lists what is there instead.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(vault.file(u"Inbox/"_s + second.subject + u".md"_s)); }))
        << QDir(vault.file(u"Inbox"_s)).entryList().join(u", "_s).toStdString();
    EXPECT_EQ(mail->selectedID(), selected);

    menu = openMenu(list(), 1);
    ASSERT_TRUE(menu);
    action(menu, u"Turn into a task"_s)->trigger();
    ASSERT_TRUE(waitFor([&] { return app->toast() && app->toast()->message == u"Task added"_s; }));

    menu = openMenu(list(), 1);
    ASSERT_TRUE(menu);
    action(menu, u"Remove"_s)->trigger();
    // Remove only asks first: the question is there as soon as the action returns, and the test
    // leaves it unanswered.
    ASSERT_TRUE(app->modal());
    EXPECT_EQ(app->modal()->title, u"Remove this email?"_s);
    EXPECT_EQ(mail->selectedID(), selected);
}

} // namespace
} // namespace zelk::test
