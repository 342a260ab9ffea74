// Helpers of the vault tests: counting the files a piece of code opens, checking vault errors.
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
