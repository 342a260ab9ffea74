// The waiting-mail card over a real Dovecot on loopback: the mail model syncs the account, the
// card shows four rows and "Show 1 more" from five on, senders semibold while unread, "No
// subject", markup in a subject as typed and the assistant's step as a chip; a row click opens
// the mail, which the server then holds as \Seen; without an account, "Add email".
#include "MailFixture.h"
#include "app/TaskTestSupport.h"
#include "design/Appearance.h"

#include "design/Chip.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "model/AppModel.h"
#include "views/today/TodayMail.h"
#include "views/today/TodayView.h"

namespace zelk::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Two hours after the messages' dates.
const QDateTime mailNow = QDateTime(QDate(2026, 12, 25), QTime(12, 0), QTimeZone::utc()).toLocalTime();

// Lines end in CRLF and a blank one closes the headers, as mail requires. The counter and the UUID
// keep Message-IDs apart within a run and between runs. The date is 10:00 UTC less minutesEarlier,
// so 20 gives 09:40, an older mail.
QByteArray mailFrom(const QString &subject, const QString &from, int minutesEarlier = 0)
{
    static int counter = 0;
    const QDateTime date = QDateTime(QDate(2026, 12, 25), QTime(10, 0), QTimeZone::utc()).addSecs(-60 * minutesEarlier);
    return "From: " + from.toUtf8() + "\r\nTo: test@example.com\r\nSubject: " + subject.toUtf8() + "\r\nMessage-ID: <w"
           + QByteArray::number(++counter) + "." + QUuid::createUuid().toString(QUuid::Id128).toLatin1()
           + "@example.org>\r\nDate: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n\r\nHello there.\r\n";
}

// Finishes pool jobs, then the events they posted. It does not wait for replies from the server;
// the tests use waitFor for those.
void settleEvents()
{
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A test begins with connectTo(), or with make() and hand() to go without an account; until then
// mail is null and the application model has no vault.
class TodayMail : public MailModelTest
{
protected:
    void SetUp() override
    {
        MailModelTest::SetUp();
        QSettings settings(u"Zelk"_s, u"Zelk"_s);
        // Appearance and the default locale outlast a single test, so they are set for each one;
        // the value is written before refresh() so that it is there to be read.
        settings.setValue(u"appearance"_s, u"light"_s);
        settings.sync();
        Appearance::shared().refresh();
        QLocale::setDefault(QLocale(u"en_US"_s));
    }
    void TearDown() override
    {
        settleEvents();
        // Destroys the application model while the server still runs, since dovecot goes only with
        // the fixture, and before the base class clears up.
        app.reset();
        MailModelTest::TearDown();
    }

    // The model over Dovecot with the account connected, handed to the application model.
    void connectTo()
    {
        dovecot = std::make_unique<DovecotServer>();
        ASSERT_TRUE(dovecot->isRunning()) << dovecot->startError().toStdString();
        MailModel::Options options;
        options.connector = MailStream::connector(dovecot->authority());
        options.imapLimits.reply = 30;
        make(options);
        // The first server is the running Dovecot, over TLS; the second names port 1 on loopback,
        // where this fixture starts nothing.
        const MailAccount account = MailAccount::make(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), u"Test"_s,
                                                      dovecot->user(), std::nullopt, std::nullopt,
                                                      dovecot->server(MailSecurity::tls), MailServer{u"127.0.0.1"_s, 1, MailSecurity::tls},
                                                      false);
        bool done = false;
        model->connect(account, dovecot->password(), [&](const std::optional<QString> &error) {
            EXPECT_EQ(error, std::nullopt);
            done = true;
        });
        // Waits for both the callback and the account's entry in the list, without relying on
        // which comes first.
        ASSERT_TRUE(waitFor([&] { return done && !model->accounts().isEmpty(); }, 60000));
        hand();
    }
    void hand()
    {
        copyFolder(fixturePath(u"today/empty"_s), vault.path());
        openForTasks(*app, vault.path(), mailNow);
        // Taken before release() empties the base class's pointer. From here on tests use mail,
        // not model, and only until TearDown resets app.
        mail = model.get();
        app->setMail(model.release());
    }
    // Delivers the messages flagged (so that they wait on the user) and syncs until `count` wait.
    // A message whose subject holds `seen` is delivered read.
    void deliver(const QList<QByteArray> &messages, qsizetype count, const QString &seen = {})
    {
        for (const QByteArray &message : messages)
            ASSERT_TRUE(dovecot->save(message));
        // Flags the whole inbox, mails from an earlier call included, which changes nothing for
        // those already flagged.
        dovecot->doveadm(u"flags add"_s, {u"\\Flagged"_s, u"mailbox"_s, u"INBOX"_s, u"all"_s});
        if (!seen.isEmpty())
            dovecot->doveadm(u"flags add"_s, {u"\\Seen"_s, u"mailbox"_s, u"INBOX"_s, u"subject"_s, seen});
        // The watcher may have taken the mail in before its flags were set: sync until they show.
        const auto arrived = [&] {
            // The total must match exactly, earlier deliveries included: one new mail on top of
            // four needs a count of 5.
            if (mail->waiting().size() != count)
                return false;
            for (const MailSummary &summary : mail->waiting())
                if (!seen.isEmpty() && summary.subject.contains(seen) && !summary.isRead)
                    return false;
            return true;
        };
        // Each attempt syncs once and gives the result up to 3 seconds to show, so 20 attempts end
        // after about a minute.
        for (int attempt = 0; attempt < 20 && !arrived(); ++attempt) {
            mail->refresh();
            waitFor(arrived, 3000);
        }
        ASSERT_TRUE(arrived()) << mail->waiting().size();
        settleEvents();
    }

    TempFolder vault;
    std::unique_ptr<AppModel> app = std::make_unique<AppModel>();
    std::unique_ptr<DovecotServer> dovecot;
    MailModel *mail = nullptr;
};

