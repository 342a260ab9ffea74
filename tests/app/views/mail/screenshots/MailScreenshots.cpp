// Draws the mail screen in the main window at 1280 by 800, light and dark: the welcome without
// an account; with two accounts (a Gmail one and one entered by hand), "Needs you" with its
// count, "Suggest next steps" and rows with unread dots, flags, next-step chips and account
// lines; "All" with mail of both accounts; the box menu open over the list; and the problem
// line of an account whose server cannot be reached. The servers of the first pictures answer
// nothing (no problem to show); the last picture's refuse every connection.
// Usage: mail_screenshots [output folder].
#include "ScreenshotSupport.h"

#include "ai/AIAccess.h"
#include "design/PageElements.h"
#include "mail/MailError.h"
#include "mailstore/MailStore.h"
#include "model/AppModel.h"
#include "model/MailModel.h"
#include "views/mail/MailHtmlView.h"
#include "views/mail/MailList.h"
#include "views/mail/MailReader.h"
#include "views/mail/MailView.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QTranslator>
#include <QUuid>
#include <condition_variable>
#include <mutex>

using namespace zelk;
using namespace zelk::screenshots;
using namespace Qt::Literals::StringLiterals;

namespace {

// A server that takes the connection and never says a word, until it is closed.
class SilentConnection final : public MailConnection
{
public:
    // The bytes are dropped, so the caller sees a send that worked and then waits for an answer.
    void send(const QByteArray &) override {}
    // Blocks until the timeout or close(), whichever is first. A timeout gives nullopt, a close
    // throws, and data never comes back.
    std::optional<QByteArray> receive(double timeoutSeconds) override
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // A wait is cut to an hour at most: 1e6 seconds becomes 3600. The predicate guards against
        // spurious wake-ups and makes a call on a closed connection return without waiting.
        m_closed.wait_for(guard, std::chrono::duration<double>(std::min(timeoutSeconds, 3600.0)), [&] { return m_isClosed; });
        // Tested after the wait, still under the lock, so a close that arrives together with the
        // timeout counts as a close.
        if (m_isClosed)
            throw MailError::closed();
        return std::nullopt;
    }
    void startTLS() override {}
    // Can be called from another thread to wake a blocked receive. The flag is never set back, so
    // later receives throw at once, and a second close changes nothing.
    void close() noexcept override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_isClosed = true;
        m_closed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_closed;
    bool m_isClosed = false;
};

MailModel *modelOn(const QString &directory, bool refusing)
{
    MailModel::Options options;
    options.directory = directory;
    // A password is found for every account, so a sync gets as far as the connector.
    options.password = [](const QString &) -> std::optional<QString> { return u"app password"_s; };
    // Saving and removing do nothing, so the run leaves no password behind and takes none away.
    options.savePassword = [](const QString &, const QString &) {};
    options.removePassword = [](const QString &) {};
    // Far longer than the run, so the silent server's missing greeting doesn't turn into a problem
    // line. Taken as seconds it is over eleven days, while a single receive waits an hour at most.
    options.imapLimits.greeting = 1e6;
    if (refusing)
        options.connector = [](const MailServer &) -> std::unique_ptr<MailConnection> { throw MailError::cantConnect(); };
    else
        options.connector = [](const MailServer &) -> std::unique_ptr<MailConnection> { return std::make_unique<SilentConnection>(); };
    return new MailModel(options);
}

// The message ID is made from a new UUID, so no two records share one. The HTML stays empty; a
// caller that wants a page adds it afterwards.
MailRecord mailRecord(quint32 uid, const QString &name, const QString &address, const QString &subject, const QString &text,
                      const QDateTime &date, bool read, bool flagged)
{
    MailRecord record;
    record.uid = uid;
    record.isRead = read;
    record.isFlagged = flagged;
    record.mail.subject = subject;
    record.mail.from = MailAddress{name, address};
    record.mail.text = text;
    record.mail.date = date;
    record.mail.messageID = QUuid::createUuid().toString(QUuid::WithoutBraces) + u"@example.org"_s;
    return record;
}

