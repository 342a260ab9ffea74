// Draws the mail reader at 1280 by 800, light and dark: a mail with "Copy code" and two files,
// an HTML newsletter holding back its images (the real web engine), and the inline reply pane
// while the AI writes, in review and while it sends. Usage: mailreader_screenshots [output folder].
#include "ScreenshotSupport.h"

#include "mail/MailError.h"
#include "mailstore/MailStore.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "model/MailModel.h"
#include "views/mail/MailHtmlView.h"
#include "views/mail/MailReader.h"
#include "views/mail/MailReplyPane.h"

#include <QApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <condition_variable>
#include <mutex>
#include <QWebEngineView>

using namespace zelk;
using namespace zelk::screenshots;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QSize canvas(1280, 800);

// The window behind the reader: the panel colour edge to edge.
class Backdrop : public QWidget
{
public:
    Backdrop() { resize(canvas); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::panel.color());
    }
};

// The text carries a six-digit sign-in code, and the two attachments give the reader a file row to
// draw. Everything is fixed, the UTC date included, so the mail itself is the same on every run.
MailRecord codeMail()
{
    MailRecord r;
    r.uid = 1;
    r.mail.subject = u"Your sign-in code for Harbor"_s;
    r.mail.from = MailAddress{u"Harbor Accounts"_s, u"no-reply@harbor.example"_s};
    r.mail.to = {MailAddress{u"Ada Lovelace"_s, u"ada@lovelace.dev"_s}};
    r.mail.messageID = u"code-1@harbor.example"_s;
    r.mail.date = QDateTime(QDate(2026, 12, 24), QTime(9, 15), Qt::UTC);
    r.mail.text = u"Hi Ada,\n\nYour sign-in code is 482913. It expires in ten minutes.\n\n"
                  "If you didn't try to sign in, you can ignore this email: nobody can get in without the code.\n\n"
                  "The Harbor team"_s;
    r.mail.attachments = {MailAttachment{0, u"Security tips.pdf"_s, u"application/pdf"_s, 48200},
                          MailAttachment{1, u"Terms 2027.pdf"_s, u"application/pdf"_s, 4000}};
    return r;
}

// The HTML comes from a file under ZELK_TEST_DATA, a path fixed at build time. The plain text is
// set beside it, so the record has both forms.
MailRecord newsletter()
{
    MailRecord r;
    r.uid = 2;
    r.mail.subject = u"The week in small gardens"_s;
    r.mail.from = MailAddress{u"Green Corner"_s, u"letters@greencorner.example"_s};
    r.mail.to = {MailAddress{u"Ada Lovelace"_s, u"ada@lovelace.dev"_s}};
    r.mail.messageID = u"news-2@greencorner.example"_s;
    r.mail.date = QDateTime(QDate(2026, 12, 23), QTime(17, 40), Qt::UTC);
    QFile file(QStringLiteral(ZELK_TEST_DATA "/newsletter.html"));
    file.open(QIODevice::ReadOnly);
    r.mail.html = QString::fromUtf8(file.readAll());
    r.mail.text = u"The week in small gardens"_s;
    return r;
}

MailRecord question()
{
    MailRecord r;
    r.uid = 3;
    r.mail.subject = u"Dinner on Thursday?"_s;
    r.mail.from = MailAddress{u"Grace Hopper"_s, u"grace@navy.example"_s};
    r.mail.to = {MailAddress{u"Ada Lovelace"_s, u"ada@lovelace.dev"_s}};
    r.mail.cc = {MailAddress{QString(), u"charles@babbage.example"_s}};
    r.mail.messageID = u"dinner-3@navy.example"_s;
    r.mail.date = QDateTime(QDate(2026, 12, 24), QTime(8, 2), Qt::UTC);
    r.mail.text = u"Hi Ada,\n\nWe're having a few people over on Thursday around seven. Charles is coming too. "
                  "Would you like to join us? Let me know if you have anything you can't eat.\n\nGrace"_s;
    return r;
}

// Goes from subject to id through the model's list, then waits for the mail's detail. The loop
// doesn't stop at a match, so the last one would win; the three seeded subjects differ. A timeout
// sets `failed` and returns, and the run goes on to its other pictures.
void open(MailModel *mail, const QString &subject)
{
    for (const MailSummary &summary : mail->messages())
        if (summary.subject == subject)
            mail->setSelectedID(summary.id);
    // The subject is compared because detail() can still hold the mail opened before, and its mere
    // presence would prove nothing.
    if (!waitFor([&] { return mail->detail() && mail->detail()->summary.subject == subject; })) {
        std::fprintf(stderr, "%s did not open\n", qPrintable(subject));
        failed = true;
    }
}

