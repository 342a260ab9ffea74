/*
 * Turns a ChatGPT or Claude export into Markdown notes in the vault, in two stages: reading, then
 * importing. Reading takes JSON bytes from a plain file or from the matching members of a zip
 * archive, and the first element of the array decides which service's reader handles the whole
 * array; both readers produce the same neutral record. Importing gathers the ids already recorded
 * in the vault, then skips or writes the conversations in list order. Content that is no export
 * raises ConversationImportError, which the archive loop tolerates as long as one member proves to
 * be an export. No state is kept between calls: the notes themselves record what was imported.
 */
#include "services/ConversationImport.h"

#include "support/Catalog.h"
#include "support/FileMove.h"
#include "support/Json.h"
#include "support/Regex.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "vault/MarkdownFile.h"
#include "vault/TaskLine.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace zelk {

namespace {

// The provider names double as speaker labels in markdown(), so changing one also changes the note
// bodies that holdsBody() compares.
const QString chatGPTName = QStringLiteral("ChatGPT");
const QString claudeName = QStringLiteral("Claude");

// A missing, non-string or blank title all end up as the same fallback, so the note name has text
// after its day.
QString title(const QJsonValue &value)
{
    const QString text = Text::trimWhiteSpace(value.isString() ? value.toString() : QString());
    return text.isEmpty() ? QStringLiteral("Conversation") : text;
}

// Ids are written into front matter, so only the plain forms the services use are kept.
QString exportId(const QJsonValue &value)
{
    // Demands 1 to 200 characters, without spaces, line breaks or quotes, so an accepted id stays
    // on its one front-matter line. Anything else, including a missing value, becomes an empty id,
    // and the importer then compares note bodies instead.
    static const Regex plain(QStringLiteral("[A-Za-z0-9._:-]{1,200}"));
    const QString text = value.isString() ? value.toString() : QString();
    return plain.matchesWhole(text) ? text : QString();
}

// The shared fallback of both date readers. An unusable date therefore still gives a valid
// QDateTime, and the note is named after 1970-01-01 UTC as seen in the local time zone.
QDateTime epoch() { return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC); }

