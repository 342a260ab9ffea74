// The description of a mail server that the protocol clients connect to: where it is and how
// the connection is secured. Stored by the mail store; this file only reads it.
#pragma once

#include "support/RawValue.h"

#include <QString>

namespace zelk {

struct MailSecurity : RawValueEnum<MailSecurity>
{
    // tls: TLS from the first byte; startTLS: plain, upgraded by the protocol's STARTTLS;
    // none: no encryption, only for a server on this machine.
    enum Value : quint8 { tls, startTLS, none };
    static constexpr std::array<QStringView, 3> rawValues{u"tls", u"startTLS", u"none"};

    constexpr MailSecurity(Value v = tls) : value(v) {}
    constexpr operator Value() const { return value; }

    Value value;
};

struct MailServer
{
    QString host;
    int port = 0;
    MailSecurity security;

    // Exactly "localhost", "127.0.0.1" or "::1" (no case folding, no trimming).
    bool isLocal() const;

    bool operator==(const MailServer &) const = default;
};

} // namespace zelk
