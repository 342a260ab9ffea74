// The user's rules for the AI: AGENTS.md at the vault's root. Only its place and how its rules
// are counted live here; the user writes the file, nothing in the core does.
#pragma once

#include <QString>
#include <optional>

namespace zelk::AIRules {

inline constexpr const char *fileName = "AGENTS.md";

// AGENTS.md directly inside the vault's root folder.
QString url(const QString &vaultRoot);

// The file's text through the vault's safe open (a regular file inside the vault, a few MB at
// most); nothing when it is missing, unreadable, no such file or not UTF-8.
std::optional<QString> read(const QString &vaultRoot);

// The lines that start with "- " once spaces and tabs around them are gone; 0 when the file
// is missing or not UTF-8.
int count(const QString &vaultRoot);

} // namespace zelk::AIRules