// Reads ChatGPT's times, which are numbers of seconds with a fraction: 1.5 becomes 1500 ms after
// the epoch.
QDateTime fromSeconds(const QJsonValue &value)
{
    // A number written as a JSON string is not converted; it counts as no date.
    if (!value.isDouble())
        return epoch();
    // Finiteness has to be tested as well as size, because a NaN compares false with the limit and
    // would slip past it. At the limit, 1e13 seconds are 1e16 milliseconds, which still fit a
    // qint64.
    const double seconds = value.toDouble();
    // Far beyond any date a service could mean; QDateTime would overflow.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e13)
        return epoch();
    // Scaled before rounding, so the fraction survives to the nearest millisecond.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

// An internet date-time (RFC 3339), with or without fractional seconds.
QDateTime fromInternetDate(const QJsonValue &value)
{
    // The shape is checked before Qt parses because Qt's ISO reader is more lenient: it would take
    // a time without an offset as local time, so the same export would give different instants on
    // different machines.
    static const Regex form(QStringLiteral(
        "[0-9]{4}-[0-9]{2}-[0-9]{2}[Tt][0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?([Zz]|[+-][0-9]{2}:[0-9]{2})"));
    // Null or missing dates stop here and take the fallback.
    if (!value.isString())
        return epoch();
    QString text = value.toString();
    if (!form.matchesWhole(text))
        return epoch();
    // Qt reads milliseconds; longer fractions (Claude writes microseconds) are cut to three digits.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // For "2024-05-01T10:00:00.123456Z" the dot is at 19 and the digits end at 26, so three
    // characters go from index 23, leaving ".123Z". The offset after the digits is untouched, and
    // fractions of up to three digits are left alone.
    if (dot >= 0) {
        qsizetype end = dot + 1;
        while (end < text.size() && text[end].isDigit())
            ++end;
        if (end - dot - 1 > 3)
            text.remove(dot + 4, end - dot - 4);
    }
    // The pattern lets a lower-case "t" and "z" through; upper case gives Qt the standard letters.
    const QDateTime date = QDateTime::fromString(text.toUpper(), Qt::ISODateWithMs);
    // A text of the right shape can still name an impossible time, such as month 13, which Qt
    // reports as invalid. Offsets are folded into UTC: 10:00+02:00 becomes 08:00Z.
    return date.isValid() ? date.toUTC() : epoch();
}

// Reads one ChatGPT conversation, which is stored as a tree of nodes keyed by id, where edited or
// regenerated messages form side branches. Following parents back from the current node picks out
// a single thread; nodes off that path are left out. Returns nothing when the tree is malformed or
// the thread holds no readable message.
std::optional<ImportedConversation> chatGPT(const QJsonObject &conversation)
{
    const QJsonValue mappingValue = conversation.value(QLatin1String("mapping"));
    if (!mappingValue.isObject())
        return std::nullopt;
    const QJsonObject mapping = mappingValue.toObject();
    // All nodes are checked before the walk, also those off the path, so the toObject() calls
    // below are made on real objects. One bad node drops this conversation, not the whole file.
    for (auto it = mapping.constBegin(); it != mapping.constEnd(); ++it)
        if (!it.value().isObject())
            return std::nullopt;

    // From the current node up to the root; a loop in the parents ends the walk.
    QList<QJsonObject> path;
    QSet<QString> visited;
    QJsonValue id = conversation.value(QLatin1String("current_node"));
    // Ends at a parent that isn't a string (null at the root), at an id seen before, or at an id
    // the mapping lacks. The nodes gathered up to then are still used. Without a current node the
    // path stays empty and the conversation is dropped.
    while (id.isString()) {
        const QString key = id.toString();
        if (visited.contains(key))
            break;
        visited.insert(key);
        const auto node = mapping.constFind(key);
        if (node == mapping.constEnd())
            break;
        path << node.value().toObject();
        // Must follow the append, since it reads the parent from the node just added.
        id = path.last().value(QLatin1String("parent"));
    }

    ImportedConversation result;
    // The walk ran from the newest node to the root, so it is read backwards: a path of C, B, A
    // gives the messages A, B, C.
    for (auto node = path.crbegin(); node != path.crend(); ++node) {
        // Nodes can exist without a message, the root for example; they link the thread but add no
        // text.
        const QJsonValue message = node->value(QLatin1String("message"));
        if (!message.isObject())
            continue;
        const QJsonValue author = message[QLatin1String("author")];
        const QJsonValue role = author.isObject() ? author[QLatin1String("role")] : QJsonValue();
        // Other roles, such as system or tool, are left out. A missing role is a null value here
        // and fails both comparisons too.
        if (role != QJsonValue(QStringLiteral("user")) && role != QJsonValue(QStringLiteral("assistant")))
            continue;
        const QJsonValue content = message[QLatin1String("content")];
        const QJsonValue parts = content.isObject() ? content[QLatin1String("parts")] : QJsonValue();
        if (!parts.isArray())
            continue;
        // Parts that aren't strings, such as objects standing for attachments, are passed over:
        // "a", an object and "b" give "a" and "b" on two lines.
        QStringList texts;
        for (const QJsonValue &part : parts.toArray())
            if (part.isString())
                texts << part.toString();
        const QString text = Text::trimWhiteSpace(texts.join(QLatin1Char('\n')));
        // Skipping blank text keeps the rule that a stored message is never empty.
        if (text.isEmpty())
            continue;
        result.messages << ImportedConversation::Message{role.toString() == QLatin1String("user"), text};
    }
    // Tested before the other fields are filled in, so a returned record has at least one message.
    if (result.messages.isEmpty())
        return std::nullopt;
    result.date = fromSeconds(conversation.value(QLatin1String("create_time")));
    result.title = title(conversation.value(QLatin1String("title")));
    result.provider = chatGPTName;
    result.id = exportId(conversation.value(QLatin1String("conversation_id")));
    // Older or differing exports may carry the id under the second key; it is consulted when the
    // first is missing or not of the accepted form. Both may fail, leaving the id empty.
    if (result.id.isEmpty())
        result.id = exportId(conversation.value(QLatin1String("id")));
    return result;
}

// Reads one Claude conversation, a flat list whose array order is already the conversation order,
// so no walk is needed. As in the ChatGPT reader, nothing is returned for a malformed list or one
// without text.
std::optional<ImportedConversation> claude(const QJsonObject &conversation)
{
    const QJsonValue messages = conversation.value(QLatin1String("chat_messages"));
    if (!messages.isArray())
        return std::nullopt;
    const QJsonArray array = messages.toArray();
    // One element that isn't an object rejects the conversation before any message is taken from
    // it.
    for (const QJsonValue &message : array)
        if (!message.isObject())
            return std::nullopt;
    ImportedConversation result;
    for (const QJsonValue &message : array) {
        const QJsonValue textValue = message[QLatin1String("text")];
        const QString text = Text::trimWhiteSpace(textValue.isString() ? textValue.toString() : QString());
        if (text.isEmpty())
            continue;
        // A sender other than "human", or none at all, counts as the assistant; there is no filter
        // by sender as there is by role for ChatGPT.
        result.messages << ImportedConversation::Message{message[QLatin1String("sender")] == QJsonValue(QStringLiteral("human")), text};
    }
    if (result.messages.isEmpty())
        return std::nullopt;
    result.date = fromInternetDate(conversation.value(QLatin1String("created_at")));
    result.title = title(conversation.value(QLatin1String("name")));
    result.provider = claudeName;
    result.id = exportId(conversation.value(QLatin1String("uuid")));
    return result;
}

// The file's bytes are let go of as soon as they are parsed: a large export is not held twice.
std::optional<QJsonDocument> document(QByteArray &&bytes)
{
    // An rvalue reference alone takes nothing over: the caller's temporary would live to the end
    // of its full expression, which includes building the conversations. Moving the bytes into a
    // local ties them to this call, so they are released on return.
    const QByteArray owned = std::move(bytes);
    return Json::parseStrict(owned);
}

// The conversations of one export file, read with the reader its first object calls for.
QList<ImportedConversation> conversationsIn(const std::optional<QJsonDocument> &document)
{
    // Unparsed input arrives as an empty optional and gets the same error as JSON of another
    // shape.
    if (!document || !document->isArray())
        throw ConversationImportError::unknownFormat();
    const QJsonArray array = document->array();
    for (const QJsonValue &element : array)
        if (!element.isObject())
            throw ConversationImportError::unknownFormat();
    QList<ImportedConversation> conversations;
    // An empty array is a valid export without conversations. Inside an archive it counts as an
    // export found, so it also prevents the unknown-format error.
    if (array.isEmpty())
        return conversations;
    // The choice is made once for the whole array. A later element of the other service's shape
    // yields nothing from the chosen reader and is dropped without an error.
    const QJsonObject first = array.first().toObject();
    std::optional<ImportedConversation> (*reader)(const QJsonObject &) = nullptr;
    if (first.contains(QLatin1String("mapping")))
        reader = chatGPT;
    else if (first.contains(QLatin1String("chat_messages")))
        reader = claude;
    else
        throw ConversationImportError::unknownFormat();
    // An upper bound, since readers may drop elements.
    conversations.reserve(array.size());
    for (const QJsonValue &element : array)
        if (std::optional<ImportedConversation> conversation = reader(element.toObject()))
            conversations << std::move(*conversation);
    return conversations;
}

// ---- archives ----

struct ArchiveCloser
{
    // Closes the archive without writing anything back, as fits one opened read-only. The
    // unique_ptr doesn't call this for a null archive.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// A failed zip_open leaves no archive to ask for a message, just a code, so a temporary error
// object is built around it. The text belongs to that object and has to be copied before it is
// finished.
QString zipReason(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString reason = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return reason;
}

// Members that would lead out of a folder they were unpacked into, or that are links, are never read.
bool isPlainMember(zip_t *archive, zip_uint64_t index, const QString &name)
{
    // Refuses absolute paths with either slash, and drive forms such as "C:x", recognised by a
    // colon as second character.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() > 1 && name[1] == QLatin1Char(':')))
        return false;
    // Split on both separators, since a member may use either or mix them. Whole pieces are
    // compared: "a/..\b" is refused, while "a..b" passes.
    for (QStringView component : QStringView(name).split(QLatin1Char('/')))
        for (QStringView piece : component.split(QLatin1Char('\\')))
            if (piece == QLatin1String(".."))
                return false;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // If the attributes can't be read, the member can't be told from a link and is refused.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    if (system == ZIP_OPSYS_UNIX) {
        // For members made on Unix the file mode sits in the upper 16 bits. A type of zero means
        // none was recorded and is accepted; links, folders and devices are refused. Members from
        // other systems get no type check.
        const mode_t type = (attributes >> 16) & S_IFMT;
        if (type != 0 && type != S_IFREG)
            return false;
    }
    return true;
}

// The glob "*conversations*.json", with "*" crossing folder boundaries.
bool isConversationsMember(const QString &name)
{
    // Dropping the 5 characters of ".json" first means the word must stand before the extension.
    // "export/conversations-001.json" matches, and so does "conversations/user.json", where the
    // word is in the folder. Letter case counts.
    return name.endsWith(QLatin1String(".json")) && name.chopped(5).contains(QLatin1String("conversations"));
}

// Unpacks one member into memory. Failures become a FileError whose path is the archive's path
// followed by the member's name.
QByteArray readMember(zip_t *archive, zip_uint64_t index, const QString &path, const QString &name)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_file_t *file = zip_fopen_index(archive, index, 0);
    if (!file)
        throw FileError(path + QLatin1Char('/') + name, QString::fromUtf8(zip_strerror(archive)));
    QByteArray bytes;
    // The recorded size is just a hint for the first allocation, capped at 2 GiB so that a false
    // size in the archive can't ask for more up front. The loop below reads to the real end
    // whatever the size says.
    if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
        bytes.reserve(qsizetype(std::min<zip_uint64_t>(stat.size, zip_uint64_t(1) << 31)));
    char buffer[1 << 16];
    while (true) {
        // A negative result is an error and zero is the end of the data; a short read is neither.
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            // The message belongs to the open member, so it is copied before the handle is closed.
            const QString reason = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            throw FileError(path + QLatin1Char('/') + name, reason);
        }
        if (got == 0)
            break;
        bytes.append(buffer, qsizetype(got));
    }
    zip_fclose(file);
    return bytes;
}

