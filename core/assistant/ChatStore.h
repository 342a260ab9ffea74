// The chat records and their files: one compact JSON file per conversation, named by its
// upper-case id, in the support directory's private "chats" folder. Listing is lenient (an
// unreadable file is skipped); saving and deleting throw FileError.
#pragma once

#include "assistant/AssistantRequest.h"
#include "assistant/AssistantStream.h"
#include "support/RawValue.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zelk {

struct ChatMessage
{
    struct Role : RawValueEnum<Role>
    {
        enum Value : quint8 { user, assistant };
        static constexpr std::array<QStringView, 2> rawValues{u"user", u"assistant"};

        constexpr Role(Value v = user) : value(v) {}
        constexpr operator Value() const { return value; }

        Value value;
    };

    QUuid id;
    Role role;
    // The question, or the answer as Markdown (it grows while the answer streams in).
    QString text;
    QList<ChatToolUse> tools;
    // `text` is an error message shown in place of an answer.
    bool isFailure = false;

    ChatMessage() = default;
    // A fresh id and no tool steps.
    ChatMessage(Role role, QString text, bool isFailure = false);

    bool operator==(const ChatMessage &other) const
    {
        return id == other.id && role.value == other.role.value && text == other.text
            && tools == other.tools && isFailure == other.isFailure;
    }

    QJsonObject toJson() const;
    // Nothing when a required key is missing or any value is of another kind.
    static std::optional<ChatMessage> fromJson(const QJsonValue &value);
};

struct ChatConversation
{
    static constexpr int titleLimit = 48;

    QUuid id;
    QString title;
    AssistantProvider provider;
    // The assistant's own session, once it has reported one.
    std::optional<QString> sessionID;
    // Exactly as the chat model gave it; never normalised.
    QString vaultPath;
    QDateTime updated;
    QList<ChatMessage> messages;

    ChatConversation() = default;
    // A fresh id, the title made from `firstMessage` (which is not added to `messages`),
    // `updated` now.
    ChatConversation(const QString &firstMessage, AssistantProvider provider, QString vaultPath);

    bool operator==(const ChatConversation &other) const
    {
        return id == other.id && title == other.title && provider.value == other.provider.value
            && sessionID == other.sessionID && vaultPath == other.vaultPath
            && updated == other.updated && messages == other.messages;
    }

    // The first non-empty line (split at LF only), else the whole message, shortened to 48.
    static QString titleFor(const QString &firstMessage);
    // At most `limit` characters (grapheme clusters) unchanged; else cut at the last space
    // within the first `limit` (or at `limit`), punctuation trimmed at both ends, then "…".
    static QString shortened(const QString &text, int limit);

    QJsonObject toJson() const;
    static std::optional<ChatConversation> fromJson(const QJsonObject &object);
};

struct ChatStore
{
    // The "chats" folder itself.
    QString directory;

    // `supportDirectory` + "/chats"; nothing is created.
    explicit ChatStore(const QString &supportDirectory);

    // The assistant's working folder for chats; the runner creates it, the store never does.
    QString workspace() const;
    // "<ID>.json" inside `directory`.
    QString fileOf(const QUuid &id) const;

    // Every readable conversation of the vault, latest `updated` first; equal times in the
    // order of their file names. Never fails.
    QList<ChatConversation> conversations(const QString &vaultPath) const;
    // Creates the folder (0700) when missing; writes the file atomically, new files 0600.
    void save(const ChatConversation &conversation) const;
    // Removes the conversation's file; throws FileError when it cannot, also when it is gone.
    void remove(const QUuid &id) const;
};

} // namespace zelk