TEST_F(TodayMail, FourWaitingShowFourRowsAndFiveShowOneMore)
{
    connectTo();
    QList<QByteArray> four;
    for (int i = 1; i <= 4; ++i)
        four << mailFrom(u"Question %1"_s.arg(i), u"Ana Lima <ana@example.org>"_s, i);
    deliver(four, 4);
    // Built once the first four are in, so the fifth has to reach a card that already exists.
    TodayView view(app.get());
    TodayMailCard *card = view.mailCard();
    EXPECT_EQ(card->header()->countText(), u"4"_s);
    EXPECT_EQ(card->rows().size(), 4);
    EXPECT_FALSE(card->moreButton());
    EXPECT_EQ(view.summary(), u"4 waiting on you"_s);

    deliver({mailFrom(u"Question 5"_s, u"Ana Lima <ana@example.org>"_s, 5)}, 5);
    ASSERT_TRUE(waitFor([&] { return card->header()->countText() == u"5"_s; }));
    // The card stays at four rows, and 5 - 4 = 1 gives the button its number.
    EXPECT_EQ(card->rows().size(), 4);
    ASSERT_TRUE(card->moreButton());
    EXPECT_EQ(card->moreButton()->label(), u"Show 1 more"_s);
    // The button toggles. The rows are asked for again after each click and waited for, as they
    // may change later than the click returns.
    QTest::mouseClick(card->moreButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return card->rows().size() == 5; }));
    EXPECT_EQ(card->moreButton()->label(), u"Show less"_s);
    QTest::mouseClick(card->moreButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return card->rows().size() == 4; }));
    EXPECT_EQ(card->moreButton()->label(), u"Show 1 more"_s);
}