// Two accounts with their folders and a morning's mail; the steps of two waiting mails kept.
void seed(const QString &directory)
{
    // Local to the function, so the store is closed again before main opens models on the same
    // folder.
    MailStore store(directory);
    const MailServer imap{u"imap.example.org"_s, 993, MailSecurity::tls};
    const MailServer smtp{u"smtp.example.org"_s, 465, MailSecurity::tls};
    // The ids are fixed words and not UUIDs because main names this account again, as "A1", when
    // it opens the Archive box.
    const MailAccount gmail = MailAccount::make(u"A1"_s, u"Ada Lovelace"_s, u"ada.lovelace@gmail.com"_s, std::nullopt,
                                                u"gmail"_s, imap, smtp, false);
    const MailAccount own = MailAccount::make(u"B2"_s, u"Ada"_s, u"ada@lovelace.dev"_s, std::nullopt, std::nullopt, imap,
                                              smtp, false);
    for (const MailAccount &account : {gmail, own}) {
        store.save(account);
        QList<IMAPFolder> folders{{u"INBOX"_s, u"Inbox"_s, MailFolderRole::inbox},
                                  {u"Sent"_s, u"Sent"_s, MailFolderRole::sent},
                                  {u"Drafts"_s, u"Drafts"_s, MailFolderRole::drafts},
                                  {u"Archive"_s, u"Archive"_s, MailFolderRole::archive},
                                  {u"Trash"_s, u"Trash"_s, MailFolderRole::trash}};
        // Only the Gmail account gets a sixth folder. Its path is nested, "Projects/2026", while
        // its shown name is just "2026".
        if (account.id == gmail.id)
            folders << IMAPFolder{u"Projects/2026"_s, u"2026"_s, MailFolderRole::other};
        store.saveFolders(folders, account.id);
    }
    const QDate today = QDate::currentDate();
    // Times count back from today, so the list looks recent whenever it is drawn: at(1, 18, 5) is
    // yesterday at 18:05. The date is read once, so a run across midnight can't split the mails
    // over two different todays.
    const auto at = [&](int daysAgo, int hour, int minute) { return QDateTime(today.addDays(-daysAgo), QTime(hour, minute)); };
    // The last two arguments are read and flagged. Flagged are 11, 12 and 15 here and 21 in the
    // other account, which makes the four waiting mails main looks for. Changing a flag means
    // changing that number too.
    store.insert({mailRecord(11, u"Bea Silva"_s, u"bea@studio-norte.pt"_s, u"Invoice for March"_s,
                             u"Hi Ada, the invoice for March is attached. Could you check the hours on the second page "
                             "before Friday? The workshop was counted twice, I think."_s,
                             at(0, 9, 15), false, true),
                  mailRecord(12, u"Cy Moreau"_s, u"cy@moreau.fr"_s, u"Slides for Thursday"_s,
                             u"Can you send me the last version of the slides? I'd like to go through them on the train."_s,
                             at(0, 8, 2), false, true),
                  mailRecord(13, u"GitHub"_s, u"noreply@github.com"_s, u"[zelk] 3 new issues this week"_s,
                             u"Here is what happened in your repositories this week."_s, at(0, 7, 40), true, false),
                  mailRecord(14, QString(), u"newsletter@lettera.io"_s, u"The Sunday letter: slow software"_s,
                             u"This week: why the best tools feel quiet, and three apps that got it right."_s, at(1, 18, 5),
                             true, false),
                  mailRecord(15, u"Dan Okafor"_s, u"dan@okafor.co"_s, u"Re: Dinner on Saturday?"_s,
                             u"Saturday works! Shall we say eight?"_s, at(1, 12, 30), true, true)},
                 gmail.id, u"INBOX"_s);
    // An HTML mail out of the inboxes' way, for the reader's page.
    MailRecord letter = mailRecord(16, u"Green Corner"_s, u"letters@greencorner.example"_s, u"The week in small gardens"_s,
                                   u"What to sow in January."_s, at(3, 17, 40), true, false);
    letter.mail.html = u"<div style=\"background:#e6efe8;padding:24px\"><h2>What to sow in January</h2>"
                       "<p>Onions, leeks and sweet peas can start indoors now.</p></div>"
                       "<p>Keep the trays at 15 °C and give them all the light you can.</p>"_s;
    // The only mail in this Archive. Main waits for a box of exactly one message and opens the
    // first, so a second mail here would break that step.
    store.insert({letter}, gmail.id, u"Archive"_s);
    store.insert({mailRecord(21, u"Eva Lind"_s, u"eva@lind.se"_s, u"Contract draft"_s,
                             u"Attached is the draft we talked about. Two open points are marked in yellow."_s, at(0, 10, 48),
                             false, true),
                  mailRecord(22, u"Hosting"_s, u"billing@hosting.example"_s, u"Your receipt"_s,
                             u"Thank you for your payment of 12.00 EUR."_s, at(2, 6, 0), true, false)},
                 own.id, u"INBOX"_s);
    store.save(MailDraft::make(gmail.id, u"cy@moreau.fr"_s, {}, {}, u"Re: Slides for Thursday"_s, u"Here they are."_s, {}, {},
                               true));
    // The steps are keyed by the ids the store gave on insert, so the mails are read back to learn
    // them. The two subjects belong to different accounts, so the query has to span both; its
    // limit of 50 is well above the eight mails seeded.
    MailQuery query;
    query.limit = 50;
    QHash<qint64, QString> steps;
    for (const MailSummary &summary : store.messages(query)) {
        if (summary.subject == u"Invoice for March")
            steps.insert(summary.id, u"Check the hours, reply by Friday"_s);
        else if (summary.subject == u"Contract draft")
            steps.insert(summary.id, u"Read the two open points"_s);
    }
    // Called on the class, with no store or folder given, so the steps are kept apart from the
    // mail store and tied to it only by id.
    MailModel::saveSteps(steps);
}

