// Each mail account's password in the system's secret store (the Secret Service through
// QtKeychain): one item per account id under the service "app.zelk.mail". There is no fallback:
// without a secret store a save fails, and the password is kept nowhere else.
#pragma once

#include "mail/MailError.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace zelk::MailKeychain {

inline constexpr char16_t service[] = u"app.zelk.mail";

// Replaces the account's password. Throws MailError::refused("Keychain <code>") when the secret
// store refuses; the earlier password is gone by then. Blocks until the store answers.
void save(const QString &password, const QString &accountID);
// The account's password; nothing when there is none, the store cannot be reached, or the
// stored bytes are not UTF-8.
std::optional<QString> password(const QString &accountID);
// Never fails.
void remove(const QString &accountID);

// The same without waiting, for a thread with a running event loop (the application's main
// thread): `done` runs there once the secret store answered (with the refusal, for a save),
// unless `context` is gone by then. QtKeychain's job queue is shared by the whole process and
// is no safe to use from two threads: a program uses these or the waiting calls, on one thread.
void startSave(const QString &password, const QString &accountID, QObject *context,
          std::function<void(const std::optional<MailError> &refused)> done);
void startRemove(const QString &accountID, QObject *context, std::function<void()> done);
void startLookup(const QString &accountID, QObject *context, std::function<void(const std::optional<QString> &)> done);

} // namespace zelk::MailKeychain
