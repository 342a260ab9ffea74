#include "design/Appearance.h"

#include "design/Catalog.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QPalette>
#include <QSettings>

namespace zelk {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in one variant more than it declares; accept both forms.
std::optional<uint> schemeOf(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return scheme;
}

// The window colour of the palette Zelk set, and whether the platform's own palette was dark
// when last seen: the application palette tells only until Zelk sets its own.
struct Palettes
{
    QColor own;
    bool platformDark = false;
    // While the platform's palette is read from under Zelk's, and while that read waits.
    bool probing = false;
    bool probeQueued = false;
};

Palettes &palettes()
{
    static Palettes state;
    return state;
}

bool platformIsDark()
{
    Palettes &state = palettes();
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QColor window = QGuiApplication::palette().color(QPalette::Window);
        if (!state.own.isValid() || window != state.own)
            state.platformDark = window.lightness() < 128;
    }
    return state.platformDark;
}

} // namespace

QString AppearanceMode::label() const
{
    switch (value) {
    case system: return Catalog::tr("Same as system");
    case light: return Catalog::tr("Light");
    case dark: return Catalog::tr("Dark");
    }
    return {};
}

AppearanceMode AppearanceMode::current()
{
    const QVariant stored = QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).value(QStringLiteral("appearance"));
    if (stored.typeId() != QMetaType::QString)
        return system;
    return fromRawValue(stored.toString()).value_or(system);
}

Appearance::Appearance(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus), m_mode(AppearanceMode::current())
{
    if (qApp)
        qApp->installEventFilter(this);
    decide();
    if (!m_bus.isConnected()) {
        m_answered = true;
        return;
    }
    // The change signal's value arrives as a QDBusVariant, looked up by name.
    qRegisterMetaType<QDBusVariant>();
    m_bus.connect(portalService, portalPath, portalInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(settingChanged(QString,QString,QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    read << appearanceGroup << schemeKey;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        // A later change signal is newer than this first answer.
        if (!m_scheme && reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            m_scheme = schemeOf(reply.arguments().constFirst());
        m_answered = true;
        decide();
        Q_EMIT portalAnswered();
    });
}

Appearance &Appearance::shared()
{
    static Appearance *instance = new Appearance(QDBusConnection::sessionBus(), qApp);
    return *instance;
}

void Appearance::refresh()
{
    m_mode = AppearanceMode::current();
    decide();
}

void Appearance::setApplicationPalette(const QPalette &palette)
{
    // What the platform says is read before its palette is covered.
    platformIsDark();
    palettes().own = palette.color(QPalette::Window);
    QApplication::setPalette(palette);
}

void Appearance::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != appearanceGroup || key != schemeKey)
        return;
    m_scheme = schemeOf(value.variant());
    decide();
}

bool Appearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && !palettes().probing)
        decide();
    // The desktop changed its theme: its palette lies under the one Zelk set, which hides it.
    // Read once for all the widgets told.
    Palettes &state = palettes();
    if (event->type() == QEvent::ThemeChange && !state.probeQueued && !state.probing) {
        state.probeQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            Palettes &state = palettes();
            state.probeQueued = false;
            if (state.own.isValid() && qobject_cast<QApplication *>(QCoreApplication::instance())) {
                // An empty palette resolves to the platform's own; Zelk's comes back at once.
                state.probing = true;
                const QPalette zelk = QGuiApplication::palette();
                QApplication::setPalette(QPalette());
                setApplicationPalette(zelk);
                state.probing = false;
            }
            decide();
        }, Qt::QueuedConnection);
    }
    return false;
}

void Appearance::decide()
{
    bool dark = false;
    if (m_mode == AppearanceMode::dark)
        dark = true;
    else if (m_mode == AppearanceMode::light)
        dark = false;
    else if (m_scheme == 1u)
        dark = true;
    else if (m_scheme == 2u)
        dark = false;
    else
        dark = platformIsDark();
    if (dark == m_dark)
        return;
    m_dark = dark;
    Q_EMIT changed(dark);
}

} // namespace zelk
