// Draws the mail sheets and pieces at 1280 by 800, light and dark: the account chooser ("Other
// (IMAP)" alone in its fourth row), the Gmail form, the custom form with a refusal, the composer
// of an AI draft with two files, a newsletter whose remote image is blocked (the real web
// engine), and the Keep button beside a row of avatars. Each sheet sits on a dimmed backdrop as
// over the window. Usage: mailsheets_screenshots [output folder].
#include "ScreenshotSupport.h"

#include "design/Controls.h"
#include "design/PageElements.h"
#include "mail/MailError.h"
#include "mailstore/MailStore.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "model/MailModel.h"
#include "support/SupportDirectory.h"
#include "views/mail/MailAccountSheet.h"
#include "views/mail/MailComposer.h"
#include "views/mail/MailHtmlView.h"
#include "views/mail/MailPieces.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

using namespace zelk;
using namespace zelk::screenshots;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QSize canvas(1280, 800);

// The window behind a sheet: the panel colour under a dimming veil.
class Backdrop : public QWidget
{
public:
    Backdrop() { resize(canvas); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::panel.color());
        // Painted second, over the panel colour. An alpha of 60 out of 255 is a black of about 24
        // percent.
        painter.fillRect(rect(), QColor(0, 0, 0, 60));
    }
};

// `sheet` as a child of a backdrop, centred, grabbed.
void shootSheet(MailSheet *sheet, const QString &name)
{
    // Borrows the sheet: the callers keep theirs on the stack, and the backdrop is its parent only
    // for the picture. The sheet is fitted and centred twice, since the first pass works on sizes
    // from before it was shown.
    Backdrop backdrop;
    // Qt::Widget drops the window flags, so the sheet becomes part of the backdrop and appears in
    // its grab. Changing the parent also hides a widget, hence the show() below.
    sheet->setParent(&backdrop, Qt::Widget);
    // The composer keeps the size it has; only the other sheets are fitted to their content.
    if (!qobject_cast<MailComposer *>(sheet))
        sheet->fitHeight();
    sheet->move((canvas.width() - sheet->width()) / 2, (canvas.height() - sheet->height()) / 2);
    sheet->show();
    backdrop.show();
    settle();
    // Laid out once shown, as over the window.
    if (!qobject_cast<MailComposer *>(sheet))
        sheet->fitHeight();
    // The height may have changed since the first move, so the centre is worked out again. A sheet
    // of 480 by 500 lands at (400, 150).
    sheet->move((canvas.width() - sheet->width()) / 2, (canvas.height() - sheet->height()) / 2);
    settle();
    save(backdrop.grab().toImage(), name);
    // Must happen before the backdrop is destroyed. A parent deletes its children, and this sheet
    // is a local variable of the caller, so it would be destroyed twice.
    sheet->setParent(nullptr);
}

void type(ZelkField *field, const QString &text)
{
    field->setText(text);
}

// Each state gets a new sheet in its own block, so nothing typed or chosen in one form carries
// over to the next picture.
void shootAccountSheets(MailModel *mail, const QString &suffix)
{
    {
        MailAccountSheet sheet(mail);
        shootSheet(&sheet, u"account-chooser-"_s + suffix);
    }
    {
        MailAccountSheet sheet(mail);
        // The form is chosen before its fields are filled, as in the custom case below.
        sheet.choose(MailProvider::gmail());
        type(sheet.addressField(), u"ada.lovelace@gmail.com"_s);
        type(sheet.passwordField(), u"abcd efgh ijkl mnop"_s);
        shootSheet(&sheet, u"account-gmail-"_s + suffix);
    }
    {
        MailAccountSheet sheet(mail);
        sheet.chooseCustom();
        type(sheet.addressField(), u"ada@lovelace.dev"_s);
        type(sheet.passwordField(), u"app pass word"_s);
        type(sheet.imapHostField(), u"imap.lovelace.dev"_s);
        type(sheet.smtpHostField(), u"smtp.lovelace.dev"_s);
        type(sheet.smtpPortField(), u"587"_s);
        // A refusal, as the sheet shows it (the attempt itself is the tests' business).
        Label *problem = sheet.problemLabel();
        problem->setText(u"The address or password wasn't accepted. Check that it's an app password, not your main one."_s);
        // The height of a wrapped text depends on its width, so it is measured at the sheet's
        // width less 48: a sheet 480 wide measures at 432. It must be set before shootSheet, which
        // fits the sheet around it.
        problem->setFixedHeight(problem->heightForWidth(sheet.width() - 48));
        problem->show();
        shootSheet(&sheet, u"account-custom-"_s + suffix);
    }
}

