// The video-call service behind an event's join link: its name, logo picture and meeting code.
// Pure values; the logo widget is in views/meetings/CallPlatformLogo.
#pragma once

#include <QString>
#include <QUrl>

namespace zelk {

struct CallPlatform
{
    enum Value : quint8 { meet, zoom, teams, other };

    Value value = other;

    constexpr CallPlatform(Value v = other) : value(v) {}
    // The platform of a join link: its host, lower-cased, is one of a service's meeting hosts
    // or lies under one ("us02web.zoom.us"); "evilzoom.us" is no Zoom host.
    explicit CallPlatform(const QUrl &link);
    constexpr operator Value() const { return value; }

    // "Google Meet", "Zoom", "Microsoft Teams" (never translated), or "Call link" translated.
    QString displayName() const;
    // The picture's name in the bundle's "Logos" folder; empty for other links.
    QString logoName() const;
    // What the screen shows under the name: Meet's last path piece, Zoom's grouped meeting
    // number (more than 8 numeric characters, else nothing), the host for the others.
    QString code(const QUrl &link) const;

    // Characters (grapheme clusters) in groups: 9 as 3 3 3, 10 as 3 3 4, 11 as 3 4 4, any
    // other count as one group.
    static QString grouped(const QString &digits);
};

} // namespace zelk
