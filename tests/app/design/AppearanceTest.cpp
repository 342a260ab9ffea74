// Dark or light from the desktop's settings portal: a stand-in portal on the test's own session
// bus answers Read and sends SettingChanged, as the real one does; without a portal the
// palette decides.
#include "TestSupport.h"
#include "design/Appearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPalette>
#include <QSettings>
#include <QSignalSpy>
#include <QWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

// The settings interface of the desktop portal, holding one colour scheme.
class PortalStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit PortalStandIn(uint scheme) : m_scheme(scheme) {}

public Q_SLOTS:
    // The real portal wraps the value in a second variant.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        ++reads;
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(m_scheme)));
    }

Q_SIGNALS:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

public:
    void change(uint scheme)
    {
        m_scheme = scheme;
        Q_EMIT SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                              QDBusVariant(QVariant::fromValue(m_scheme)));
    }
    int reads = 0;

private:
    uint m_scheme;
};

// The stand-in on a connection of its own, owning the portal's name on the session bus.
class ThemePortal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "tests run under dbus-run-session";
        QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).remove(QStringLiteral("appearance"));
    }
    void TearDown() override
    {
        if (m_bus) {
            m_bus->unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
            QDBusConnection::disconnectFromBus(m_bus->name());
        }
    }

    PortalStandIn &startPortal(uint scheme)
    {
        m_portal = std::make_unique<PortalStandIn>(scheme);
        m_bus.emplace(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal-stand-in")));
        EXPECT_TRUE(m_bus->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_portal.get(),
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        EXPECT_TRUE(m_bus->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        return *m_portal;
    }

    static void waitForAnswer(Appearance &appearance)
    {
        if (appearance.hasPortalAnswered())
            return;
        QSignalSpy answered(&appearance, &Appearance::portalAnswered);
        ASSERT_TRUE(answered.wait(10000));
    }

    std::unique_ptr<PortalStandIn> m_portal;
    std::optional<QDBusConnection> m_bus;
};

struct SchemeCase
{
    const char *name;
    friend void PrintTo(const SchemeCase &c, std::ostream *os) { *os << c.name; }
    uint scheme;
    bool darkPalette;
    bool expectedDark;
};

class ThemePortalScheme : public ThemePortal, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(ThemePortalScheme, DecidesDarkOrLight)
{
    const SchemeCase &c = GetParam();
    const QPalette before = QApplication::palette();
    QPalette palette = before;
    palette.setColor(QPalette::Window, c.darkPalette ? QColor(0x202020) : QColor(0xF0F0F0));
    QApplication::setPalette(palette);
    PortalStandIn &portal = startPortal(c.scheme);

    Appearance appearance(QDBusConnection::sessionBus());
    waitForAnswer(appearance);
    EXPECT_EQ(portal.reads, 1);
    EXPECT_EQ(appearance.portalScheme(), c.scheme);
    EXPECT_EQ(appearance.dark(), c.expectedDark);
    QApplication::setPalette(before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThemePortalScheme, ::testing::Values(
    SchemeCase{"darkOverLightPalette", 1, false, true},
    SchemeCase{"lightOverDarkPalette", 2, true, false},
    SchemeCase{"noPreferenceLightPalette", 0, false, false},
    SchemeCase{"noPreferenceDarkPalette", 0, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ThemePortal, FollowsChangesWithOneSignalEach)
{
    PortalStandIn &portal = startPortal(2);
    Appearance appearance(QDBusConnection::sessionBus());
    waitForAnswer(appearance);
    ASSERT_FALSE(appearance.dark());

    QSignalSpy changes(&appearance, &Appearance::changed);
    portal.change(1);
    ASSERT_TRUE(changes.wait(10000));
    EXPECT_TRUE(appearance.dark());
    EXPECT_EQ(changes.takeFirst().value(0).toBool(), true);

    // The same scheme again, then back to light: one more signal, for the real change only.
    portal.change(1);
    portal.change(2);
    ASSERT_TRUE(changes.wait(10000));
    EXPECT_FALSE(appearance.dark());
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(ThemePortal, TheUsersSettingComesFirst)
{
    startPortal(1);
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("appearance"), QStringLiteral("light"));
    Appearance appearance(QDBusConnection::sessionBus());
    waitForAnswer(appearance);
    EXPECT_FALSE(appearance.dark());
    QSignalSpy changes(&appearance, &Appearance::changed);
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("appearance"), QStringLiteral("system"));
    appearance.refresh();
    EXPECT_TRUE(appearance.dark());
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(ThemePortal, WithoutAPortalThePaletteDecides)
{
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.portal.Desktop")));
    const QPalette before = QApplication::palette();
    Appearance appearance(QDBusConnection::sessionBus());
    waitForAnswer(appearance);
    EXPECT_FALSE(appearance.portalScheme());
    QSignalSpy changes(&appearance, &Appearance::changed);

    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(0x1E1E1E));
    QApplication::setPalette(dark);
    EXPECT_TRUE(appearance.dark());
    QApplication::setPalette(before);
    EXPECT_FALSE(appearance.dark());
    EXPECT_EQ(changes.size(), 2);
}

// Zelk's palette lies over the platform's, so a theme change of the desktop would go unseen:
// it is read from under Zelk's palette when Qt tells the windows, and Zelk's stays on top.
TEST_F(ThemePortal, ADesktopThemeChangeIsSeenUnderZelksPalette)
{
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.portal.Desktop")));
    const QPalette before = QApplication::palette();
    ASSERT_GE(before.color(QPalette::Window).lightness(), 128);
    Appearance appearance(QDBusConnection::sessionBus());
    waitForAnswer(appearance);
    // A dark desktop, with Zelk's dark palette laid over it.
    QPalette desktop = before;
    desktop.setColor(QPalette::Window, QColor(0x1E1E1E));
    QApplication::setPalette(desktop);
    ASSERT_TRUE(appearance.dark());
    QPalette zelk = desktop;
    zelk.setColor(QPalette::Window, QColor(0x19191C));
    Appearance::setApplicationPalette(zelk);
    ASSERT_TRUE(appearance.dark());

    // The desktop's light theme is back underneath: Qt tells its windows.
    QWidget window;
    window.show();
    QEvent change(QEvent::ThemeChange);
    QApplication::sendEvent(window.windowHandle(), &change);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !appearance.dark(); }, 2000));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x19191C));
    QApplication::setPalette(before);
}

// GNOME's default answer is "no preference": then the platform's palette decides, never the
// dark one Zelk set for its own widgets while the user had chosen Dark.
TEST_F(ThemePortal, NoPreferenceLooksPastZelksOwnPalette)
{
    startPortal(0);
    const QPalette before = QApplication::palette();
    Appearance appearance(QDBusConnection::sessionBus());
    waitForAnswer(appearance);
    ASSERT_FALSE(appearance.dark());
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("appearance"), QStringLiteral("dark"));
    appearance.refresh();
    ASSERT_TRUE(appearance.dark());
    QPalette zelk = before;
    zelk.setColor(QPalette::Window, QColor(0x19191C));
    Appearance::setApplicationPalette(zelk);

    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("appearance"), QStringLiteral("system"));
    appearance.refresh();
    EXPECT_FALSE(appearance.dark());
    // One made while Zelk's palette is in place (as the shared one may be) sees past it too.
    Appearance later(QDBusConnection::sessionBus());
    waitForAnswer(later);
    EXPECT_FALSE(later.dark());
    QApplication::setPalette(before);
}

} // namespace

#include "AppearanceTest.moc"
