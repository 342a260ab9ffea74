/*
 * Takes one dialog through two stages, choosing and filling in, with one attempt to connect at a
 * time. The constructor builds both stages and hides the form; a tile then sets either m_provider
 * or m_isCustom, and nothing sets them back, so the choice holds for the life of the sheet.
 * refresh turns the entries and the attempt's state into what the button and the problem line
 * show, and has to run after each change to them. connectAccount packs the entries with request
 * and hands them to the model; the answer comes back through finish, possibly after the sheet has
 * closed.
 */
#include "views/mail/MailAccountSheet.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/PageElements.h"
#include "design/UrlOpener.h"
#include "model/Greeting.h"
#include "model/MailModel.h"
#include "support/Text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>

namespace zelk {

// Called while the form is built, so a replacement must be in place before the sheet is created.
// An empty function is allowed and leaves the name blank.
std::function<QString()> MailAccountSheet::fullName = [] { return Greeting::userFullName(); };

namespace {

// Both defaults serve twice: as the text a port field starts with, and as the value request falls
// back to when the typed text is no port.
constexpr int defaultIMAPPort = 993;
constexpr int defaultSMTPPort = 465;

// One chooser tile: the mark, the title 13 medium, on the field colour with a hairline.
class ProviderTile : public Button
{
public:
    ProviderTile(const QString &title, QWidget *mark, QWidget *parent) : Button(QString(), parent)
    {
        // The base button gets an empty text because a child label draws the title, so the name
        // for screen readers has to be set separately.
        setAccessibleName(title);
        setFixedHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(10);
        mark->setParent(this);
        row->addWidget(mark, 0, Qt::AlignVCenter);
        row->addWidget(new Label(title, Theme::font(13, QFont::Medium), Theme::ink, this), 0, Qt::AlignVCenter);
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Paints the background only; the mark and the label are child widgets and draw themselves
        // on top.
        paintFieldShape(painter, rect(), 10);
    }
};

// The width inside the sheet's padding.
constexpr int contentWidth = 460 - 2 * 24;

// Fixes the height for text wrapped at 460 - 48 = 412, which must stay in step with the width and
// margins set in the constructor. A caller that changes the text later has to set the height
// again, as refresh does.
Label *note(const QString &text, const ZColor &color, QWidget *parent)
{
    auto *label = new Label(text, Theme::font(12), color, parent);
    label->setWordWrap(true);
    label->setFixedHeight(label->heightForWidth(contentWidth));
    return label;
}

} // namespace

MailAccountSheet::MailAccountSheet(MailModel *mail, QWidget *parent)
    : MailSheet(parent), opener([](const QUrl &url) { UrlOpener::open(url); }), m_mail(mail)
{
    setWindowTitle(Catalog::tr("Connect an account"));
    setFixedWidth(460);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    // Both stages are built before the fields are connected below. The name is filled in during
    // makeForm, and a refresh at that point would meet a null m_connect.
    m_chooser = makeChooser();
    m_form = makeForm();
    m_form->hide();
    column->addWidget(m_chooser);
    column->addWidget(m_form);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new SecondaryButton(Catalog::tr("Cancel"), true, this);
    m_connect = new PrimaryButton(Catalog::tr("Connect"), false, this);
    m_connect->hide();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_connect);
    column->addLayout(buttons);

    // Cancel is never disabled: it closes the sheet at once, an attempt under way goes on alone.
    QObject::connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    QObject::connect(m_connect, &QAbstractButton::clicked, this, &MailAccountSheet::connectAccount);
    for (ZelkField *field : {m_name, m_address, m_password, m_imapHost, m_imapPort, m_smtpHost, m_smtpPort})
        QObject::connect(field, &ZelkField::textChanged, this, &MailAccountSheet::refresh);
    refresh();
}

MailAccountSheet *MailAccountSheet::present(MailModel *mail, QWidget *window)
{
    auto *sheet = new MailAccountSheet(mail, window);
    // The sheet deletes itself once closed, so the returned pointer is good only until then.
    // open() doesn't wait for the user; the model hears of the end through finished, which
    // accepting and rejecting both emit.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(sheet, &QDialog::finished, mail, [mail] { mail->setAddingAccount(false); });
    sheet->open();
    return sheet;
}

QWidget *MailAccountSheet::makeChooser()
{
    auto *chooser = new QWidget(this);
    auto *column = new QVBoxLayout(chooser);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new Label(Catalog::tr("Connect an account"), Theme::font(24, QFont::DemiBold), Theme::ink, chooser));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    const QList<MailProvider> &presets = MailProvider::all();
    for (const MailProvider &provider : presets) {
        auto *tile = new ProviderTile(provider.name, new Logo(provider.id, 20), chooser);
        // Captures a copy of the preset, so the click doesn't depend on the loop's reference.
        QObject::connect(tile, &QAbstractButton::clicked, this, [this, provider] { choose(provider); });
        m_tiles << tile;
    }
    auto *custom = new ProviderTile(Catalog::tr("Other (IMAP)"), new Icon(QStringLiteral("mail"), 20, Theme::ink2), chooser);
    QObject::connect(custom, &QAbstractButton::clicked, this, &MailAccountSheet::chooseCustom);
    m_tiles << custom;
    // Fills two columns row by row: tile 2 goes to row 1, column 0, and tile 3 to row 1, column 1.
    for (int i = 0; i < m_tiles.size(); ++i)
        grid->addWidget(m_tiles[i], i / 2, i % 2);
    column->addLayout(grid);
    column->addWidget(note(Catalog::tr("Outlook isn't available yet: it needs Microsoft's own sign-in."), Theme::ink2, chooser));
    return chooser;
}

