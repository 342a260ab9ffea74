// One mailbox throughout the mail features: a display name and an address. The reader takes
// address-list headers and typed recipient lines leniently; it does not decode encoded words
// (header readers do that first).
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace zelk {

struct MailAddress
{
    QString name; // "" when there is none
    QString address; // as written: not lower-cased, not validated

    // The name when there is one, else the address: the one text a screen shows.
    QString label() const { return name.isEmpty() ? address : name; }

    // Entries split at "," and ";" outside quotes and angle brackets; entries without "@" are
    // dropped, order and duplicates kept. Never fails.
    static QList<MailAddress> list(const QString &text);

    // {"name", "address"}, both required when reading.
    QJsonObject toJson() const;
    static std::optional<MailAddress> fromJson(const QJsonObject &object);

    bool operator==(const MailAddress &) const = default;
};

inline size_t qHash(const MailAddress &address, size_t seed = 0)
{
    return qHashMulti(seed, address.name, address.address);
}

} // namespace zelk
