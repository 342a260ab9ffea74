// The mail screen: only the welcome without an account, whose button opens the account sheet
// with the account record's name and the ports 993 and 465; connecting an account through that
// sheet against the real Dovecot shows the list beside the reader; each show reloads; the main
// window runs the supervisor while it lives; "?" for a sender with nothing to show, the
// folders' titles and the stored tab.
#include "MailListFixture.h"

#include "design/Controls.h"
#include "design/PageElements.h"
#include "mail/DovecotServer.h"
#include "mail/MailStream.h"
#include "model/Greeting.h"
#include "views/mail/MailAccountSheet.h"
#include "views/mail/MailReader.h"
#include "views/shell/MainView.h"
#include "views/shell/RootView.h"
#include "views/shell/Sidebar.h"

#include <QPainter>
#include <pwd.h>
#include <unistd.h>

namespace zelk::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Drives the whole mail screen, from the welcome to the open mail, with real clicks and keys.
// Tests that need a server start a DovecotServer and call makeOver before the view exists, so that
// the model is built with a connector to it; the others put accounts and mails straight into the
// store. Sync and store work finish later, so results are polled with waitFor, while the
// supervisor's pause is skipped by advancing the test clock. The last tests need no screen: the
// avatar, the folder titles and the tab read from the settings.
class MailScreen : public MailListFixture
{
protected:
    // Clears first, because the sheet fills in some fields itself and typed digits would be added
    // to a port already there. Key events make the field behave as under a user's hands, which
    // setting the text would not.
    static void type(ZelkField *field, const QString &text)
    {
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), text);
    }
    // The model, reaching `dovecot`, which holds one mail "Hello".
    void makeOver(const DovecotServer &dovecot)
    {
        // A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_TRUE(dovecot.isRunning()) << dovecot.startError().toStdString();
        // Delivered before an account connects, so the first sync already finds it. The empty line
        // separates the headers from the body.
        ASSERT_TRUE(dovecot.save("From: Ann Lee <ann@example.org>\r\nSubject: Hello\r\nMessage-ID: <h1@example.org>\r\n\r\nHi\r\n"));
        MailModel::Options options;
        options.connector = MailStream::connector(dovecot.authority());
        make(options);
    }
};

TEST_F(MailScreen, WithoutAnAccountOnlyTheWelcomeShowsAndItsButtonOpensTheSheet)
{
    show();
    EXPECT_TRUE(view->showsWelcome());
    EXPECT_FALSE(view->working()->isVisible());
    EXPECT_EQ(view->welcome()->titleLabel()->text(), u"Your email, inside Zelk"_s);
    EXPECT_EQ(view->welcome()->lineLabel()->text(),
              u"Zelk talks straight to your provider from this computer. Your mail never passes through a server of ours."_s);

    click(view->welcome()->connectButton());
    EXPECT_TRUE(mail->isAddingAccount());
    ASSERT_TRUE(waitFor([&] { return view->accountSheet() && view->accountSheet()->isVisible(); }));
    MailAccountSheet *sheet = view->accountSheet();
    sheet->chooseCustom();
    const passwd *account = ::getpwuid(::getuid());
    // getpwuid returns null when the user has no record, and the next line reads from it.
    ASSERT_NE(account, nullptr);
    // The expected name goes through the same Greeting::fullName, so this proves where the sheet
    // takes the name from, not how the record is parsed.
    EXPECT_EQ(sheet->nameField()->text(), Greeting::fullName(QByteArray(account->pw_gecos)));
    EXPECT_EQ(sheet->imapPortField()->text(), u"993"_s);
    EXPECT_EQ(sheet->smtpPortField()->text(), u"465"_s);
    // Closing the sheet ends the adding.
    sheet->reject();
    ASSERT_TRUE(waitFor([&] { return !mail->isAddingAccount(); }));
    EXPECT_TRUE(view->showsWelcome());
}