QWidget *MailAccountSheet::makeForm()
{
    auto *form = new QWidget(this);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Stays empty until a tile is chosen, since its logo and title depend on the choice.
    m_header = new QWidget(form);
    column->addWidget(m_header);

    const ZColor fill = Theme::surface();
    m_name = new ZelkField(Catalog::tr("Your name"), 28, fill, form);
    m_name->setText(fullName ? fullName() : QString());
    m_address = new ZelkField(Catalog::tr("Email address"), 28, fill, form);
    m_name->setKeepsPrompt(true);
    m_address->setKeepsPrompt(true);
    column->addWidget(m_name);
    column->addWidget(m_address);

    m_passwordHelp = new QWidget(form);
    auto *help = new QVBoxLayout(m_passwordHelp);
    help->setContentsMargins(0, 0, 0, 0);
    help->setSpacing(10);
    help->addWidget(note(Catalog::tr("Zelk needs an app password, a separate password that only works for mail. "
                                     "Your account needs two-step verification turned on."),
                         Theme::ink2, m_passwordHelp));
    m_passwordPage = new SecondaryButton(Catalog::tr("Create an app password"), true, m_passwordHelp);
    help->addWidget(m_passwordPage, 0, Qt::AlignLeft);
    // Reads the provider at the time of the click, because the form is built before one is chosen.
    QObject::connect(m_passwordPage, &QAbstractButton::clicked, this, [this] {
        if (m_provider && !m_provider->passwordURL.isEmpty() && opener)
            opener(QUrl(m_provider->passwordURL));
    });
    column->addWidget(m_passwordHelp);

    m_password = new ZelkField(Catalog::tr("App password"), 28, fill, form);
    m_password->lineEdit()->setEchoMode(QLineEdit::Password);
    m_password->setKeepsPrompt(true);
    column->addWidget(m_password);

    m_servers = new QWidget(form);
    auto *servers = new QVBoxLayout(m_servers);
    servers->setContentsMargins(0, 0, 0, 0);
    servers->setSpacing(8);
    // The last two parameters are references to the member pointers, so each call builds a row and
    // stores its fields in the members.
    const auto serverRow = [&](const QString &prompt, const QString &port, ZelkField *&host, ZelkField *&portField) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        host = new ZelkField(prompt, 28, fill, m_servers);
        host->setKeepsPrompt(true);
        portField = new ZelkField(Catalog::tr("Port"), 28, fill, m_servers);
        portField->setText(port);
        portField->setFixedWidth(70);
        row->addWidget(host, 1);
        row->addWidget(portField);
        servers->addLayout(row);
    };
    serverRow(Catalog::tr("IMAP server"), QString::number(defaultIMAPPort), m_imapHost, m_imapPort);
    serverRow(Catalog::tr("SMTP server"), QString::number(defaultSMTPPort), m_smtpHost, m_smtpPort);
    column->addWidget(m_servers);

    column->addWidget(note(Catalog::tr("The password stays in this Mac's Keychain. You can revoke it at your provider at any time."),
                           Theme::ink3, form));
    m_problemLabel = note(QString(), Theme::amber, form);
    m_problemLabel->hide();
    column->addWidget(m_problemLabel);
    return form;
}

void MailAccountSheet::choose(const MailProvider &provider)
{
    // A second choice is ignored. Besides changing the provider, it would run showForm again,
    // which would try to give m_header a second layout, and Qt refuses that.
    if (!isChoosing())
        return;
    m_provider = provider;
    showForm();
}

void MailAccountSheet::chooseCustom()
{
    if (!isChoosing())
        return;
    m_isCustom = true;
    showForm();
}

void MailAccountSheet::showForm()
{
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (m_provider)
        row->addWidget(new Logo(m_provider->id, 24, m_header));
    row->addWidget(new Label(m_provider ? m_provider->name : Catalog::tr("Other (IMAP)"),
                             Theme::font(24, QFont::DemiBold), Theme::ink, m_header));
    row->addStretch(1);
    m_passwordHelp->setVisible(m_provider && !m_provider->passwordURL.isEmpty());
    m_servers->setVisible(m_isCustom);
    m_chooser->hide();
    m_form->show();
    m_connect->show();
    m_address->lineEdit()->setFocus();
    refresh();
}