// Collects the matching members, sorts them, then parses them one at a time, so the raw bytes of
// one member are released before the next is read. The result joins all exports found, in path
// order.
QList<ImportedConversation> readArchive(const QString &path)
{
    int code = 0;
    Archive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!archive) {
        // Not being a zip, or being an inconsistent one, means the wrong kind of file. Other
        // codes, such as a missing file or no permission, are reported as read failures with
        // libzip's reason.
        if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS)
            throw ConversationImportError::unknownFormat();
        throw FileError(path, zipReason(code));
    }
    // The index is kept beside the name because sorting separates a member from its position, and
    // members are opened by index.
    QList<std::pair<QString, zip_uint64_t>> members;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // A member whose name can't be had can't be matched, so it is passed over.
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        if (isConversationsMember(name) && isPlainMember(archive.get(), zip_uint64_t(i), name))
            members << std::pair{name, zip_uint64_t(i)};
    }
    // Makes the result independent of the order in which the archive was packed:
    // "conversations-000.json" comes before "conversations-001.json". Members with equal names
    // keep their archive order.
    std::stable_sort(members.begin(), members.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    QList<ImportedConversation> conversations;
    bool anyExport = false;
    for (const auto &[name, index] : members) {
        try {
            // The right side is complete before anything is appended, so a member that turns out
            // to be no export adds nothing. Just the format error is caught; a FileError from a
            // damaged member ends the whole import.
            conversations << conversationsIn(document(readMember(archive.get(), index, path, name)));
            anyExport = true;
        } catch (const ConversationImportError &) {
            // Exports carry other JSON beside the conversations (shared_conversations.json).
        }
    }
    // Judged by members that parsed as exports, not by conversations found: an archive whose
    // export is an empty array returns an empty list.
    if (!anyExport)
        throw ConversationImportError::unknownFormat();
    return conversations;
}

