/*
 * Turns a tool's JSON output into chat events, one line at a time. AssistantRun hands each line to
 * parse(), which drops whatever is not a JSON object and passes the rest to the reader for the
 * parser's provider. Two things are remembered between lines: whether answer text has been
 * produced, which decides where a blank line is put between pieces, and which Codex tool calls
 * have been announced. One parser therefore serves one run and has to see its lines in output
 * order. The JSON form of a tool step, as kept in chat messages, is also written and read here.
 */
#include "assistant/AssistantStream.h"

#include "support/Catalog.h"
#include "support/Json.h"

#include <QJsonArray>
#include <QUuid>

namespace zelk {

namespace {

bool isString(const QJsonObject &object, QLatin1StringView key, QLatin1StringView expected)
{
    // A missing key gives an undefined value, so an absent member, one of another kind and a
    // different text all answer false.
    const QJsonValue value = object.value(key);
    return value.isString() && value.toString() == expected;
}

} // namespace

QString assistantDefaultFailure()
{
    return Catalog::tr("The assistant stopped with an error.");
}

QJsonObject ChatToolUse::toJson() const
{
    QJsonObject object{{QStringLiteral("name"), name}};
    if (detail)
        object.insert(QStringLiteral("detail"), *detail);
    return object;
}

std::optional<ChatToolUse> ChatToolUse::fromJson(const QJsonValue &value)
{
    // toObject() of any other kind of value is empty, so such a value fails the name check below
    // and needs no check of its own.
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(QLatin1StringView("name"));
    if (!name.isString())
        return std::nullopt;
    ChatToolUse use{name.toString(), std::nullopt};
    const QJsonValue detail = object.value(QLatin1StringView("detail"));
    if (detail.isString())
        use.detail = detail.toString();
    return use;
}

QList<AssistantEvent> AssistantStreamParser::parse(const QByteArray &line)
{
    const auto document = Json::parseStrict(line, false);
    // Stray output that is no JSON, or JSON of another kind such as an array, gives no events and
    // does not end the run.
    if (!document || !document->isObject())
        return {};
    return parseObject(document->object());
}

QList<AssistantEvent> AssistantStreamParser::parseObject(const QJsonObject &object)
{
    // Every provider but codex is read in Claude's format, so a further provider with a format of
    // its own needs a branch here.
    return m_provider == AssistantProvider::codex ? parseCodex(object) : parseClaude(object);
}

QList<AssistantEvent> AssistantStreamParser::parseClaude(const QJsonObject &object)
{
    const QJsonValue typeValue = object.value(QLatin1StringView("type"));
    if (!typeValue.isString())
        return {};
    const QString type = typeValue.toString();

    if (type == QLatin1StringView("system")) {
        const QJsonValue session = object.value(QLatin1StringView("session_id"));
        if (isString(object, QLatin1StringView("subtype"), QLatin1StringView("init")) && session.isString())
            return {AssistantEvent::session(session.toString())};
        return {};
    }
    if (type == QLatin1StringView("stream_event")) {
        const QJsonValue eventValue = object.value(QLatin1StringView("event"));
        if (!eventValue.isObject())
            return {};
        const QJsonObject event = eventValue.toObject();
        // An answer can consist of several text blocks, and their deltas carry no separator. A
        // blank line is sent ahead of a block once text has been seen: blocks "A" and "B" arrive
        // as "A", a blank line, "B". The first block gets none because m_hasText is still false.
        if (isString(event, QLatin1StringView("type"), QLatin1StringView("content_block_start"))) {
            const QJsonValue block = event.value(QLatin1StringView("content_block"));
            if (block.isObject() && isString(block.toObject(), QLatin1StringView("type"), QLatin1StringView("text"))
                && m_hasText)
                return {AssistantEvent::text(QStringLiteral("\n\n"))};
            return {};
        }
        if (isString(event, QLatin1StringView("type"), QLatin1StringView("content_block_delta"))) {
            const QJsonValue deltaValue = event.value(QLatin1StringView("delta"));
            if (!deltaValue.isObject())
                return {};
            const QJsonObject delta = deltaValue.toObject();
            const QJsonValue text = delta.value(QLatin1StringView("text"));
            // Deltas of other types fall through to the empty result, so they neither reach the
            // answer nor set m_hasText.
            if (isString(delta, QLatin1StringView("type"), QLatin1StringView("text_delta")) && text.isString()) {
                m_hasText = true;
                return {AssistantEvent::text(text.toString())};
            }
        }
        return {};
    }
    // Only tool calls are taken from a whole message. Answer text comes from the stream_event
    // deltas alone; taking the message's text parts too would repeat it.
    if (type == QLatin1StringView("assistant")) {
        const QJsonValue message = object.value(QLatin1StringView("message"));
        if (!message.isObject())
            return {};
        const QJsonValue content = message.toObject().value(QLatin1StringView("content"));
        if (!content.isArray())
            return {};
        const QJsonArray elements = content.toArray();
        // The content must be an array of objects: one of another kind spoils the message.
        for (const QJsonValue &element : elements)
            if (!element.isObject())
                return {};
        // One message can give several events: two tool_use parts become two steps, in the order
        // of the array.
        QList<AssistantEvent> events;
        for (const QJsonValue &element : elements) {
            const QJsonObject part = element.toObject();
            const QJsonValue name = part.value(QLatin1StringView("name"));
            if (isString(part, QLatin1StringView("type"), QLatin1StringView("tool_use")) && name.isString())
                events << AssistantEvent::toolStep(toolUse(name.toString(), part.value(QLatin1StringView("input"))));
        }
        return events;
    }
    if (type == QLatin1StringView("result")) {
        // A missing or non-boolean is_error counts as success and gives nothing.
        const QJsonValue isError = object.value(QLatin1StringView("is_error"));
        if (!isError.isBool() || !isError.toBool())
            return {};
        // The message is looked for in order: "result", then the first entry of "errors", then the
        // default text. Without a result, errors of ["a", "b"] give "a", while ["a", 1] give the
        // default because one entry is no string.
        const QJsonValue result = object.value(QLatin1StringView("result"));
        if (result.isString())
            return {AssistantEvent::failure(result.toString())};
        const QJsonValue errors = object.value(QLatin1StringView("errors"));
        if (errors.isArray()) {
            const QJsonArray list = errors.toArray();
            // Starting out false for an empty list keeps first() below from being called on a list
            // without elements.
            bool allStrings = !list.isEmpty();
            for (const QJsonValue &entry : list)
                allStrings = allStrings && entry.isString();
            if (allStrings)
                return {AssistantEvent::failure(list.first().toString())};
        }
        return {AssistantEvent::failure(assistantDefaultFailure())};
    }
    return {};
}

QList<AssistantEvent> AssistantStreamParser::parseCodex(const QJsonObject &object)
{
    const QJsonValue typeValue = object.value(QLatin1StringView("type"));
    if (!typeValue.isString())
        return {};
    const QString type = typeValue.toString();

    // The thread id takes the place of Claude's session id and is sent as the same kind of event.
    if (type == QLatin1StringView("thread.started")) {
        const QJsonValue thread = object.value(QLatin1StringView("thread_id"));
        if (thread.isString())
            return {AssistantEvent::session(thread.toString())};
        return {};
    }
    // A tool call is taken from whichever of its two lines comes first, so the step shows while
    // the tool is still at work. Message text is taken from the completed line only.
    const bool started = type == QLatin1StringView("item.started");
    const bool completed = type == QLatin1StringView("item.completed");
    if (started || completed) {
        const QJsonValue itemValue = object.value(QLatin1StringView("item"));
        if (!itemValue.isObject())
            return {};
        const QJsonObject item = itemValue.toObject();
        const QJsonValue tool = item.value(QLatin1StringView("tool"));
        if (isString(item, QLatin1StringView("type"), QLatin1StringView("mcp_tool_call")) && tool.isString()) {
            const QJsonValue id = item.value(QLatin1StringView("id"));
            // A call without an id cannot be matched with its other announcement.
            const QString key = id.isString() ? id.toString() : QUuid::createUuid().toString(QUuid::WithoutBraces);
            // With id "7", item.started gives the step and the later item.completed gives nothing;
            // if only the completed line arrives, that one gives the step.
            if (m_seenItems.contains(key))
                return {};
            m_seenItems.insert(key);
            return {AssistantEvent::toolStep(toolUse(tool.toString(), item.value(QLatin1StringView("arguments"))))};
        }
        const QJsonValue text = item.value(QLatin1StringView("text"));
        if (completed && isString(item, QLatin1StringView("type"), QLatin1StringView("agent_message"))
            && text.isString()) {
            // Messages arrive whole here, so the separator travels in the same event as the text:
            // "A" then "B" gives "A", then a blank line followed by "B".
            const QString piece = m_hasText ? QStringLiteral("\n\n") + text.toString() : text.toString();
            m_hasText = true;
            return {AssistantEvent::text(piece)};
        }
        return {};
    }
    if (type == QLatin1StringView("turn.failed")) {
        // toObject() of another kind of value is empty, so it has no message either.
        const QJsonValue message = object.value(QLatin1StringView("error")).toObject().value(QLatin1StringView("message"));
        return {AssistantEvent::failure(message.isString() ? message.toString() : assistantDefaultFailure())};
    }
    // Here the message is at the top level, whereas turn.failed nests it under "error". Once a
    // failure event has gone out, AssistantRun adds none of its own for a bad exit code.
    if (type == QLatin1StringView("error")) {
        const QJsonValue message = object.value(QLatin1StringView("message"));
        return {AssistantEvent::failure(message.isString() ? message.toString() : assistantDefaultFailure())};
    }
    return {};
}

ChatToolUse AssistantStreamParser::toolUse(const QString &name, const QJsonValue &arguments)
{
    QJsonObject object;
    // Arguments given as JSON text are parsed into the same object form. Text that does not parse
    // to an object leaves the object empty, and the step then has no detail.
    if (arguments.isString()) {
        const auto parsed = Json::parseStrict(arguments.toString().toUtf8(), false);
        if (parsed && parsed->isObject())
            object = parsed->object();
    } else if (arguments.isObject()) {
        object = arguments.toObject();
    }
    ChatToolUse use;
    // The order is the priority: {"title": "A", "query": "B"} gives "B". A key whose value is no
    // string is passed over and the next one tried.
    for (const char *key : {"query", "note", "title", "name"}) {
        const QJsonValue value = object.value(QLatin1StringView(key));
        if (value.isString()) {
            use.detail = value.toString();
            break;
        }
    }
    // remove() changes the string in place, hence the copy. "mcp__zelk__search" becomes "search";
    // a name without that text stays as it is.
    use.name = QString(name).remove(QStringLiteral("mcp__zelk__"));
    return use;
}

} // namespace zelk
