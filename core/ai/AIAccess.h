// The AI permissions record, ai-access.json in the support directory: which vault is open,
// what the AI may do, when its changes wait for approval, which assistants may run.
// The application writes it whole; zelk-mcp reads it afresh for every call and never writes it.
#pragma once

#include "ai/AICapability.h"
#include "services/Proposal.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <optional>

namespace zelk {

struct AIAccess
{
    static constexpr const char *fileName = "ai-access.json";

    std::optional<QString> vaultPath;
    bool canRead = true;
    bool canSearch = true;
    bool canFile = false;
    bool canCreateNotes = false;
    bool canCreateFolders = false;
    bool canAppend = false;
    bool canEditNotes = false;
    bool canManageTasks = false;
    bool canEditDiagrams = false;
    bool canManageFolders = false;
    bool canTrash = false;
    bool canSync = false;
    bool canReadEmail = false;
    bool canDraftEmail = false;
    bool canManageEmail = false;
    ApprovalLevel approval = ApprovalLevel::always;
    bool allowsClaude = true;
    bool allowsCodex = true;

    // The flag of a capability.
    bool allows(AICapability capability) const;
    // The support directory both programs share (see SupportDirectory); never created here.
    static QString defaultDirectory();

    // The record in ai-access.json of `directory`. Never fails: a missing or unreadable file,
    // or one with a value of the wrong kind or an unknown approval, gives the defaults.
    static AIAccess load(const QString &directory);
    // Writes ai-access.json atomically, creating the folder (0700) when missing; an existing
    // file keeps its mode. Throws FileError.
    void save(const QString &directory) const;

    // Rewrites one key of ai-access.json in `directory` and keeps every other key, also ones
    // this version does not know; an undefined or null value removes the key. A missing file
    // starts from the defaults. A file that is not a JSON object is left untouched: throws
    // Error; a failed read or write throws FileError.
    static void patch(const QString &directory, QLatin1StringView key, const QJsonValue &value);
    // The same for several keys at once, in one write.
    static void patch(const QString &directory, const QJsonObject &members);

    // What the AI screen edits, as stored: the fifteen capability flags and the approval level.
    QJsonObject capabilityMembers() const;

    // The stored form: pretty JSON, keys sorted, no vaultPath key without a vault.
    QByteArray encoded() const;
    static std::optional<AIAccess> decode(const QByteArray &bytes);

    bool operator==(const AIAccess &) const = default;
};

} // namespace zelk
