// A connected mail account (where its servers are, how it logs in) and the presets of the public
// providers an account can be made from. Passwords are never part of these records: they live in
// the keychain (MailKeychain).
#pragma once

#include "mail/MailAddress.h"
#include "mail/MailServer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelk {

// {"host", "port", "security"}, all required; a security text other than the three fails.
QJsonObject mailServerJson(const MailServer &server);
std::optional<MailServer> mailServerFromJson(const QJsonValue &value);

struct MailProvider
{
    QString id; // stable, lower case; stored in accounts as providerID
    QString name;
    QStringList domains; // lower case
    MailServer imap;
    MailServer smtp;
    QString passwordURL; // where the user makes an app password; "" when none
    // The provider's SMTP server files sent mail itself: no copy is appended to Sent.
    bool savesSent = false;

    static const MailProvider &gmail();
    static const MailProvider &iCloud();
    static const MailProvider &yahoo();
    static const MailProvider &aol();
    static const MailProvider &fastmail();
    static const MailProvider &zoho();
    // The six in the chooser's order, which address matching follows too.
    static const QList<MailProvider> &all();

    // The preset with exactly this id.
    static std::optional<MailProvider> named(const QString &id);
    // The preset whose domains hold the address's domain: the last non-empty piece between
    // "@"s, lower-cased (the whole address when it has no "@").
    static std::optional<MailProvider> matching(const QString &address);

    bool operator==(const MailProvider &) const = default;
};

struct MailAccount
{
    QString id; // upper-case UUID text; keychain items and store rows refer to the account by it
    QString name; // the sender name
    QString address;
    QString username; // login name for IMAP and SMTP
    std::optional<QString> providerID;
    MailServer imap;
    MailServer smtp;
    bool savesSent = false;

    // A new account for a preset: a fresh id, the address as login name, the preset's servers.
    static MailAccount make(const QString &name, const QString &address, const MailProvider &provider);
    // Hand-entered servers; without a username the address logs in.
    static MailAccount make(const QString &id, const QString &name, const QString &address,
                            const std::optional<QString> &username, const std::optional<QString> &providerID,
                            const MailServer &imap, const MailServer &smtp, bool savesSent);

    MailAddress sender() const { return MailAddress{name, address}; }

    // "providerID" is written only when present and may be missing; every other key is required.
    QJsonObject toJson() const;
    static std::optional<MailAccount> fromJson(const QJsonObject &object);

    bool operator==(const MailAccount &) const = default;
};

} // namespace zelk
