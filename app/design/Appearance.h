// Whether the application draws in its dark or its light colours, decided in this one place:
// the user's "appearance" setting, else the desktop's colour scheme from the settings portal
// (read asynchronously over D-Bus, followed when it changes), else the lightness of the
// platform's palette, never of the one Zelk sets for its own widgets. Main thread only.
#pragma once

#include "support/RawValue.h"

#include <QDBusConnection>
#include <QObject>
#include <QPalette>
#include <QString>
#include <optional>

#include <QDBusVariant>

namespace zelk {

// The user's choice, stored under "appearance".
struct AppearanceMode : RawValueEnum<AppearanceMode>
{
    enum Value : quint8 { system, light, dark };
    static constexpr std::array<QStringView, 3> rawValues{u"system", u"light", u"dark"};

    constexpr AppearanceMode(Value v = system) : value(v) {}
    constexpr operator Value() const { return value; }

    // "Same as system", "Light", "Dark", translated.
    QString label() const;
    // The stored choice; a missing or unknown text ("Dark") reads as system.
    static AppearanceMode current();

    Value value;
};

class Appearance : public QObject
{
    Q_OBJECT

public:
    // Asks the portal on `bus` for the desktop's colour scheme and listens for its changes.
    explicit Appearance(const QDBusConnection &bus, QObject *parent = nullptr);

    // The instance every colour resolves with, on the session bus (created on first use).
    static Appearance &shared();
    // Whether colours resolve to their dark values now.
    static bool isDark() { return shared().dark(); }

    bool dark() const { return m_dark; }
    // The portal's "color-scheme": 0 no preference, 1 dark, 2 light; nothing until it answered
    // or when there is no portal.
    std::optional<uint> portalScheme() const { return m_scheme; }
    bool hasPortalAnswered() const { return m_answered; }

    // Reads the "appearance" setting again (after the settings screen changed it).
    void refresh();

    // Makes `palette` the application's: Zelk's colours for its widgets, which the decision
    // between dark and light then looks past.
    static void setApplicationPalette(const QPalette &palette);

Q_SIGNALS:
    // Once per change between dark and light.
    void changed(bool dark);
    // The portal's first answer arrived, or it turned out to be missing.
    void portalAnswered();

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void decide();

    QDBusConnection m_bus;
    AppearanceMode m_mode;
    std::optional<uint> m_scheme;
    bool m_answered = false;
    bool m_dark = false;
};

} // namespace zelk