TEST_F(MailScreen, ConnectingTheFirstAccountShowsTheListBesideTheReader)
{
    DovecotServer dovecot;
    // Must come before show(), since the model takes its connector when it is made.
    ASSERT_NO_FATAL_FAILURE(makeOver(dovecot));
    show();
    ASSERT_TRUE(view->showsWelcome());
    click(view->welcome()->connectButton());
    ASSERT_TRUE(waitFor([&] { return view->accountSheet() && view->accountSheet()->isVisible(); }));
    MailAccountSheet *sheet = view->accountSheet();
    click(qobject_cast<QAbstractButton *>(sheet->tiles().last()));
    type(sheet->addressField(), dovecot.user());
    type(sheet->passwordField(), dovecot.password());
    type(sheet->imapHostField(), u"127.0.0.1"_s);
    // The test server listens on a port of its own, so the one the sheet suggests has to be
    // replaced.
    type(sheet->imapPortField(), QString::number(dovecot.server(MailSecurity::tls).port));
    type(sheet->smtpHostField(), u"127.0.0.1"_s);
    click(sheet->connectButton());
    // A real login over TLS can take a while, hence the minute; if it fails, the sheet's own
    // problem text is printed.
    ASSERT_TRUE(waitFor([&] { return !mail->accounts().isEmpty(); }, 60000)) << sheet->problemLabel()->text().toStdString();
    ASSERT_TRUE(waitFor([&] { return !view->showsWelcome(); }));
    EXPECT_TRUE(view->list()->isVisible());
    EXPECT_TRUE(view->readerPane()->isVisible());
    // The list's pane has a fixed width and the reader gets the rest.
    EXPECT_EQ(view->listPane()->width(), MailView::listWidth);
    EXPECT_GT(view->readerPane()->width(), 0);
    ASSERT_TRUE(waitFor([&] {
        // Refreshed on each try, because the mail arrives in the background at a moment the test
        // cannot know.
        view->list()->refresh();
        return shownSubjects() == QStringList{u"Hello"_s};
    }, 60000));
    // The reader is the right pane's content, images blocked from the start; a click on a row
    // opens that mail in it.
    EXPECT_EQ(view->reader()->parentWidget(), view->readerPane());
    EXPECT_FALSE(view->showsImages());
    // A filled list opens nothing by itself: the reader stays empty until a row is clicked.
    EXPECT_FALSE(view->reader()->shownID());
    clickRow(0);
    ASSERT_TRUE(waitFor([&] { return view->reader()->shownID().has_value(); }, 60000));
    EXPECT_EQ(view->reader()->subjectLabel()->text(), u"Hello"_s);
    EXPECT_TRUE(view->reader()->isVisible());
}

TEST_F(MailScreen, EachShowReloadsAndTheMainWindowRunsTheSupervisorWhileItLives)
{
    const MailAccount one = addAccount(u"One"_s, u"one@example.org"_s);
    addMail(one, u"INBOX"_s, 1, 1, u"First"_s);
    show();
    EXPECT_FALSE(view->showsWelcome());
    EXPECT_EQ(shownSubjects(), QStringList{u"First 1"_s});
    addMail(one, u"INBOX"_s, 2, 1, u"Second"_s);
    view->hide();
    // Read while the view is hidden, so that only the show that follows can raise it. The turn
    // goes up at once, while the rows arrive later and are waited for.
    const int turn = mail->reloadTurn();
    view->show();
    EXPECT_GT(mail->reloadTurn(), turn);
    ASSERT_TRUE(waitFor([&] {
        view->list()->refresh();
        return shownSubjects().size() == 2;
    }));

    MailView::registerRoute();
    // The mail view has been on screen by now and the supervisor still does not run: the main
    // window starts it, not the screen.
    EXPECT_FALSE(mail->isRunning());
    {
        // The inner block ends the window's life, and the supervisor must stop with it.
        MainView window(app.get());
        EXPECT_TRUE(mail->isRunning());
    }
    EXPECT_FALSE(mail->isRunning());
}