// True once the store is open and its first reload has happened, since an open store alone may not
// have filled the lists yet. The second wait succeeds at its first test and is there to let
// pending events run. False means the first wait timed out, and main then gives up.
bool waitForStore(MailModel *mail)
{
    return waitFor([&] { return mail->hasStore() && mail->reloadTurn() > 0; }) && waitFor([&] {
        QCoreApplication::processEvents();
        return true;
    });
}

// The window with the open menu drawn where it stands.
QImage withMenu(QWidget *window, QMenu *menu)
{
    // A popup menu is a window of its own, so grabbing the main window leaves it out. It is
    // grabbed separately and painted at its screen position turned into window coordinates: a menu
    // at (300, 200) over a window at (100, 50) lands at (200, 150).
    QImage picture = window->grab().toImage();
    QPainter painter(&picture);
    painter.drawImage(window->mapFromGlobal(menu->pos()), menu->grab().toImage());
    return picture;
}

// Writes the tab choice to the settings, ahead of the mail screen being shown, and syncs so that
// the value is written out at once.
void setTab(const QString &raw)
{
    QSettings settings(u"Zelk"_s, u"Zelk"_s);
    settings.setValue(u"mailTab"_s, raw);
    settings.sync();
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    // Has to precede QApplication, as Qt WebEngine reads its start-up settings when the
    // application is created.
    MailHtmlView::prepareEngine();
    QApplication app(argc, argv);
    useOutput(argc, argv);
    QLocale::setDefault(QLocale(u"en_US"_s));
    // The Linux wording of the keys that name another system's parts.
    QTranslator english;
    // Qt keeps only a pointer to an installed translator, so it lives in main for the whole run.
    // If the file can't be loaded, the built-in wording stays.
    if (english.load(u":/i18n/zelk_en.qm"_s))
        QCoreApplication::installTranslator(&english);
    // One folder for the vault, one for a store without accounts and one for the seeded store. All
    // three are deleted when main returns.
    QTemporaryDir vault;
    QTemporaryDir empty;
    QTemporaryDir stored;
    QDir(vault.path()).mkpath(u"Inbox"_s);
    // Seeded once, ahead of the loops, so each round draws from the same store. The steps below
    // must therefore leave the accounts and mails in place.
    seed(stored.path());
    AppEntry::registerScreens();
    // The empty language is drawn light and dark, every other one light only. With an empty entry
    // and two languages that makes four rounds.
    for (const QString &language : languages())
    for (const bool dark : {false, true}) {
        // The longer languages in the light appearance only.
        if (!language.isEmpty() && dark)
            continue;
        const Speaking speaking(language);
        useAppearance(dark);
        const QString suffix = dark ? u"-dark"_s : u"-light"_s;
        // Declared before the entry, which holds a pointer to it, so the window goes first at the
        // end of the round.
        AppModel model;
        model.setVault(Vault(vault.path()));
        model.rescan();
        // The empty store has no account, and that is what brings up the welcome.
        model.setMail(modelOn(empty.path(), false));
        if (!waitForStore(model.mail()))
            return 1;
        AppEntry entry(&model, false);
        RootView *window = entry.window();
        window->resize(1280, 800);
        window->show();
        model.setRoute(Route::mail);
        settle();
        save(window->grab().toImage(), u"mail-welcome"_s + suffix);

        // Two accounts: "Needs you" with its count, the assist card and the chips.
        setTab(u"needsYou"_s);
        // Leaves the mail screen while the model beneath it is replaced; the problem picture
        // further down does the same.
        model.setRoute(Route::today);
        settle();
        model.setMail(modelOn(stored.path(), false));
        if (!waitForStore(model.mail()))
            return 1;
        model.setRoute(Route::mail);
        settle();
        // Four is the number of flagged mails over both accounts. The result isn't checked, so
        // after a timeout the picture is still taken, with whatever is there.
        waitFor([&] { return model.mail()->waiting().size() == 4; });
        settle();
        auto *screen = window->findChild<MailView *>();
        if (!screen) {
            std::fprintf(stderr, "the mail screen is missing\n");
            return 1;
        }
        screen->list()->refresh();
        settle();
        save(window->grab().toImage(), u"mail-needs-you"_s + suffix);

        // "All": read and unread, the flag, both accounts' lines, one mail open beside them.
        screen->list()->setTab(MailListTab::all);
        settle();
        for (const MailSummary &summary : model.mail()->messages())
            if (summary.subject == u"Invoice for March")
                model.mail()->setSelectedID(summary.id);
        // The reader takes up the selection a little later, so its own shown id is awaited and not
        // the model's.
        waitFor([&] { return screen->reader()->shownID().has_value(); });
        settle();
        save(window->grab().toImage(), u"mail-all"_s + suffix);

        // The box menu, open.
        QMenu *menu = screen->list()->boxMenu();
        // popup() returns at once, where exec() would block until the menu closed and no picture
        // could be taken. The point (0, height) is the button's lower left corner, so the menu
        // hangs below it.
        menu->popup(screen->list()->boxButton()->mapToGlobal(QPoint(0, screen->list()->boxButton()->height())));
        settle();
        save(withMenu(window, menu), u"mail-box-menu"_s + suffix);
        menu->close();
        settle();

        // Removing an account asks first, with a red Remove.
        screen->list()->askToRemove(model.mail()->accounts().first());
        {
            QElapsedTimer shown;
            shown.start();
            // Lets a little over 600 ms pass by testing a clock, so the question has come up fully
            // before the grab.
            waitFor([&] { return shown.elapsed() > 600; });
        }
        settle();
        save(window->grab().toImage(), u"mail-remove-account"_s + suffix);
        model.setModal(std::nullopt);
        settle();

        // An HTML mail open: the light page inside the reader's rounded card.
        model.mail()->setBox(MailModel::Box::inFolder(u"A1"_s, u"Archive"_s));
        // Until the new box is read, messages() can still hold the old list, and its first mail
        // would be the wrong one.
        waitFor([&] { return model.mail()->messages().size() == 1; });
        model.mail()->setSelectedID(model.mail()->messages().first().id);
        // The reader has a web view only once an HTML mail is shown, so the pointer is null until
        // then.
        waitFor([&] { return screen->reader()->htmlView() != nullptr; });
        if (MailHtmlView *page = screen->reader()->htmlView()) {
            bool loaded = false;
            QObject::connect(page, &QWebEngineView::loadFinished, page, [&](bool) { loaded = true; });
            waitFor([&] { return loaded; });
            // Let the engine put its first frames on screen.
            QElapsedTimer frames;
            frames.start();
            waitFor([&] { return frames.elapsed() > 700; });
        }
        settle();
        save(window->grab().toImage(), u"mail-html"_s + suffix);

        // Servers that refuse: the first account's problem at the bottom.
        model.setRoute(Route::today);
        settle();
        // The same seeded store, now with a connector that throws, so mails stay listed while each
        // account fails to connect.
        model.setMail(modelOn(stored.path(), true));
        if (!waitForStore(model.mail()))
            return 1;
        model.setRoute(Route::mail);
        model.mail()->refresh();
        // Both accounts have to report, and the sync has to end, or the picture could catch a
        // half-finished state.
        waitFor([&] { return model.mail()->problems().size() == 2 && !model.mail()->isSyncing(); });
        settle();
        // Looked up again because the route has changed since, and the earlier pointer may belong
        // to a screen that is gone.
        screen = window->findChild<MailView *>();
        if (screen)
            screen->list()->refresh();
        settle();
        save(window->grab().toImage(), u"mail-problem"_s + suffix);
        // Moves off the mail screen before the window and the model are torn down at the end of
        // the round.
        model.setRoute(Route::today);
        settle();
    }
    return failed ? 1 : 0;
}
