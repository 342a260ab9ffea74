/*
 * Checks how a conversation gets its title from the first message, and how the chat store writes
 * conversations to JSON files, lists them by vault, skips what it cannot read and removes them.
 * Each store test works in a temporary folder of its own, saving through the store or placing
 * bytes there by hand, and then looks at the files as well as the list. Chats made by the
 * conversation helper have a set update time, which makes the order of the list predictable. The
 * two tables run one test body over many inputs: messages with their titles, and variants of one
 * valid file with whether they are listed.
 */
#include "assistant/ChatStore.h"
#include "support/Errors.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zelk;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::str;

// Used as text only, so no such folder has to exist. Its slashes also show how the store escapes
// them in JSON.
const QString vault = u"/home/me/Notes"_s;

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// The constructor derives the title from the question and sets the update time itself. That time
// is replaced by a given one in whole seconds, since a fraction would be lost on saving and the
// chat read back would not compare equal. No message is added.
ChatConversation conversation(const QString &question, const char *updated, const QString &vaultPath = vault)
{
    ChatConversation chat(question, AssistantProvider::claude, vaultPath);
    chat.updated = at(updated);
    return chat;
}

// One message and the title expected from it. The name becomes part of the test's name, so it must
// be unique in the table and hold only letters, digits and underscores.
struct TitleCase
{
    const char *name;
    const char *message;
    const char *title;
};

class ChatTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ChatTitle, FromTheFirstMessage)
{
    EXPECT_EQ(ChatConversation(str(GetParam().message), AssistantProvider::codex, vault).title, str(GetParam().title));
}

// The title is the first line that is not empty; a message of line feeds alone is kept as it is.
// Up to 48 characters stay whole, blanks included. A longer line is cut to 48, then back to its
// last space, loses punctuation at both ends and gains an ellipsis. In 49CutAtLastSpace the last
// space within the first 48 is the fortieth character, so 39 remain. In spaceFirstOnly the sole
// space comes first, so nothing but the ellipsis is left. CRLF counts as one character, which is
// why it does not end a line.
INSTANTIATE_TEST_SUITE_P(
    EachMessage, ChatTitle,
    ::testing::Values(
        TitleCase{"firstLineWhole", "What did I plan this week?\nAnd next week?", "What did I plan this week?"},
        TitleCase{"exactly48", "123456789 123456789 123456789 123456789 12345678",
                  "123456789 123456789 123456789 123456789 12345678"},
        TitleCase{"49CutAtLastSpace", "123456789 123456789 123456789 123456789 123456789",
                  "123456789 123456789 123456789 123456789…"},
        TitleCase{"noSpaceCutAt48", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefgh",
                  "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv…"},
        TitleCase{"punctuationAtEndsTrimmed", "¿Where, exactly, did I put the notes of the meeting, yesterday?",
                  "Where, exactly, did I put the notes of the…"},
        TitleCase{"commaBeforeCut", "Please summarise these notes and list tasks, then dates",
                  "Please summarise these notes and list tasks…"},
        TitleCase{"fullStopBeforeCut", "Read the plan. Then the budget. Then tell me. Then everything else",
                  "Read the plan. Then the budget. Then tell me…"},
        TitleCase{"blanksNotTrimmed", "  spaced  ", "  spaced  "},
        TitleCase{"leadingEmptyLines", "\n\nSecond line\nthird", "Second line"},
        TitleCase{"onlyLineFeeds", "\n\n\n", "\n\n\n"},
        TitleCase{"crlfNotSplit", "one\r\ntwo", "one\r\ntwo"},
        TitleCase{"crlfThenLineFeed", "\none\r\ntwo\nthree", "one\r\ntwo"},
        TitleCase{"crBeforeCrlf", "one\r\r\ntwo", "one\r\r\ntwo"},
        TitleCase{"emptyMessage", "", ""},
        TitleCase{"spaceFirstOnly", " abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", "…"},
        // Characters, not code units: 48 flags are 96 code points.
        TitleCase{"graphemesCounted", "🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹"
                                      "🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹",
                  "🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹"
                  "🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹🇵🇹"}),
    [](const auto &info) { return std::string(info.param.name); });

