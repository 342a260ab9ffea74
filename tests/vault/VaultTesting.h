// Helpers of the vault tests: temporary folders on tmpfs, running as an ordinary user would
// (root reads and lists everything), and counting the files a piece of code opens.
#pragma once

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "vault/VaultError.h"

namespace zelk::test {

// A temporary folder in /dev/shm (tmpfs, a file system without creation dates).
class TmpfsFolder
{
public:
    TmpfsFolder() : m_dir(QStringLiteral("/dev/shm/zelk-vault-XXXXXX")) {}
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// While alive, the calling thread (and threads it starts) obeys file permissions even as root.
class ObeyPermissions
{
public:
    ObeyPermissions();
    ~ObeyPermissions();

private:
    bool m_dropped = false;
};

// Counts the files (not folders) opened below `root` while `action` runs, by name.
QHash<QString, int> filesOpened(const QString &root, const std::function<void()> &action);


// Runs `action` and checks that it throws exactly `expected`, with its user text.
template<typename Action>
void expectVaultError(Action action, const zelk::VaultError &expected)
{
    try {
        action();
        ADD_FAILURE() << "expected: " << expected.description().toStdString();
    } catch (const zelk::VaultError &error) {
        EXPECT_EQ(error, expected);
        EXPECT_EQ(error.description(), expected.description());
    }
}

} // namespace zelk::test

#include <ostream>
// Readable failure messages for Qt texts.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << "{";
    for (const QString &text : list)
        *os << " \"" << text.toStdString() << "\"";
    *os << " }";
}