// Each picture gets a new reader on a new backdrop, and both go when the function returns. What
// the picture shows therefore comes from the model's state, set by the caller beforehand, and from
// `prepare`.
void shoot(AppModel *model, const QString &name, const std::function<void(MailReader &)> &prepare,
           bool web = false)
{
    Backdrop backdrop;
    auto *column = new QVBoxLayout(&backdrop);
    column->setContentsMargins(0, 0, 0, 0);
    auto *reader = new MailReader(model, &backdrop);
    column->addWidget(reader);
    backdrop.show();
    // Runs after show(), so a click in `prepare` meets a visible pane, and before settle(), so its
    // effect is in the picture.
    prepare(*reader);
    settle();
    // Only the newsletter passes `web`. The other mails would have no page load to wait for.
    if (web && reader->htmlView()) {
        bool loaded = false;
        QObject::connect(reader->htmlView(), &QWebEngineView::loadFinished, reader, [&](bool) { loaded = true; });
        if (!waitFor([&] { return loaded; })) {
            std::fprintf(stderr, "the newsletter did not load\n");
            failed = true;
        }
        // Let the engine put its first frames on screen.
        QTest::qWait(700);
    }
    save(backdrop.grab().toImage(), name);
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    // Comes before QApplication because Qt WebEngine's start-up settings have to be in place when
    // the application object is made.
    MailHtmlView::prepareEngine();
    QApplication app(argc, argv);
    useOutput(argc, argv);
    InterfaceLanguage::start();
    // Pins the default locale, so dates and sizes formatted through it don't follow the machine's
    // settings.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));

    const QString support = QDir::home().filePath(u"support"_s);
    MailAccount account = MailAccount::make(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), u"Ada Lovelace"_s,
                                            u"ada@lovelace.dev"_s, std::nullopt, std::nullopt,
                                            {u"imap.example.com"_s, 993, MailSecurity::tls},
                                            {u"smtp.example.com"_s, 465, MailSecurity::tls}, false);
    {
        // The block ends this store before the model opens the same folder.
        MailStore seed(support);
        seed.save(account);
        seed.saveFolders({IMAPFolder{u"INBOX"_s, u"Inbox"_s, MailFolderRole::inbox},
                          IMAPFolder{u"Archive"_s, u"Archive"_s, MailFolderRole::archive},
                          IMAPFolder{u"Trash"_s, u"Trash"_s, MailFolderRole::trash}},
                         account.id);
        // All three mails go into the inbox; the wait for exactly three messages further down
        // counts on that.
        seed.insert({codeMail(), newsletter(), question()}, account.id, u"INBOX"_s);
    }
    MailModelOptions options;
    options.directory = support;
    // Pictures reach no server: every connection fails, a send's only once its picture is taken.
    std::mutex holdLock;
    // The connector takes the lock, this condition and the flag by reference, so they have to
    // outlive every call to it.
    std::condition_variable released;
    bool holding = false;
    options.password = [](const QString &) { return std::optional<QString>(u"secret"_s); };
    // Both servers end in cantConnect, but the SMTP one first waits while `holding` is true. With
    // imap.example.com the wait is skipped and the throw is immediate. The main thread is the one
    // that clears the flag, so a held call must run on another thread or it would never return.
    options.connector = [&](const MailServer &server) -> std::unique_ptr<MailConnection> {
        if (server.host == u"smtp.example.com") {
            std::unique_lock<std::mutex> guard(holdLock);
            released.wait(guard, [&] { return !holding; });
        }
        throw MailError::cantConnect();
    };
    auto *mail = new MailModel(options);
    AppModel model;
    model.setMail(mail);
    // Without the three mails no picture could be drawn, so this failure ends the run at once
    // instead of only marking it.
    if (!waitFor([&] { return mail->messages().size() == 3; })) {
        std::fprintf(stderr, "the mail store did not open\n");
        return 1;
    }

    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? u"dark"_s : u"light"_s;
        // The light round ends with a reply that carries a problem. Clearing it and the writing
        // mark lets the dark round start from a plain reader.
        mail->setReply(std::nullopt);
        mail->setWritingFor(std::nullopt);
        open(mail, u"Your sign-in code for Harbor"_s);
        shoot(&model, u"reader-code-"_s + suffix, [](MailReader &) {});
        open(mail, u"The week in small gardens"_s);
        shoot(&model, u"reader-html-images-"_s + suffix, [](MailReader &) {}, true);

        open(mail, u"Dinner on Thursday?"_s);
        mail->startReply(true);
        // This is a copy: the edits below reach the model only through setReply. startReply must
        // have made a reply by now, since the optional is read unchecked.
        MailReply reply = *mail->reply();
        reply.draft.body = u"Hi Grace,\n\nThursday at seven sounds lovely, thank you. I eat everything except mushrooms. "
                           "Shall I bring dessert?\n\nAda"_s;
        // The review picture is taken with `before` filled; it is reset ahead of the writing
        // picture.
        reply.before = u"Thursday works."_s;
        reply.lastAsk = u"Make it warmer"_s;
        reply.files = {OutgoingAttachment{u"Recipe.pdf"_s, u"application/octet-stream"_s, QByteArray(10, 'x')}};
        mail->setReply(reply);
        shoot(&model, u"reader-reply-review-"_s + suffix, [](MailReader &) {});
        reply.before.reset();
        mail->setReply(reply);
        // The mark names the mail this reply answers, and it is taken away again before the
        // sending picture.
        mail->setWritingFor(reply.forID);
        shoot(&model, u"reader-reply-writing-"_s + suffix, [](MailReader &) {});
        mail->setWritingFor(std::nullopt);
        // Set before the click, so the SMTP connection that follows finds it true and waits. The
        // reply is then still being sent when the picture is grabbed.
        holding = true;
        shoot(&model, u"reader-reply-sending-"_s + suffix, [](MailReader &reader) {
            if (MailReplyPane *pane = reader.replyPane())
                QTest::mouseClick(pane->sendButton(), Qt::LeftButton);
        });
        {
            // Changed under the lock, so a connector that has just tested the flag but isn't
            // asleep yet can't miss the notification.
            std::lock_guard<std::mutex> guard(holdLock);
            holding = false;
        }
        released.notify_all();
        // The released connector throws, and the send ends as a problem on the reply. Waiting for
        // it keeps a late failure from landing in the next round.
        if (!waitFor([&] { return mail->reply() && mail->reply()->problem; })) {
            std::fprintf(stderr, "the held send did not end\n");
            failed = true;
        }
    }
    // A picture that went wrong doesn't stop the others, but it still turns the exit code to 1.
    return failed ? 1 : 0;
}
