// A D-Bus session bus of the test's own that starts nothing on demand, optionally with an
// unlocked gnome-keyring on it: the real Secret Service the passwords go to. Programs started
// with `environment()` talk to this bus only.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace zelk::test {

class SecretService
{
public:
    // onSessionBus: an unlocked keyring on the bus this program already has, no bus of its own.
    enum class Keyring { running, absent, onSessionBus };
    explicit SecretService(Keyring keyring);
    ~SecretService();

    // Empty when the bus (and the keyring) came up; else what failed.
    const QString &failure() const { return m_failure; }
    QProcessEnvironment environment() const { return m_environment; }
    // Runs a program on this bus; its standard output, or the failure in `failed`.
    QString run(const QString &program, const QStringList &arguments, bool *failed = nullptr) const;

private:
    void startKeyring();

    QTemporaryDir m_root;
    QProcess m_bus;
    QProcess m_keyring;
    QProcessEnvironment m_environment;
    QString m_failure;
};

} // namespace zelk::test