TEST_F(MailScreen, AfterAnAppearanceChangeTheWindowStillFlushesQueuedChanges)
{
    DovecotServer dovecot;
    ASSERT_NO_FATAL_FAILURE(makeOver(dovecot));
    adopt();
    // Holds three states: "pending" until the answer comes, then an empty text for success or the
    // error's text.
    std::optional<QString> problem = u"pending"_s;
    mail->connect(MailAccount::make(u"A1"_s, u"Ann"_s, dovecot.user(), std::nullopt, std::nullopt,
                                    dovecot.server(MailSecurity::tls), MailServer{u"127.0.0.1"_s, 1, MailSecurity::tls}, false),
                  dovecot.password(), [&](const std::optional<QString> &error) { problem = error.value_or(QString()); });
    ASSERT_TRUE(waitFor([&] { return problem != u"pending"_s; }, 60000));
    ASSERT_EQ(problem, QString());
    MailQuery query;
    query.limit = 10;
    // Waits for the sync to bring the mail into the store, because the change queued later is made
    // from its stored summary.
    ASSERT_TRUE(waitFor([&] { return seed->messages(query).size() == 1; }, 60000));
    const MailSummary hello = seed->messages(query).first();

    MailView::registerRoute();
    RootView window(app.get());
    window.resize(1280, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(mail->isRunning());
    // The setting is written out first, then Appearance reads it again, which switches the open
    // window to dark.
    QSettings settings(u"Zelk"_s, u"Zelk"_s);
    settings.setValue(u"appearance"_s, u"dark"_s);
    settings.sync();
    Appearance::shared().refresh();
    ASSERT_TRUE(Appearance::isDark());
    settle();
    // Asked again because a main window stops the supervisor when it goes, as the test above
    // shows; a change of appearance must not end it.
    EXPECT_TRUE(mail->isRunning());

    // Queued behind the model's back, so only the supervisor's round sends it.
    seed->queue(MailChange::of(hello, MailChange::Kind::read, true));
    // The supervisor has to be waiting on the test clock before the clock moves. Advanced too
    // early, the clock would wake nobody, and the round would never come.
    ASSERT_TRUE(waitFor([&] { return clock.waiting() >= 1; }));
    clock.advance(MailModel::supervisorPeriod);
    EXPECT_TRUE(waitFor([&] {
        // The flag is read from the server itself, so a change marked only in the local store
        // would not pass.
        return dovecot.doveadm(u"fetch"_s, {u"flags"_s, u"mailbox"_s, u"INBOX"_s, u"all"_s}).contains(u"\\Seen"_s);
    }, 60000));
    EXPECT_TRUE(seed->pendingChanges(u"A1"_s).isEmpty());
}

// Two unread mails in one inbox and one in the other make 3; the four in the Archive are left out.
TEST_F(MailScreen, TheSidebarsMailRowCountsUnreadInboxMailAndFollowsIt)
{
    const MailAccount one = addAccount(u"One"_s, u"one@example.org"_s);
    const MailAccount two = addAccount(u"Two"_s, u"two@example.org"_s);
    addMail(one, u"INBOX"_s, 1, 2, u"First"_s);
    addMail(two, u"INBOX"_s, 1, 1, u"Second"_s);
    addMail(one, u"Archive"_s, 10, 4, u"Old"_s);
    adopt();
    again();
    Sidebar sidebar(app.get());
    const auto badge = [&] {
        // Looks the row up anew on each call. "no row" keeps a missing row apart from an empty
        // badge, which is the right answer when nothing is unread.
        for (SidebarRow *row : sidebar.rows())
            if (row->facts().route == Route(Route::mail))
                return row->badgeText();
        return u"no row"_s;
    };
    EXPECT_EQ(badge(), u"3"_s);

    MailQuery inbox;
    inbox.accountID = one.id;
    inbox.folder = u"INBOX"_s;
    const QList<MailSummary> mine = seed->messages(inbox);
    ASSERT_EQ(mine.size(), 2);
    for (const MailSummary &summary : mine)
        mail->change(MailChange::of(summary, MailChange::Kind::read, true), summary);
    // Both mails of the first account are read now, so 3 - 2 = 1 remains.
    EXPECT_TRUE(waitFor([&] { return badge() == u"1"_s; }));
    MailQuery others;
    others.accountID = two.id;
    const QList<MailSummary> theirs = seed->messages(others);
    ASSERT_EQ(theirs.size(), 1);
    mail->change(MailChange::of(theirs.first(), MailChange::Kind::read, true), theirs.first());
    // At zero the badge is empty and does not show "0".
    EXPECT_TRUE(waitFor([&] { return badge().isEmpty(); }));
}

TEST_F(MailScreen, AnEmptySenderShowsAQuestionMark)
{
    EXPECT_EQ(MailAvatar::letter({}), u"?"_s);
    EXPECT_EQ(MailAvatar::letter({u" "_s, QString()}), u"?"_s);
    EXPECT_EQ(MailAvatar::letter({QString(), u"zoe@example.com"_s}), u"Z"_s);
    EXPECT_EQ(MailAvatar::letter({u"ann lee"_s, u"zoe@example.com"_s}), u"A"_s);
    // Drawn: a white mark on the address's colour.
    QImage picture(32, 32, QImage::Format_ARGB32);
    // Starts from transparent pixels, so the colour found below must have been painted.
    picture.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&picture);
        MailAvatar::paint(painter, QRectF(0, 0, 32, 32), {});
    }
    // The point lies 14 above the centre, inside the circle of radius 16 but clear of the mark, so
    // it shows the plain background.
    EXPECT_EQ(picture.pixelColor(16, 2), MailAvatar::color({}));
    int white = 0;
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            white += picture.pixelColor(x, y).lightness() > 200;
    // Counts bright pixels in the middle 16 by 16 square. The bound is low, so the shape of the
    // font's question mark does not matter.
    EXPECT_GT(white, 5);
}

