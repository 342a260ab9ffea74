// The sheet that connects a mail account: a chooser of the provider presets and "Other (IMAP)",
// then a form for the name, the address, the app password (and the servers of a custom
// account). Connect hands the account and the password to the mail model, which logs in,
// keeps the password in the keyring and stores the account; the sheet closes on success and
// shows the failure in amber otherwise. Main thread only; it waits for nothing.
#pragma once

#include "mailstore/MailAccount.h"
#include "views/mail/MailSheet.h"

#include <QUrl>
#include <functional>
#include <optional>

namespace zelk {

class Label;
class MailModel;
class PrimaryButton;
class SecondaryButton;
class ZelkField;

class MailAccountSheet : public MailSheet
{
    Q_OBJECT

public:
    // What Connect hands to the mail model.
    struct Request
    {
        MailAccount account;
        QString password;
    };

    explicit MailAccountSheet(MailModel *mail, QWidget *parent = nullptr);

    // Opens a sheet over `window` while the model is adding an account; closing it ends that.
    static MailAccountSheet *present(MailModel *mail, QWidget *window);

    // A port as typed: an optional sign and decimal digits only, within 1 to 65535.
    static std::optional<int> readPort(const QString &text);

    bool isChoosing() const { return !m_provider && !m_isCustom; }
    bool canConnect() const;
    bool isConnecting() const { return m_connecting; }
    const std::optional<QString> &problem() const { return m_problem; }
    // The account and the password Connect would send now.
    Request request() const;

    void choose(const MailProvider &provider);
    void chooseCustom();
    // Starts the attempt when the entries allow one.
    void connectAccount();

    // The chooser's tiles, presets first, "Other (IMAP)" last.
    QList<QWidget *> tiles() const { return m_tiles; }
    ZelkField *nameField() const { return m_name; }
    ZelkField *addressField() const { return m_address; }
    ZelkField *passwordField() const { return m_password; }
    ZelkField *imapHostField() const { return m_imapHost; }
    ZelkField *imapPortField() const { return m_imapPort; }
    ZelkField *smtpHostField() const { return m_smtpHost; }
    ZelkField *smtpPortField() const { return m_smtpPort; }
    PrimaryButton *connectButton() const { return m_connect; }
    SecondaryButton *cancelButton() const { return m_cancel; }
    SecondaryButton *passwordPageButton() const { return m_passwordPage; }
    Label *problemLabel() const { return m_problemLabel; }

    // The user's full name for a new sheet; the account record's unless replaced.
    static std::function<QString()> fullName;
    // Opens the provider's app-password page; UrlOpener unless replaced.
    std::function<void(const QUrl &)> opener;

Q_SIGNALS:
    // An attempt's outcome arrived, also after the sheet was closed (then it changed nothing).
    void attemptEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeChooser();
    QWidget *makeForm();
    void showForm();
    void refresh();
    void finish(const std::optional<QString> &error);

    MailModel *m_mail;
    std::optional<MailProvider> m_provider;
    bool m_isCustom = false;
    bool m_connecting = false;
    std::optional<QString> m_problem;

    QWidget *m_chooser = nullptr;
    QWidget *m_form = nullptr;
    QList<QWidget *> m_tiles;
    QWidget *m_header = nullptr;
    ZelkField *m_name = nullptr;
    ZelkField *m_address = nullptr;
    ZelkField *m_password = nullptr;
    QWidget *m_passwordHelp = nullptr;
    SecondaryButton *m_passwordPage = nullptr;
    QWidget *m_servers = nullptr;
    ZelkField *m_imapHost = nullptr;
    ZelkField *m_imapPort = nullptr;
    ZelkField *m_smtpHost = nullptr;
    ZelkField *m_smtpPort = nullptr;
    Label *m_problemLabel = nullptr;
    SecondaryButton *m_cancel = nullptr;
    PrimaryButton *m_connect = nullptr;
};

} // namespace zelk