// ---- notes ----

struct KnownNote
{
    // Absent for a note without the id key, which is what makes the note eligible for the body
    // comparison.
    std::optional<QString> id;
    QString body;
};

// An unreadable note gives nothing, and both callers treat that as "no match" rather than as a
// failure.
std::optional<KnownNote> readNote(const QString &location)
{
    const std::optional<QString> text = TextFile::tryRead(location);
    if (!text)
        return std::nullopt;
    MarkdownFile file = MarkdownFile::parse(*text);
    // Braced initialisers run left to right, so the id is read before the body is moved out of the
    // file.
    return KnownNote{file.value(ConversationImport::idKey), std::move(file.body)};
}

// Whether a note without a recorded id under this name or one of its numbered names already
// holds the body (a conversation imported before ids were recorded, or one without an id).
bool holdsBody(const QString &folder, const QString &base, const QString &body)
{
    // Tries "Name", "Name 2", "Name 3" and so on, and stops at the first name not in use. A gap
    // ends the search: with "Name" and "Name 3" present, just "Name" is compared.
    for (qint64 number = 1;; ++number) {
        const QString name = number == 1 ? base : base + QLatin1Char(' ') + QString::number(number);
        const QString location = folder + QLatin1Char('/') + name + QStringLiteral(".md");
        if (!FileMove::exists(location))
            return false;
        const std::optional<KnownNote> note = readNote(location);
        // A note with an id is never matched by its body, even if the text is equal: its id has
        // already been compared. The bodies must agree exactly, speaker labels included.
        if (note && !note->id && note->body == body)
            return true;
    }
}

} // namespace