TEST_F(TodayMail, RowsShowSenderSubjectStepAndAgeAndAClickOpensTheMailAsSeen)
{
    connectTo();
    // Dates of 10:00, 09:50 and 09:40 give the rows their order, newest first; the last is
    // delivered read because its subject holds "img".
    deliver({mailFrom(u"Launch date"_s, u"Ana Lima <ana@example.org>"_s, 0), mailFrom(QString(), u"bo@example.org"_s, 10),
             mailFrom(u"<img src=x>"_s, u"Cy <cy@example.org>"_s, 20)},
            3, u"img"_s);
    ASSERT_TRUE(mail->waiting().last().isRead);
    ASSERT_FALSE(mail->waiting().first().isRead);
    // Steps are keyed by mail id, so only the first row gets a chip.
    const qint64 launch = mail->waiting().first().id;
    mail->setSteps({{launch, u"Reply with a date"_s}});

    TodayView view(app.get());
    const QList<TodayMailRow *> rows = view.mailCard()->rows();
    ASSERT_EQ(rows.size(), 3);
    // The sender keeps its 140 points; the subject starts after it.
    view.resize(1100, 800);
    // Widths and positions mean something only after the window is shown and laid out.
    view.show();
    settleEvents();
    EXPECT_EQ(rows[0]->senderLabel()->width(), 140);
    // QRect::right() is x + width - 1: a sender at x = 0 and 140 wide has right() = 139, so the
    // subject starts at 139 + 1 + 10 = 150.
    EXPECT_EQ(rows[0]->subjectLabel()->x(), rows[0]->senderLabel()->geometry().right() + 1 + 10);
    EXPECT_EQ(rows[0]->senderLabel()->text(), u"Ana Lima"_s);
    EXPECT_EQ(rows[0]->senderLabel()->font().weight(), QFont::DemiBold);
    EXPECT_EQ(rows[0]->subjectLabel()->text(), u"Launch date"_s);
    ASSERT_TRUE(rows[0]->stepChip());
    EXPECT_EQ(rows[0]->stepChip()->text(), u"Reply with a date"_s);
    EXPECT_EQ(rows[0]->stepChip()->dot(), std::optional<ZColor>(Theme::amber));
    ASSERT_TRUE(rows[0]->flagMark());
    EXPECT_EQ(rows[0]->flagMark()->toolTip(), u"Flagged"_s);
    // Dated 10:00 UTC and looked at from 12:00.
    EXPECT_EQ(rows[0]->ageLabel()->text(), u"2h"_s);
    EXPECT_FALSE(rows[0]->hasLogo());
    // A sender without a name shows the address; an empty subject reads "No subject".
    EXPECT_EQ(rows[1]->senderLabel()->text(), u"bo@example.org"_s);
    EXPECT_EQ(rows[1]->subjectLabel()->text(), u"No subject"_s);
    EXPECT_FALSE(rows[1]->stepChip());
    // Markup from a mail is text; a read sender is regular.
    EXPECT_EQ(rows[2]->subjectLabel()->text(), u"<img src=x>"_s);
    EXPECT_EQ(rows[2]->subjectLabel()->shownText(), u"<img src=x>"_s);
    EXPECT_EQ(rows[2]->senderLabel()->font().weight(), QFont::Normal);

    // Showing the row has not marked the mail as read, so the flag found later must come from the
    // click.
    EXPECT_FALSE(serverFields(*dovecot, u"hdr.subject"_s, u"INBOX"_s).value(u"Launch date"_s).contains(u"\\Seen"_s));
    QTest::mouseClick(rows[0], Qt::LeftButton);
    EXPECT_EQ(app->route(), Route(Route::mail));
    EXPECT_EQ(mail->selectedID(), std::optional<qint64>(launch));
    // Route and selection change within the click, but the flag has to travel to the server, so it
    // is polled for up to 60 seconds; a failure prints what the inbox holds.
    EXPECT_TRUE(waitFor([&] {
        return serverFields(*dovecot, u"hdr.subject"_s, u"INBOX"_s).value(u"Launch date"_s).contains(u"\\Seen"_s);
    }, 60000)) << dovecot->doveadm(u"-f tab fetch"_s, {u"hdr.subject flags"_s, u"mailbox"_s, u"INBOX"_s, u"all"_s}).toStdString();
}

TEST_F(TodayMail, WithoutAnAccountTheCardAsksForEmail)
{
    make();
    hand();
    TodayView view(app.get());
    TodayMailCard *card = view.mailCard();
    ASSERT_TRUE(card->addText());
    EXPECT_EQ(card->addText()->text(), u"Add your email to see who is waiting on you"_s);
    // With no account the count is left blank rather than 0.
    EXPECT_TRUE(card->header()->countText().isEmpty());
    ASSERT_TRUE(card->addButton());
    QTest::mouseClick(card->addButton(), Qt::LeftButton);
    EXPECT_EQ(app->route(), Route(Route::mail));
    EXPECT_TRUE(mail->isAddingAccount());
}

} // namespace
} // namespace zelk::test
