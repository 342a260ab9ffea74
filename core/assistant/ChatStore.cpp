/*
 * Keeps chat conversations on disk, one JSON file each, named after the conversation's id in the
 * "chats" folder of the support directory. Reading is all or nothing: one missing required member
 * or unreadable message rejects the whole conversation, and conversations() passes over such a
 * file in silence, while remove() reports failure by throwing. The store remembers nothing but the
 * folder path, so each listing reads the files anew. What toJson() writes and what fromJson()
 * demands have to change together, or chats already saved vanish from the list. A new
 * conversation's title is cut from its first message.
 */
#include "assistant/ChatStore.h"

#include "support/Errors.h"
#include "support/Json.h"
#include "support/RecordText.h"
#include "support/SupportDirectory.h"
#include "support/Text.h"
#include "support/TextFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

// A required text member; nothing when missing or of another kind.
bool isPunctuation(char32_t c)
{
    // Symbols such as "+" and "$" belong to other Unicode categories and are not counted, and
    // neither is white space.
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

QString trimmedOfPunctuation(const QString &text)
{
    // Working on code points rather than UTF-16 units lets a character stored as a surrogate pair
    // be judged whole and never be cut in half.
    QList<uint> points = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = points.size();
    while (begin < end && isPunctuation(points[begin]))
        ++begin;
    // Bounded by begin, so a text of nothing but punctuation ends up empty.
    while (end > begin && isPunctuation(points[end - 1]))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()) + begin, end - begin);
}

} // namespace

// A message made here gets a new random id; one read from a file has it replaced by the stored id
// in fromJson().
ChatMessage::ChatMessage(Role role, QString text, bool isFailure)
    : id(QUuid::createUuid()), role(role), text(std::move(text)), isFailure(isFailure)
{
}

QJsonObject ChatMessage::toJson() const
{
    QJsonArray steps;
    for (const ChatToolUse &tool : tools)
        steps.append(tool.toJson());
    // All members are written each time, "tools" as an empty array when there are none, because
    // fromJson() rejects a message that lacks one.
    return QJsonObject{
        {u"id"_s, RecordText::uuidText(id)},
        {u"role"_s, role.rawValue()},
        {u"text"_s, text},
        {u"tools"_s, steps},
        {u"isFailure"_s, isFailure},
    };
}

std::optional<ChatMessage> ChatMessage::fromJson(const QJsonValue &value)
{
    const auto object = Json::as<QJsonObject>(value);
    if (!object)
        return std::nullopt;
    const auto idText = Json::member<QString>(*object, "id"_L1);
    const auto roleText = Json::member<QString>(*object, "role"_L1);
    const auto body = Json::member<QString>(*object, "text"_L1);
    const auto steps = Json::elements<QJsonObject>(object->value("tools"_L1));
    const auto failure = Json::member<bool>(*object, "isFailure"_L1);
    if (!idText || !roleText || !body || !steps || !failure)
        return std::nullopt;
    // A member of the right kind can still hold a text that is no UUID or no known role; that
    // rejects the message as well.
    const auto id = RecordText::parseUuid(*idText);
    const auto role = Role::fromRawValue(*roleText);
    if (!id || !role)
        return std::nullopt;
    ChatMessage message;
    message.id = *id;
    message.role = *role;
    message.text = *body;
    message.isFailure = *failure;
    for (const QJsonObject &step : *steps) {
        // Only "detail" may be absent; a detail of another kind spoils the file.
        if (!Json::optionalMember<QString>(step, u"detail"_s))
            return std::nullopt;
        // ChatToolUse::fromJson() takes a detail of another kind as absent, so the stricter check
        // has to come before it.
        const auto use = ChatToolUse::fromJson(step);
        if (!use)
            return std::nullopt;
        message.tools.append(*use);
    }
    return message;
}

ChatConversation::ChatConversation(const QString &firstMessage, AssistantProvider provider, QString vaultPath)
    : id(QUuid::createUuid()),
      title(titleFor(firstMessage)),
      provider(provider),
      vaultPath(std::move(vaultPath)),
      updated(QDateTime::currentDateTimeUtc())
{
}

QString ChatConversation::titleFor(const QString &firstMessage)
{
    // A CR LF pair is one character, not a line feed: such text is not split.
    qsizetype start = 0;
    // The loop runs one step past the last character so that the end of the text closes a line
    // just as a line feed does. For "\nHi" the empty first line is skipped, start becomes 1, and
    // at i = 3 the line "Hi" is returned.
    for (qsizetype i = 0; i <= firstMessage.size(); ++i) {
        const bool lineFeed = i < firstMessage.size() && firstMessage[i] == u'\n'
            && (i == 0 || firstMessage[i - 1] != u'\r');
        if (i < firstMessage.size() && !lineFeed)
            continue;
        if (i > start)
            return shortened(firstMessage.mid(start, i - start), titleLimit);
        start = i + 1;
    }
    // Reached only when every line is empty, as for an empty text or one of line feeds alone.
    return shortened(firstMessage, titleLimit);
}