// The first 12 characters here are exactly "Café au lait", yet the cut still goes back to the
// space before "lait". An e with a combining accent counts as one character: three of them fit a
// limit of 3, and a fourth forces a cut, made at the limit as there is no space.
TEST(ChatTitle, ShortenedKeepsAtMostLimitPlusEllipsis)
{
    EXPECT_EQ(ChatConversation::shortened(u"Café au lait, s'il vous plaît"_s, 12), u"Café au…"_s);
    EXPECT_EQ(ChatConversation::shortened(u"e\u0301e\u0301e\u0301"_s, 3), u"e\u0301e\u0301e\u0301"_s);
    EXPECT_EQ(ChatConversation::shortened(u"e\u0301e\u0301e\u0301e\u0301"_s, 3), u"e\u0301e\u0301e\u0301…"_s);
}

// Covers the file's name, rights and exact text as well as its content, because a change of format
// could still read back correctly with the same code and go unnoticed.
TEST(ChatStore, ConversationRoundTripsThroughItsFile)
{
    test::TempFolder support;
    const ChatStore store(support.path());
    ChatConversation chat = conversation(u"Where is the plan?"_s, "2026-03-01T09:30:00Z");
    chat.sessionID = u"0199a-session"_s;
    ChatMessage question(ChatMessage::Role::user, u"Where is the plan?"_s);
    ChatMessage answer(ChatMessage::Role::assistant, u"In [[Weekly plan]] — \"quoted\" 🚀\n"_s);
    // One tool with a detail and one without, so that both forms are written and read.
    answer.tools = {ChatToolUse{u"search_notes"_s, u"plan"_s}, ChatToolUse{u"list_tags"_s, std::nullopt}};
    ChatMessage failure(ChatMessage::Role::assistant, u"Claude isn't signed in."_s, true);
    chat.messages = {question, answer, failure};
    store.save(chat);

    // The file is named after the id in upper case and without braces. The order of chats with
    // equal times rests on these names.
    const QString file = support.file(u"chats/"_s + chat.id.toString(QUuid::WithoutBraces).toUpper() + u".json"_s);
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(store.fileOf(chat.id), file);
    // Conversations are private to their owner: neither the file nor its folder gives rights to
    // group or others.
    EXPECT_EQ(test::modeOf(file), 0600);
    EXPECT_EQ(test::modeOf(store.directory), 0700);
    // Saving a chat does not create the workspace folder, though its path can be asked for.
    EXPECT_FALSE(QFileInfo::exists(store.workspace()));

    const QByteArray bytes = support.read(u"chats/"_s + QFileInfo(file).fileName());
    // The JSON is compact, on a single line. The line feed inside the answer's text is written as
    // an escape, so no raw one may appear.
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.contains(R"("vaultPath":"\/home\/me\/Notes")")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(R"("updated":"2026-03-01T09:30:00Z")"));
    EXPECT_TRUE(bytes.contains(R"({"name":"list_tags"})"));

    const auto listed = store.conversations(vault);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first(), chat);
    EXPECT_EQ(listed.first().messages.at(1).tools, answer.tools);

    // Saving again replaces the file.
    chat.title = u"Renamed"_s;
    // The second version is also shorter than the first, so remains of the old text after the new
    // would make the file unreadable.
    chat.messages.removeLast();
    store.save(chat);
    EXPECT_EQ(store.conversations(vault), QList<ChatConversation>{chat});
}