struct TitleCase
{
    const char *name;
    MailFolderRole::Value role;
    const char *serverName;
    const char *title;
};

void PrintTo(const TitleCase &row, std::ostream *out) { *out << row.name; }

class MailScreenFolderTitle : public testing::TestWithParam<TitleCase>
{
};

// The role decides, so a folder the server calls "Entwürfe" reads "Server drafts"; only the role
// "other" shows the server's own name.
TEST_P(MailScreenFolderTitle, FollowsTheRoleOrTheServersName)
{
    MailFolder folder{u"A"_s, u"x"_s, QString::fromUtf8(GetParam().serverName), GetParam().role, 0};
    EXPECT_EQ(mailFolderTitle(folder), QString::fromUtf8(GetParam().title));
}

// In the six rows with a role of their own the server's name differs from the title, so falling
// back to it would be noticed.
INSTANTIATE_TEST_SUITE_P(
    Table, MailScreenFolderTitle,
    testing::Values(TitleCase{"Inbox", MailFolderRole::inbox, "INBOX", "Mail inbox"},
                    TitleCase{"Sent", MailFolderRole::sent, "Sent Items", "Sent"},
                    TitleCase{"Drafts", MailFolderRole::drafts, "Entwürfe", "Server drafts"},
                    TitleCase{"Archive", MailFolderRole::archive, "All Mail", "Archive"},
                    TitleCase{"Trash", MailFolderRole::trash, "Deleted", "Trash"},
                    TitleCase{"Spam", MailFolderRole::spam, "Junk", "Spam"},
                    TitleCase{"Other", MailFolderRole::other, "Work/2026 Q1", "Work/2026 Q1"}),
    [](const testing::TestParamInfo<TitleCase> &info) { return std::string(info.param.name); });

// The comparison is exact: "NeedsYou" differs from "needsYou" by one capital and so falls back to
// all, like a missing value.
TEST_F(MailScreen, StoredTabIsReadByItsExactRawValueElseAll)
{
    addAccount(u"One"_s, u"one@example.org"_s);
    for (const auto &[stored, tab] : std::initializer_list<std::pair<QString, MailListTab::Tab>>{
             {u"NeedsYou"_s, MailListTab::all}, {u"needsYou"_s, MailListTab::needsYou},
             {u"others"_s, MailListTab::others}, {u"all "_s, MailListTab::all}, {QString(), MailListTab::all}}) {
        QSettings settings(u"Zelk"_s, u"Zelk"_s);
        // An empty text stands for no stored value, so the key is removed; otherwise the value of
        // the round before would still be there.
        if (stored.isEmpty())
            settings.remove(u"mailTab"_s);
        else
            settings.setValue(u"mailTab"_s, stored);
        settings.sync();
        if (!mail)
            adopt();
        // A new list in each round, because the tab has to be read from the settings just written;
        // the model is adopted once and kept.
        MailList list(app.get());
        EXPECT_EQ(list.tab(), tab) << stored.toStdString();
        EXPECT_TRUE(list.tabButton(tab)->isChecked()) << stored.toStdString();
    }
}

} // namespace
} // namespace zelk::test