QString ChatConversation::shortened(const QString &text, int limit)
{
    if (Text::characterCount(text) <= limit)
        return text;
    // With a limit of 10, "Hello brave world" is first cut to "Hello brav", then at its last space
    // to "Hello", and becomes "Hello…". Without a space the cut stays inside the word.
    QString kept = Text::firstCharacters(text, limit);
    const qsizetype space = kept.lastIndexOf(u' ');
    if (space >= 0)
        kept.truncate(space);
    // Trimming keeps a mark from standing before the ellipsis: "Wait," becomes "Wait…". The
    // ellipsis is added after the limit was applied, so it can make the result one character
    // longer than the limit.
    return trimmedOfPunctuation(kept) + u'…';
}

QJsonObject ChatConversation::toJson() const
{
    QJsonArray list;
    for (const ChatMessage &message : messages)
        list.append(message.toJson());
    QJsonObject object{
        {u"id"_s, RecordText::uuidText(id)},
        {u"title"_s, title},
        {u"provider"_s, provider.rawValue()},
        {u"vaultPath"_s, vaultPath},
        {u"updated"_s, RecordText::dateText(updated)},
        {u"messages"_s, list},
    };
    // The member is left out when there is no session, which fromJson() reads back as none.
    if (sessionID)
        object.insert(u"sessionID"_s, *sessionID);
    return object;
}

std::optional<ChatConversation> ChatConversation::fromJson(const QJsonObject &object)
{
    const auto idText = Json::member<QString>(object, "id"_L1);
    const auto titleText = Json::member<QString>(object, "title"_L1);
    const auto providerText = Json::member<QString>(object, "provider"_L1);
    // An optional within an optional: the outer one is empty when the member is of another kind,
    // which rejects the conversation; the inner one is empty when the member is absent, which is
    // allowed.
    const auto session = Json::optionalMember<QString>(object, u"sessionID"_s);
    const auto vault = Json::member<QString>(object, "vaultPath"_L1);
    const auto updatedText = Json::member<QString>(object, "updated"_L1);
    const auto list = Json::member<QJsonArray>(object, "messages"_L1);
    if (!idText || !titleText || !providerText || !session || !vault || !updatedText || !list)
        return std::nullopt;
    const auto id = RecordText::parseUuid(*idText);
    const auto provider = AssistantProvider::fromRawValue(*providerText);
    const auto updated = RecordText::parseDate(*updatedText);
    if (!id || !provider || !updated)
        return std::nullopt;
    ChatConversation conversation;
    conversation.id = *id;
    conversation.title = *titleText;
    conversation.provider = *provider;
    conversation.sessionID = *session;
    conversation.vaultPath = *vault;
    conversation.updated = *updated;
    // One bad message rejects the conversation. Loading the rest would lose that message for good
    // at the next save, which writes the whole file again.
    for (const QJsonValue &value : *list) {
        auto message = ChatMessage::fromJson(value);
        if (!message)
            return std::nullopt;
        conversation.messages.append(std::move(*message));
    }
    return conversation;
}

// Only the path is put together here; the folder is made by save().
ChatStore::ChatStore(const QString &supportDirectory)
    : directory(QDir(supportDirectory).filePath(u"chats"_s))
{
}

QString ChatStore::workspace() const
{
    // Lies inside the chats folder, but the listing asks for files only and so leaves this folder
    // out.
    return QDir(directory).filePath(u"workspace"_s);
}

QString ChatStore::fileOf(const QUuid &id) const
{
    // The name depends on the id alone, so saving a conversation again replaces its file and
    // remove() needs nothing but the id.
    return QDir(directory).filePath(RecordText::uuidText(id) + u".json"_s);
}

QList<ChatConversation> ChatStore::conversations(const QString &vaultPath) const
{
    // By name, so that conversations updated in the same second keep one order.
    const QStringList names = QDir(directory).entryList(
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QList<ChatConversation> found;
    for (const QString &name : names) {
        // Skips names without a dot and a bare ".json", whose only dot comes first. The ending has
        // to match exactly, so "a.JSON" is skipped too.
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot <= 0 || QStringView(name).mid(dot + 1) != u"json")
            continue;
        QByteArray bytes;
        try {
            // Regular files only: a pipe named like a chat never stalls the listing.
            bytes = TextFile::readBytes(QDir(directory).filePath(name));
        } catch (const FileError &) {
            // A file that cannot be read is left out so that it does not hide the other
            // conversations.
            continue;
        }
        const auto object = Json::parseObject(bytes);
        if (!object)
            continue;
        auto conversation = ChatConversation::fromJson(*object);
        // Paths are compared as plain text, so the caller has to spell the vault's path as it was
        // when the conversation was saved.
        if (conversation && conversation->vaultPath == vaultPath)
            found.append(std::move(*conversation));
    }
    // Newest first. The sort must be stable to keep the order by name among equal times.
    std::stable_sort(found.begin(), found.end(), [](const ChatConversation &a, const ChatConversation &b) {
        return a.updated > b.updated;
    });
    return found;
}

void ChatStore::save(const ChatConversation &conversation) const
{
    // The folder has to exist before the file is written into it, and the first save may be what
    // creates it.
    SupportDirectory::ensure(directory);
    TextFile::writeBytes(fileOf(conversation.id), Json::write(conversation.toJson(), Json::compactEscapingSlash),
                         TextFile::ownerOnly);
}

void ChatStore::remove(const QUuid &id) const
{
    QFile file(fileOf(id));
    // A file that is already gone counts as a failure too, so removing the same conversation twice
    // throws the second time.
    if (!file.remove())
        throw FileError(file.fileName(), file.errorString());
}

} // namespace zelk