// Looks at the raw JSON, since a missing key and a null both read back as no session and the list
// alone could not tell them apart.
TEST(ChatStore, NoSessionIsWrittenAsNoKey)
{
    test::TempFolder support;
    const ChatStore store(support.path());
    const ChatConversation chat = conversation(u"Hi"_s, "2026-03-01T09:30:00Z");
    store.save(chat);
    const QJsonObject object = QJsonDocument::fromJson(support.read(u"chats/"_s + QFileInfo(store.fileOf(chat.id)).fileName())).object();
    EXPECT_FALSE(object.contains(u"sessionID"_s));
    EXPECT_EQ(object.value(u"provider"_s), u"claude"_s);
    EXPECT_EQ(store.conversations(vault).value(0).sessionID, std::nullopt);
}

// A time of 09:30:00.250 comes back as 09:30:00. A chat in memory may therefore differ from its
// saved copy in this field.
TEST(ChatStore, DatesAreKeptToTheSecond)
{
    test::TempFolder support;
    const ChatStore store(support.path());
    ChatConversation chat = conversation(u"Hi"_s, "2026-03-01T09:30:00Z");
    chat.updated = chat.updated.addMSecs(250);
    store.save(chat);
    const ChatConversation read = store.conversations(vault).value(0);
    EXPECT_NE(read, chat);
    EXPECT_EQ(read.updated, at("2026-03-01T09:30:00Z"));
}

// The third of March comes first, then the second, then the three chats that share the first of
// March. Ids differ from run to run, so the expected order of those three is worked out from their
// file names.
TEST(ChatStore, ListsOneVaultNewestFirstWithStableTies)
{
    test::TempFolder support;
    const ChatStore store(support.path());
    QList<ChatConversation> saved;
    for (const char *updated : {"2026-03-01T09:00:00Z", "2026-03-02T09:00:00Z", "2026-03-01T09:00:00Z",
                                "2026-03-03T09:00:00Z", "2026-03-01T09:00:00Z"})
        saved.append(conversation(u"Question"_s, updated));
    for (const ChatConversation &chat : saved)
        store.save(chat);
    // Both of these are newer than the five, so they would head the list if the vault filter let
    // them through.
    store.save(conversation(u"Elsewhere"_s, "2026-03-04T09:00:00Z", u"/home/me/Other"_s));
    store.save(conversation(u"Same with slash"_s, "2026-03-04T09:00:00Z", vault + u'/'));

    const auto listed = store.conversations(vault);
    ASSERT_EQ(listed.size(), 5);
    EXPECT_EQ(listed.at(0).id, saved.at(3).id);
    EXPECT_EQ(listed.at(1).id, saved.at(1).id);
    // Equal times: in the order of their file names, the upper-case ids.
    QStringList tied;
    for (int i : {0, 2, 4})
        tied << QFileInfo(store.fileOf(saved.at(i).id)).fileName();
    tied.sort();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QFileInfo(store.fileOf(listed.at(2 + i).id)).fileName(), tied.at(i));
    // Paths are compared as plain text: a trailing slash makes another vault, which holds the one
    // chat saved under that spelling.
    EXPECT_EQ(store.conversations(vault + u'/').size(), 1);
    EXPECT_EQ(store.conversations(u"/home/me/Other"_s).value(0).title, u"Elsewhere"_s);
}

// Gives one valid conversation file, optionally with one piece of text swapped. Every occurrence
// is replaced and a text that is not found changes nothing, so a case must quote its target
// exactly. "0F0E0D0C" touches the conversation's id alone, because the message's id starts with
// 1F. An empty replacement removes the text.
QByteArray validFile(const char *replace = nullptr, const char *with = nullptr)
{
    QByteArray text = R"({"id":"0F0E0D0C-0B0A-4908-8706-050403020100","title":"T","provider":"codex",)"
                      R"("vaultPath":"\/home\/me\/Notes","updated":"2026-03-01T09:30:00Z","messages":[)"
                      R"({"id":"1F0E0D0C-0B0A-4908-8706-050403020100","role":"assistant","text":"A",)"
                      R"("tools":[{"name":"read_note","detail":"Plan.md"}],"isFailure":false}]})";
    if (replace)
        text.replace(replace, with);
    return text;
}

