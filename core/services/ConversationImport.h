// Turning the data exports of ChatGPT and Claude (the downloaded .zip or the conversations JSON
// inside it) into conversation notes tagged "ai-conversation". Archives are read in-process;
// nothing is unpacked to disk. Each conversation is imported once, known by the export's own id.
#pragma once

#include "support/Errors.h"
#include "vault/Vault.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

namespace zelk {

class ConversationImportError : public Error
{
public:
    enum class Kind { unknownFormat };

    static ConversationImportError unknownFormat() { return ConversationImportError(Kind::unknownFormat); }

    Kind kind() const { return m_kind; }
    bool operator==(const ConversationImportError &other) const { return m_kind == other.m_kind; }

    static QString text(Kind kind);

private:
    explicit ConversationImportError(Kind kind) : Error(text(kind)), m_kind(kind) {}
    Kind m_kind;
};

struct ImportedConversation
{
    struct Message
    {
        bool isUser = false;
        // Trimmed of white space and line breaks; never empty.
        QString text;
        bool operator==(const Message &) const = default;
    };

    // "Conversation" when the export has none.
    QString title;
    // 1970-01-01T00:00:00Z when the export gives no usable date.
    QDateTime date;
    // "ChatGPT" or "Claude": the service, also the speaker of its answers.
    QString provider;
    // In conversation order; never empty.
    QList<Message> messages;
    // The export's own id of the conversation; empty when it has none of the expected form.
    QString id;

    // The note name: the day "YYYY-MM-DD" in the time zone, one space, the title.
    QString fileTitle(const QTimeZone &timeZone = QTimeZone::systemTimeZone()) const;
    // The note body: "**Speaker:**", an empty line and the text per message, the blocks
    // separated by a line of three hyphens between empty lines.
    QString markdown(const QString &you) const;

    bool operator==(const ImportedConversation &) const = default;
};

struct ConversationImport
{
    // The front-matter key that records the export's id of an imported conversation.
    static inline const QString idKey = QStringLiteral("conversation-id");

    // A .zip (any letter case) is read member by member: every member whose path matches
    // "*conversations*.json", in path order, except links, absolute paths and paths with "..";
    // members that are no conversation export (an export's shared_conversations.json) are
    // passed over. Any other file is parsed as JSON. Throws ConversationImportError when nothing
    // in the file is an export, FileError when it cannot be read.
    static QList<ImportedConversation> read(const QString &path);
    // One JSON file: an array of ChatGPT or Claude conversation objects (told by the first).
    static QList<ImportedConversation> parse(const QByteArray &bytes);

    struct Counts
    {
        qint64 added = 0;
        qint64 skipped = 0;
        bool operator==(const Counts &) const = default;
    };
    // One note per conversation in `folder` (created if needed), tagged "ai-conversation" and
    // carrying the export's id in its front matter. A conversation whose id some note of the
    // vault already records is skipped, as is one without a recorded id whose text a note of the
    // same name already holds; a new conversation whose name is taken gets the next numbered
    // name. Throws the vault's errors; notes made before a failure stay.
    static Counts importConversations(const Vault &vault, const QList<ImportedConversation> &conversations,
                                      const QString &folder, const QString &you);
};

} // namespace zelk