// The parameter is unnamed because there is a single kind so far. The error's constructor calls
// this, so the message is looked up when the error is made.
QString ConversationImportError::text(Kind)
{
    return Catalog::tr("That file isn't a ChatGPT or Claude export. Look for conversations.json.");
}

// The zone can change the day: 23:30 UTC on 1 May is "2024-05-02" two hours east. The importer
// passes no zone and so uses the system's.
QString ImportedConversation::fileTitle(const QTimeZone &timeZone) const
{
    return TaskDay::string(date, timeZone) + QLatin1Char(' ') + title;
}

// A user message "Hi" answered by "Hello" gives "**Me:**", "Hi", "---", "**Claude:**", "Hello",
// with empty lines between them and one line break at the end, where "Me" is the label passed in.
QString ImportedConversation::markdown(const QString &you) const
{
    QString out;
    for (const Message &message : messages) {
        // Blocks are never empty, so an empty output marks the first one, which takes no
        // separator. The empty line before the hyphens matters: directly under text, Markdown
        // would read them as the underline of a heading.
        if (!out.isEmpty())
            out += QStringLiteral("\n\n---\n\n");
        out += QStringLiteral("**") + (message.isUser ? you : provider) + QStringLiteral(":**\n\n") + message.text;
    }
    out += QLatin1Char('\n');
    return out;
}

// The extension decides, not the content: a zip archive under another extension goes to the JSON
// parser.
QList<ImportedConversation> ConversationImport::read(const QString &path)
{
    if (QFileInfo(path).suffix().toLower() == QLatin1String("zip"))
        return readArchive(path);
    return conversationsIn(document(TextFile::readBytes(path)));
}

// The caller keeps its bytes here, so they go straight to the parser instead of through
// document(), which takes ownership.
QList<ImportedConversation> ConversationImport::parse(const QByteArray &bytes)
{
    return conversationsIn(Json::parseStrict(bytes));
}

// Works through the list in order, testing the id first and the body second, and writes what
// passes both. Running it again on the same export skips what was written, which also lets an
// import stopped by an error be repeated.
ConversationImport::Counts ConversationImport::importConversations(
    const Vault &vault, const QList<ImportedConversation> &conversations, const QString &folder, const QString &you)
{
    // The folder has to exist before its location is used for the name checks below.
    vault.ensureFolder(folder);
    const QString location = vault.resolve(folder);

    // Every id the vault's conversation notes record, wherever they were moved since.
    QSet<QString> known;
    // Scanned once, before any note is written; notes made by the loop are tracked through the set
    // of known ids instead.
    const VaultSnapshot snapshot = vault.scan();
    for (const Note &note : snapshot.notes)
        if (note.tags.contains(VaultSnapshot::conversationTag))
            if (const std::optional<KnownNote> read = readNote(note.url); read && read->id)
                known.insert(*read->id);

    Counts counts;
    for (const ImportedConversation &conversation : conversations) {
        // An empty id says nothing about identity and must not match, so such conversations go on
        // to the body check.
        if (!conversation.id.isEmpty() && known.contains(conversation.id)) {
            ++counts.skipped;
            continue;
        }
        QString base;
        try {
            // A title that can't form a file name must not stop the import; the note then takes
            // the plain fallback name, without its day.
            base = Vault::fileName(conversation.fileTitle());
        } catch (const VaultError &) {
            base = QStringLiteral("Conversation");
        }
        const QString body = conversation.markdown(you);
        // Also run for conversations that have an id, to recognise notes imported earlier without
        // one.
        if (holdsBody(location, base, body)) {
            ++counts.skipped;
            continue;
        }
        // Stays empty when there is no id, so the note later counts as one without a recorded id.
        QStringList frontmatter;
        if (!conversation.id.isEmpty())
            frontmatter << idKey + QStringLiteral(": ") + conversation.id;
        vault.createNote(base, body, {VaultSnapshot::conversationTag}, folder, frontmatter);
        // Recorded after the note was created, so a second conversation with this id in the same
        // list is skipped.
        if (!conversation.id.isEmpty())
            known.insert(conversation.id);
        // Each conversation adds to exactly one counter, so without an error the two add up to the
        // length of the list.
        ++counts.added;
    }
    return counts;
}

} // namespace zelk