// The bytes are put under fileName beside a good chat, and listed says whether the store should
// show them.
struct FileCase
{
    const char *name;
    const char *fileName;
    QByteArray bytes;
    bool listed;
};

class ChatStoreFile : public ::testing::TestWithParam<FileCase> {};

// Every file is checked beside a good one: a bad file is skipped and the rest still listed.
TEST_P(ChatStoreFile, ReadOrSkipped)
{
    test::TempFolder support;
    const ChatStore store(support.path());
    // Dated in January, before the sample's first of March, so the good chat is last whether or
    // not the sample is listed.
    const ChatConversation good = conversation(u"Good"_s, "2026-01-01T00:00:00Z");
    store.save(good);
    support.write(u"chats/"_s + QString::fromUtf8(GetParam().fileName), GetParam().bytes);

    const auto listed = store.conversations(vault);
    ASSERT_EQ(listed.size(), GetParam().listed ? 2 : 1);
    EXPECT_EQ(listed.last(), good);
    if (GetParam().listed) {
        // Ids are compared as values and not as text, so the sample with a lower-case id matches
        // as well.
        EXPECT_EQ(listed.first().id, QUuid::fromString(u"0F0E0D0C-0B0A-4908-8706-050403020100"_s));
    }
}

// The extension must be exactly ".json", case included, but the name need not match the id.
// Unknown keys, a null session and a tool without detail are accepted, and 10:30:00+01:00 is read
// as the same moment as 09:30:00Z. A required key that is missing, a value of the wrong type, an
// unknown provider or role, a fraction of a second or a time without zone rules out the whole
// file, even if the fault lies in a single message or tool.
INSTANTIATE_TEST_SUITE_P(
    EachFile, ChatStoreFile,
    ::testing::Values(
        FileCase{"valid", "0F0E0D0C-0B0A-4908-8706-050403020100.json", validFile(), true},
        FileCase{"nameNotChecked", "any.json", validFile(), true},
        FileCase{"lowerCaseIdRead", "x.json", validFile("0F0E0D0C", "0f0e0d0c"), true},
        FileCase{"unknownKeysIgnored", "x.json", validFile(R"("title")", R"("pinned":true,"title")"), true},
        FileCase{"numericOffset", "x.json", validFile("09:30:00Z", "10:30:00+01:00"), true},
        FileCase{"nullSession", "x.json", validFile(R"("title")", R"("sessionID":null,"title")"), true},
        FileCase{"toolWithoutDetail", "x.json", validFile(R"(,"detail":"Plan.md")", ""), true},
        FileCase{"otherExtension", "x.JSON", validFile(), false},
        FileCase{"noExtension", "x", validFile(), false},
        FileCase{"backupExtension", "x.json.bak", validFile(), false},
        FileCase{"notJson", "x.json", "{\"id\":", false},
        FileCase{"notUtf8", "x.json", validFile(R"("T")", "\"\xFF\""), false},
        FileCase{"missingTitle", "x.json", validFile(R"("title":"T",)", ""), false},
        FileCase{"missingTools", "x.json", validFile(R"("tools":[{"name":"read_note","detail":"Plan.md"}],)", ""), false},
        FileCase{"badId", "x.json", validFile("0F0E0D0C-0B0A", "0F0E0D0C0B0A"), false},
        FileCase{"bracedId", "x.json", validFile(R"("0F0E0D0C-0B0A-4908-8706-050403020100")",
                                                 R"("{0F0E0D0C-0B0A-4908-8706-050403020100}")"), false},
        FileCase{"unknownProvider", "x.json", validFile(R"("codex")", R"("gemini")"), false},
        FileCase{"unknownRole", "x.json", validFile(R"("assistant")", R"("system")"), false},
        FileCase{"fractionalSeconds", "x.json", validFile("09:30:00Z", "09:30:00.5Z"), false},
        FileCase{"noZone", "x.json", validFile("09:30:00Z", "09:30:00"), false},
        FileCase{"sessionNumber", "x.json", validFile(R"("title")", R"("sessionID":7,"title")"), false},
        FileCase{"failureAsText", "x.json", validFile(R"("isFailure":false)", R"("isFailure":"false")"), false},
        FileCase{"detailNumber", "x.json", validFile(R"("detail":"Plan.md")", R"("detail":3)"), false},
        FileCase{"toolWithoutName", "x.json", validFile(R"("name":"read_note",)", ""), false},
        FileCase{"messageNotObject", "x.json", validFile(R"([{"id":"1F)", R"(["x",{"id":"1F)"), false},
        FileCase{"topLevelArray", "x.json", "[]", false}),
    [](const auto &info) { return std::string(info.param.name); });

// Listing before anything is saved gives nothing and does not create the folder.
TEST(ChatStore, WorkspaceFolderAndMissingFolderAreNoConversations)
{
    test::TempFolder support;
    const ChatStore store(support.path());
    EXPECT_TRUE(store.conversations(vault).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(store.directory));
    support.mkdir(u"chats/workspace"_s);
    support.mkdir(u"chats/folder.json"_s);
    // The folder and the pipe have names that would pass as chats, but neither is a regular file.
    // Opening a pipe for reading normally blocks until something writes to it, so a store that
    // went by name alone could hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(support.file(u"chats/pipe.json"_s)).constData(), 0600), 0);
    EXPECT_TRUE(store.conversations(vault).isEmpty());
    EXPECT_EQ(store.workspace(), support.file(u"chats/workspace"_s));
}

// Removing a chat a second time throws, as its file is gone. The folder stays even after the last
// chat has been removed.
TEST(ChatStore, DeleteRemovesTheFileOnly)
{
    test::TempFolder support;
    const ChatStore store(support.path());
    const ChatConversation first = conversation(u"One"_s, "2026-03-01T09:30:00Z");
    const ChatConversation second = conversation(u"Two"_s, "2026-03-01T09:31:00Z");
    store.save(first);
    store.save(second);
    store.remove(first.id);
    EXPECT_EQ(store.conversations(vault), QList<ChatConversation>{second});
    EXPECT_FALSE(QFileInfo::exists(store.fileOf(first.id)));
    EXPECT_THROW(store.remove(first.id), FileError);
    store.remove(second.id);
    EXPECT_TRUE(QFileInfo(store.directory).isDir());
}

// A plain file stands where the folder should be. The save must report this by throwing, and must
// leave that file's content alone.
TEST(ChatStore, SaveFailsWhenTheFolderCannotBeMade)
{
    test::TempFolder support;
    support.write(u"chats"_s, "not a folder");
    const ChatStore store(support.path());
    EXPECT_THROW(store.save(conversation(u"Hi"_s, "2026-03-01T09:30:00Z")), FileError);
    EXPECT_EQ(support.read(u"chats"_s), "not a folder");
}

// The vault path is kept as given, even a relative one, and two chats with the same question still
// get different ids.
TEST(ChatStore, NewConversationStartsEmpty)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const ChatConversation chat(u"Hello"_s, AssistantProvider::codex, u"relative/vault"_s);
    EXPECT_FALSE(chat.id.isNull());
    EXPECT_TRUE(chat.messages.isEmpty());
    EXPECT_EQ(chat.sessionID, std::nullopt);
    EXPECT_EQ(chat.vaultPath, u"relative/vault"_s);
    // The second of slack allows for an update time cut to whole seconds, which could lie just
    // before the moment noted above.
    EXPECT_GE(chat.updated, before.addSecs(-1));
    EXPECT_NE(ChatConversation(u"Hello"_s, AssistantProvider::codex, vault).id, chat.id);
    const ChatMessage message(ChatMessage::Role::assistant, QString());
    EXPECT_TRUE(message.tools.isEmpty());
    EXPECT_FALSE(message.isFailure);
}

} // namespace
