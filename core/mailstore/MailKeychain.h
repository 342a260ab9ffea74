// Each mail account's password in the system's secret store (the Secret Service through
// QtKeychain): one item per account id under the service "app.zelk.mail". There is no fallback:
// without a secret store a save fails, and the password is kept nowhere else.
#pragma once

#include <QString>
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

} // namespace zelk::MailKeychain