bool MailAccountSheet::canConnect() const
{
    // A light test only: an @ anywhere in the address is enough. Ports aren't looked at, because
    // request has a default for each.
    if (!m_address->text().contains(u'@') || m_password->text().isEmpty())
        return false;
    if (!m_isCustom)
        return true;
    return !m_imapHost->text().isEmpty() && !m_smtpHost->text().isEmpty();
}

std::optional<int> MailAccountSheet::readPort(const QString &text)
{
    // An optional sign, then decimal digits only. A port the socket would take modulo 65536
    // ("70000" reaching 4464) is no port.
    const qsizetype start = !text.isEmpty() && (text.front() == u'+' || text.front() == u'-') ? 1 : 0;
    // Covers both an empty text and a lone sign, so front() below has a character to read.
    if (text.size() == start)
        return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        // Compares with 0 to 9 directly, so digits of other scripts are refused, which
        // QChar::isDigit would accept.
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // The ceiling keeps a long run of digits from overflowing yet leaves it out of range:
        // 99999999 stays at 1000000 from its seventh digit on.
        value = std::min<qint64>(value * 10 + (c - u'0'), 1'000'000);
    }
    if (text.front() == u'-')
        value = -value;
    // Tested after the sign is applied, so "-5" fails here while "+993" gives 993. Zero fails too.
    if (value < 1 || value > 65535)
        return std::nullopt;
    return int(value);
}

MailAccountSheet::Request MailAccountSheet::request() const
{
    const QString address = Text::trimWhiteSpace(m_address->text());
    if (m_provider) {
        // App passwords are shown in groups; the spaces are no part of them.
        QString password = m_password->text();
        password.removeIf([](QChar c) { return c.isSpace(); });
        return {MailAccount::make(m_name->text(), address, *m_provider), password};
    }
    // Text that is no port gives the default rather than an error: "abc" as the IMAP port is sent
    // as 993.
    const int imapPort = readPort(m_imapPort->text()).value_or(defaultIMAPPort);
    const int smtpPort = readPort(m_smtpPort->text()).value_or(defaultSMTPPort);
    const MailServer imap{m_imapHost->text(), imapPort, MailSecurity::tls};
    // Port 465 is encrypted from the start, while another port such as 587 connects in plain text
    // and upgrades through STARTTLS. IMAP uses TLS on whatever port was given.
    const MailServer smtp{m_smtpHost->text(), smtpPort, smtpPort == 465 ? MailSecurity::tls : MailSecurity::startTLS};
    // Each call makes a new id, so two calls with the same custom entries describe two accounts.
    // connectAccount therefore calls request once and keeps the result.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return {MailAccount::make(id, m_name->text(), address, std::nullopt, std::nullopt, imap, smtp, false),
            m_password->text()};
}

void MailAccountSheet::connectAccount()
{
    // Repeats the button's conditions because this method is public and can be reached without a
    // click.
    if (isChoosing() || m_connecting || !canConnect())
        return;
    // Raised before the model is called, so an answer that arrives during the call can still be
    // followed by finish lowering it. Raised afterwards, it would stay up and block further
    // attempts.
    m_connecting = true;
    m_problem.reset();
    refresh();
    const Request sent = request();
    // The answer may come after the sheet was deleted; the pointer is then null and the callback
    // does nothing.
    QPointer<MailAccountSheet> sheet(this);
    m_mail->connect(sent.account, sent.password, [sheet](const std::optional<QString> &error) {
        if (sheet)
            sheet->finish(error);
    });
}

void MailAccountSheet::finish(const std::optional<QString> &error)
{
    if (!isClosed()) {
        m_connecting = false;
        // Success closes the sheet. A failure leaves the entries as they are, so the user can
        // correct one and try again.
        if (!error) {
            accept();
        } else {
            m_problem = error;
            refresh();
        }
    }
    // Still valid after accept(), because deletion on close waits for the event loop.
    Q_EMIT attemptEnded();
}

void MailAccountSheet::refresh()
{
    m_connect->setText(m_connecting ? Catalog::tr("Connecting…") : Catalog::tr("Connect"));
    const bool enabled = canConnect() && !m_connecting;
    m_connect->setEnabled(enabled);
    m_connect->setDrawnOpacity(enabled ? 1.0 : 0.5);
    // A problem stays visible while the user types, until the next attempt clears it. The height
    // is worked out anew because it was set for an empty text.
    m_problemLabel->setText(m_problem.value_or(QString()));
    m_problemLabel->setFixedHeight(m_problemLabel->heightForWidth(contentWidth));
    m_problemLabel->setVisible(m_problem.has_value());
    // The two button texts differ in width, so the layout is asked to measure the button again.
    m_connect->updateGeometry();
    // Once the lines just shown or hidden are laid out.
    QMetaObject::invokeMethod(this, &MailSheet::fitHeight, Qt::QueuedConnection);
}

void MailAccountSheet::showEvent(QShowEvent *event)
{
    MailSheet::showEvent(event);
    // Queued so that the height is fitted after the layout work of showing the sheet.
    QMetaObject::invokeMethod(this, &MailSheet::fitHeight, Qt::QueuedConnection);
}

} // namespace zelk
