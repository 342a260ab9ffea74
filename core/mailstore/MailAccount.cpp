/*
 * Builds mail account records, holds the provider presets they can start from, and turns accounts
 * and servers into JSON and back. A preset is found by id or by an address's domain; its servers
 * and Sent setting are then copied into the new account, which carries them in its own JSON.
 * Reading checks each member first and gives nullopt for the whole record when one fails, so a
 * partly filled account never comes out. The presets are local statics, built at first use and
 * constant afterwards.
 */
#include "mailstore/MailAccount.h"

#include "support/Json.h"
#include "support/RecordText.h"

#include <QUuid>

namespace zelk {

// Security goes out as its raw text, the form mailServerFromJson hands to fromRawValue, so the
// keys and value types of both functions must change together.
QJsonObject mailServerJson(const MailServer &server)
{
    return QJsonObject{{QStringLiteral("host"), server.host},
                       {QStringLiteral("port"), server.port},
                       {QStringLiteral("security"), server.security.rawValue()}};
}

// A missing key reaches this as an undefined QJsonValue, which is not an object and fails the
// first test; MailAccount::fromJson relies on that to reject a record without "imap" or "smtp".
std::optional<MailServer> mailServerFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto host = Json::member<QString>(object, QStringLiteral("host"));
    const auto port = Json::member<double>(object, QStringLiteral("port"));
    const auto securityText = Json::member<QString>(object, QStringLiteral("security"));
    // JSON numbers are doubles, so the port is cast to int and back to prove it whole: 993 comes
    // back as 993.0 and passes, 993.5 comes back as 993.0 and fails. The presence tests must stay
    // in front, because *port may be read only once port is known to hold a value.
    if (!host || !port || !securityText || *port != double(int(*port)))
        return std::nullopt;
    const auto security = MailSecurity::fromRawValue(*securityText);
    if (!security)
        return std::nullopt;
    return MailServer{*host, int(*port), *security};
}

namespace {

// IMAP is fixed here at port 993 with TLS for every preset; only the SMTP port and security are
// arguments. The record is filled by position, so this order must follow the fields of
// MailProvider: swapping the two servers would still compile.
MailProvider preset(const char *id, const char *name, QStringList domains, const char *imapHost,
                    const char *smtpHost, int smtpPort, MailSecurity smtpSecurity, const char *passwordURL,
                    bool savesSent)
{
    return MailProvider{QString::fromLatin1(id),
                        QString::fromLatin1(name),
                        std::move(domains),
                        MailServer{QString::fromLatin1(imapHost), 993, MailSecurity::tls},
                        MailServer{QString::fromLatin1(smtpHost), smtpPort, smtpSecurity},
                        QString::fromLatin1(passwordURL),
                        savesSent};
}

} // namespace

const MailProvider &MailProvider::gmail()
{
    // Built on the first call, once even when threads race for it, and the reference stays good
    // until the program exits. Gmail is the one preset that passes true for savesSent.
    static const MailProvider p = preset("gmail", "Gmail", {QStringLiteral("gmail.com"), QStringLiteral("googlemail.com")},
                                         "imap.gmail.com", "smtp.gmail.com", 465, MailSecurity::tls,
                                         "https://myaccount.google.com/apppasswords", true);
    return p;
}

const MailProvider &MailProvider::iCloud()
{
    // The one preset that sends on 587, where the connection begins in plain text and STARTTLS
    // upgrades it; the other five open TLS at once on 465.
    static const MailProvider p = preset("icloud", "iCloud",
                                         {QStringLiteral("icloud.com"), QStringLiteral("me.com"), QStringLiteral("mac.com")},
                                         "imap.mail.me.com", "smtp.mail.me.com", 587, MailSecurity::startTLS,
                                         "https://account.apple.com", false);
    return p;
}

const MailProvider &MailProvider::yahoo()
{
    static const MailProvider p = preset("yahoo", "Yahoo",
                                         {QStringLiteral("yahoo.com"), QStringLiteral("yahoo.com.br"), QStringLiteral("ymail.com")},
                                         "imap.mail.yahoo.com", "smtp.mail.yahoo.com", 465, MailSecurity::tls,
                                         "https://login.yahoo.com/account/security", false);
    return p;
}