void shootComposer(AppModel *app, const QString &accountID, const QStringList &files, const QString &suffix)
{
    MailDraft draft = MailDraft::make(accountID, u"Bea Silva <bea@example.org>"_s, u"cy@example.org"_s, {},
                                      u"Reunião de quinta"_s,
                                      u"Hi Bea,\n\nHere are the notes from Thursday and the updated plan. "
                                      "The budget sheet is attached; the open questions are at the end.\n\nAda"_s,
                                      {}, {}, true);
    MailComposer sheet(app, draft);
    // Takes the place of the file dialog, which would wait for a user. attach() gets these paths
    // instead.
    sheet.chooseFiles = [&](QWidget *) { return files; };
    // Created before attach(), because the signal may already come during that call.
    QSignalSpy attached(&sheet, &MailComposer::attached);
    sheet.attach();
    // Waits only if the signal hasn't come yet. wait() looks for a new emission, so calling it
    // after the fact would use up the whole 30 seconds.
    if (attached.isEmpty())
        attached.wait(30000);
    shootSheet(&sheet, u"composer-"_s + suffix);
}

// The view is grabbed on its own, with no sheet or backdrop. If the page doesn't load within a
// minute, the picture is skipped and the run marked as failed, while the remaining pictures are
// still drawn.
void shootNewsletter(const QString &suffix)
{
    MailHtmlView view;
    view.resize(canvas);
    const QString html = QString::fromUtf8([] {
        QFile file(QStringLiteral(ZELK_TEST_DATA "/newsletter.html"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }());
    // Listens before showMail starts the load, so a quick finish can't slip by.
    QSignalSpy finished(&view, &QWebEngineView::loadFinished);
    view.show();
    view.showMail(html, false);
    if (!finished.wait(60000)) {
        std::fprintf(stderr, "the newsletter did not load\n");
        failed = true;
        return;
    }
    // Let the engine put its first frames on screen.
    QTest::qWait(500);
    save(view.grab().toImage(), u"newsletter-blocked-image-"_s + suffix);
}

void shootPieces(const QString &suffix)
{
    Backdrop backdrop;
    auto *card = new QWidget(&backdrop);
    // Centred on the canvas: 240 + 800 + 240 is 1280 across, and 200 + 400 + 200 is 800 down.
    card->setGeometry(240, 200, 800, 400);
    // A plain child widget paints no background of its own. Without this and the palette colour
    // below, the dimmed backdrop would show through the card.
    card->setAutoFillBackground(true);
    QPalette colours = card->palette();
    colours.setColor(QPalette::Window, Theme::panel.color());
    card->setPalette(colours);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(18);
    column->addWidget(new Label(u"Keep"_s, Theme::font(13, QFont::DemiBold), Theme::ink, card));
    auto *keeps = new QHBoxLayout;
    auto *keep = new KeepButton(u"Keep"_s, card);
    auto *pressed = new KeepButton(u"Keep"_s, card);
    // Draws the held look without a mouse press, and without the button counting as clicked.
    pressed->setDown(true);
    keeps->addWidget(keep);
    keeps->addWidget(pressed);
    keeps->addWidget(new Label(u"at rest, held down"_s, Theme::font(12), Theme::ink2, card));
    keeps->addStretch(1);
    column->addLayout(keeps);
    column->addWidget(new Label(u"Avatars"_s, Theme::font(13, QFont::DemiBold), Theme::ink, card));
    auto *avatars = new QHBoxLayout;
    avatars->setSpacing(12);
    // Covers the cases an avatar can meet: a full name, a single name, an accented one, an address
    // without a name, and neither. Eight avatars of 36 with gaps of 12 take 372, well within the
    // 736 between the card's margins.
    const QList<MailAddress> senders{{u"Ana Lima"_s, u"ana@example.com"_s}, {u"Bea Silva"_s, u"bea@x.com"_s},
                                     {u"Cy Moreau"_s, u"cy@x.com"_s}, {u"José"_s, u"josé@example.com"_s},
                                     {QString(), u"news@shop.example"_s}, {u"Dora"_s, u"dora@x.org"_s},
                                     {u"Eli"_s, u"eli@x.org"_s}, {QString(), QString()}};
    for (const MailAddress &sender : senders)
        avatars->addWidget(new MailAvatar(sender, 36, card));
    avatars->addStretch(1);
    column->addLayout(avatars);
    column->addStretch(1);
    backdrop.show();
    settle();
    save(backdrop.grab().toImage(), u"keep-and-avatars-"_s + suffix);
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    // Qt WebEngine has to be set up before the application object exists.
    MailHtmlView::prepareEngine();
    QApplication app(argc, argv);
    useOutput(argc, argv);
    InterfaceLanguage::start();
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // Replaces the source of the user's name for the whole run, so the sheets show this one on
    // every machine. It has to be set before the first sheet is made.
    MailAccountSheet::fullName = [] { return u"Ada Lovelace"_s; };

    // Lives until main returns, so the files are still there each time a composer attaches them.
    QTemporaryDir files;
    QStringList attached;
    for (const auto &[name, size] : {std::pair{u"Budget 2027.xlsx"_s, 24000}, std::pair{u"Thursday notes.pdf"_s, 81000}}) {
        QFile file(files.filePath(name));
        file.open(QIODevice::WriteOnly);
        // Filler bytes; only the name and the size matter here. The file is closed at the end of
        // each turn, so its content is complete before a composer reads it.
        file.write(QByteArray(size, 'x'));
        attached << file.fileName();
    }

    const QString support = QDir::home().filePath(u"support"_s);
    QList<MailAccount> accounts;
    {
        // Closed at the end of the block, before the model opens the same folder.
        MailStore seed(support);
        for (const QString &address : {u"ada.lovelace@gmail.com"_s, u"ada@lovelace.dev"_s}) {
            const MailAccount account = MailAccount::make(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                                                          u"Ada Lovelace"_s, address, std::nullopt, std::nullopt,
                                                          {u"imap.example.com"_s, 993, MailSecurity::tls},
                                                          {u"smtp.example.com"_s, 465, MailSecurity::tls}, false);
            seed.save(account);
            accounts << account;
        }
    }
    MailModelOptions options;
    options.directory = support;
    // Pictures reach no server: no password, and no connection if one were tried.
    options.password = [](const QString &) { return std::optional<QString>(); };
    options.connector = [](const MailServer &) -> std::unique_ptr<MailConnection> { throw MailError::cantConnect(); };
    auto *mail = new MailModel(options);
    AppModel model;
    model.setMail(mail);
    // The sheets and the composer work on the seeded accounts, so the run stops here if they don't
    // appear.
    if (!waitFor([&] { return mail->accounts().size() == 2; })) {
        std::fprintf(stderr, "the mail store did not open\n");
        return 1;
    }

    // The empty language gets both appearances and the others only the light one, so a run with
    // one further language goes through three rounds.
    for (const QString &language : languages())
    for (const bool dark : {false, true}) {
        if (!language.isEmpty() && dark)
            continue;
        const Speaking speaking(language);
        useAppearance(dark);
        const QString suffix = dark ? u"dark"_s : u"light"_s;
        shootAccountSheets(mail, suffix);
        shootComposer(&model, accounts[1].id, attached, suffix);
        shootNewsletter(suffix);
        shootPieces(suffix);
    }
    // `failed` gathers trouble from all the rounds, so a single missing picture is enough for an
    // exit code of 1.
    return failed ? 1 : 0;
}
