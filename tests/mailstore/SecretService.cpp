/*
 * Starts the bus and keyring that a test asks for, and runs programs in the environment that leads
 * to them. The constructor either takes over the present session's environment or writes a bus
 * configuration, starts dbus-daemon and builds an environment around its address. That environment
 * must be complete before startKeyring, because the daemon and each later run use it. A step that
 * fails leaves its reason in m_failure, so callers check failure() before they rely on the bus.
 */
#include "SecretService.h"

#include <QDir>
#include <QFile>

namespace zelk::test {

SecretService::SecretService(Keyring keyring)
{
    const QString root = m_root.path();
    if (keyring == Keyring::onSessionBus) {
        m_environment = QProcessEnvironment::systemEnvironment();
        startKeyring();
        return;
    }
    for (const char *folder : {"home", "data", "config", "cache", "run"})
        QDir(root).mkpath(QString::fromLatin1(folder));
    // The runtime folder is meant for its owner alone, so it gets mode 0700.
    QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile config(root + QStringLiteral("/bus.conf"));
    if (!config.open(QIODevice::WriteOnly)) {
        m_failure = QStringLiteral("cannot write the bus configuration");
        return;
    }
    // No service folders: a Secret Service exists only when this test starts one.
    config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(root).toUtf8());
    // Closing writes out the buffered text, which dbus-daemon has to find complete when it starts.
    config.close();

    // With --nofork the daemon stays this object's child, so the destructor can stop it. The
    // configuration names only a folder for the socket, so the actual address has to be read from
    // the daemon's output.
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QByteArray address;
    // The newline marks a complete address, since one read may return only part of it. The loop
    // also ends if the daemon exits or stays silent for 20 seconds.
    while (!address.contains('\n') && m_bus.waitForReadyRead(20000))
        address += m_bus.readAllStandardOutput();
    if (!address.contains('\n')) {
        m_failure = QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(m_bus.readAllStandardError());
        return;
    }
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address.trimmed()));
    m_environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    m_environment.remove(QStringLiteral("DISPLAY"));
    // The bus is up at this point, but nothing on it offers a Secret Service.
    if (keyring == Keyring::absent)
        return;
    startKeyring();
}

void SecretService::startKeyring()
{
    m_keyring.setProcessEnvironment(m_environment);
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                    {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(20000)) {
        m_failure = QStringLiteral("gnome-keyring-daemon did not start");
        return;
    }
    // The login keyring's password, on standard input as the daemon's --unlock reads it.
    m_keyring.write("keyring-password-of-this-test");
    m_keyring.waitForBytesWritten(20000);
    // The end of input tells the daemon that the password is complete.
    m_keyring.closeWriteChannel();
    bool failed = false;
    // A started process has not necessarily claimed its bus name yet. gdbus waits up to 20 seconds
    // for the name, so programs run afterwards find the service there.
    run(QStringLiteral("gdbus"), {QStringLiteral("wait"), QStringLiteral("--session"), QStringLiteral("--timeout"),
                                  QStringLiteral("20"), QStringLiteral("org.freedesktop.secrets")},
        &failed);
    if (failed)
        m_failure = QStringLiteral("the Secret Service did not appear: ") +
                    QString::fromLocal8Bit(m_keyring.readAllStandardError());
}

SecretService::~SecretService()
{
    // The keyring is a client of the bus, so it goes first. With onSessionBus m_bus was never
    // started and is skipped.
    for (QProcess *process : {&m_keyring, &m_bus}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(10000)) {
            process->kill();
            // Waiting again after the kill lets the process end before the members, and with them
            // the temporary folder, are destroyed.
            process->waitForFinished(10000);
        }
    }
}

QString SecretService::run(const QString &program, const QStringList &arguments, bool *failed) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    // secret-tool writes the attributes it found on its error channel.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60000);
    // A program that cannot start, runs past 60 seconds, crashes or returns nonzero counts as
    // failed. The exit status is checked before the exit code because the code means nothing after
    // a crash.
    const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (failed)
        *failed = !ok;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace zelk::test