const MailProvider &MailProvider::aol()
{
    static const MailProvider p = preset("aol", "AOL", {QStringLiteral("aol.com")}, "imap.aol.com", "smtp.aol.com", 465,
                                         MailSecurity::tls, "https://login.aol.com/account/security", false);
    return p;
}

const MailProvider &MailProvider::fastmail()
{
    static const MailProvider p = preset("fastmail", "Fastmail", {QStringLiteral("fastmail.com"), QStringLiteral("fastmail.fm")},
                                         "imap.fastmail.com", "smtp.fastmail.com", 465, MailSecurity::tls,
                                         "https://app.fastmail.com/settings/security", false);
    return p;
}

const MailProvider &MailProvider::zoho()
{
    static const MailProvider p = preset("zoho", "Zoho", {QStringLiteral("zoho.com"), QStringLiteral("zohomail.com")},
                                         "imap.zoho.com", "smtp.zoho.com", 465, MailSecurity::tls,
                                         "https://accounts.zoho.com/home#security/app_password", false);
    return p;
}

const QList<MailProvider> &MailProvider::all()
{
    // Calling the functions, rather than naming global objects, builds each preset before it is
    // used, whatever the start-up order. The list holds copies, so compare presets by value or id:
    // the address of gmail() is not that of the first element.
    static const QList<MailProvider> presets{gmail(), iCloud(), yahoo(), aol(), fastmail(), zoho()};
    return presets;
}

// The comparison is case-sensitive: "gmail" finds the preset, "Gmail" gives nullopt. The result is
// a copy.
std::optional<MailProvider> MailProvider::named(const QString &id)
{
    for (const MailProvider &provider : all())
        if (provider.id == id)
            return provider;
    return std::nullopt;
}

std::optional<MailProvider> MailProvider::matching(const QString &address)
{
    const QStringList pieces = address.split(u'@', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString domain = pieces.last().toLower();
    for (const MailProvider &provider : all())
        for (const QString &candidate : provider.domains)
            if (candidate == domain)
                return provider;
    return std::nullopt;
}

MailAccount MailAccount::make(const QString &name, const QString &address, const MailProvider &provider)
{
    // The address is passed twice on purpose, first as address and then as username.
    return MailAccount{RecordText::uuidText(QUuid::createUuid()), name, address, address, provider.id,
                       provider.imap, provider.smtp, provider.savesSent};
}

MailAccount MailAccount::make(const QString &id, const QString &name, const QString &address,
                              const std::optional<QString> &username, const std::optional<QString> &providerID,
                              const MailServer &imap, const MailServer &smtp, bool savesSent)
{
    // Only an absent username falls back to the address; one that is present but empty is kept as
    // "". The id is taken as given, so its uniqueness is up to the caller.
    return MailAccount{id, name, address, username.value_or(address), providerID, imap, smtp, savesSent};
}

QJsonObject MailAccount::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("address"), address},
                       {QStringLiteral("username"), username},
                       {QStringLiteral("imap"), mailServerJson(imap)},
                       {QStringLiteral("smtp"), mailServerJson(smtp)},
                       {QStringLiteral("savesSent"), savesSent}};
    if (providerID)
        object.insert(QStringLiteral("providerID"), *providerID);
    return object;
}

std::optional<MailAccount> MailAccount::fromJson(const QJsonObject &object)
{
    const auto id = Json::member<QString>(object, QStringLiteral("id"));
    const auto name = Json::member<QString>(object, QStringLiteral("name"));
    const auto address = Json::member<QString>(object, QStringLiteral("address"));
    const auto username = Json::member<QString>(object, QStringLiteral("username"));
    // Two optionals deep: the outer one is empty when the member cannot be read, which fails the
    // record below, and the inner one is empty when the key is missing, which is allowed.
    const auto providerID = Json::optionalMember<QString>(object, QStringLiteral("providerID"));
    const auto imap = mailServerFromJson(object.value(QStringLiteral("imap")));
    const auto smtp = mailServerFromJson(object.value(QStringLiteral("smtp")));
    const auto savesSent = Json::member<bool>(object, QStringLiteral("savesSent"));
    if (!id || !name || !address || !username || !providerID || !imap || !smtp || !savesSent)
        return std::nullopt;
    // Each * takes off one layer, so *providerID is still an optional and may be empty here.
    return MailAccount{*id, *name, *address, *username, *providerID, *imap, *smtp, *savesSent};
}

} // namespace zelk
