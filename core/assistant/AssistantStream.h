// What the application sees of an assistant run: session, answer text, tool steps and failures,
// read from the tools' line-by-line JSON output. The parsers never fail: an object they do not
// understand gives no events.
#pragma once

#include "assistant/AssistantRequest.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <optional>

namespace zelk {

// One tool step: the server tool's name without prefix (or the tool's own name) and its most
// telling argument. Stored inside chat messages as {"name": ..., "detail": ...}.
struct ChatToolUse
{
    QString name;
    std::optional<QString> detail;

    bool operator==(const ChatToolUse &) const = default;

    // "detail" only when present.
    QJsonObject toJson() const;
    // Nothing when "name" is missing or no string; a "detail" of another kind counts as absent.
    static std::optional<ChatToolUse> fromJson(const QJsonValue &value);
};

struct AssistantEvent
{
    enum class Kind { session, text, tool, failure };

    Kind kind = Kind::text;
    // The session id, the piece of text, or the failure message shown to the user.
    QString value;
    // For a tool event.
    ChatToolUse tool;

    bool operator==(const AssistantEvent &) const = default;

    static AssistantEvent session(const QString &id) { return {Kind::session, id, {}}; }
    static AssistantEvent text(const QString &text) { return {Kind::text, text, {}}; }
    static AssistantEvent toolStep(const ChatToolUse &use) { return {Kind::tool, {}, use}; }
    static AssistantEvent failure(const QString &message) { return {Kind::failure, message, {}}; }
};

// The message of a failure the tool reports without one of its own.
QString assistantDefaultFailure();

class AssistantStreamParser
{
public:
    explicit AssistantStreamParser(AssistantProvider provider) : m_provider(provider) {}

    AssistantProvider provider() const { return m_provider; }
    // True once this run has produced answer text.
    bool hasText() const { return m_hasText; }

    // One output line: a JSON object goes to the provider's parser; anything else gives nothing.
    QList<AssistantEvent> parse(const QByteArray &line);
    QList<AssistantEvent> parseObject(const QJsonObject &object);
    QList<AssistantEvent> parseClaude(const QJsonObject &object);
    QList<AssistantEvent> parseCodex(const QJsonObject &object);

    // `arguments` may be an object, the JSON text of one, or anything else (then no detail);
    // an undefined value means no arguments.
    static ChatToolUse toolUse(const QString &name, const QJsonValue &arguments);

private:
    AssistantProvider m_provider;
    bool m_hasText = false;
    QSet<QString> m_seenItems;
};

} // namespace zelk

Q_DECLARE_METATYPE(zelk::AssistantEvent)
