/*
 * Checks how chat exports are read and turned into notes: from plain JSON or a zip archive to a
 * list of conversations, and from there to Markdown files in a vault. The two constant lists state
 * what the fixture exports must yield, and several tests reach the same lists by different routes,
 * so a difference points to the route. The import tests then run twice over the same
 * conversations, since a second run must add nothing. The archives are made with the zip and
 * python3 programs, which must be installed.
 */
#include "ServicesFixture.h"
#include "services/ConversationImport.h"
#include "services/Sources.h"

#include "TestSupport.h"
#include "support/FileMove.h"
#include "vault/Vault.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

using Message = ImportedConversation::Message;

// Accepts times with or without fractions of a second, and the trailing Z makes the result UTC.
QDateTime utc(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs); }

ImportedConversation conversation(const char *title, const char *date, const char *provider,
                                  QList<Message> messages, const char *id)
{
    return {QString::fromUtf8(title), utc(date), QString::fromLatin1(provider), std::move(messages), QString::fromLatin1(id)};
}

// The flag tells who speaks: true is the user, false the service. The Markdown puts the name of
// the user or the provider above the text accordingly.
Message user(const char *text) { return {true, QString::fromUtf8(text)}; }
Message service(const char *text) { return {false, QString::fromUtf8(text)}; }

// What the ChatGPT fixture must yield, in order. The two chats called "New chat" share a title and
// a day but have different ids, which the import test relies on. Where the export has no usable
// title or date, "Conversation" and the start of 1970 stand in.
const QList<ImportedConversation> chatGPTConversations{
    conversation("Planting tulips", "2024-06-01T12:00:00.500Z", "ChatGPT",
                 {user("How deep should I plant tulips?"), service("About 15 cm deep,\npointy end up.")},
                 "6a1f0c2e-0001-4000-8000-000000000001"),
    conversation("New chat", "2024-06-01T13:53:20Z", "ChatGPT", {user("Hi"), service("Hello! How can I help?")},
                 "6a1f0c2e-0002-4000-8000-000000000002"),
    conversation("New chat", "2024-06-01T16:40:00Z", "ChatGPT", {user("A second chat on the same day"), service("Noted.")},
                 "6a1f0c2e-0003-4000-8000-000000000003"),
    conversation("Conversation", "1970-01-01T00:00:00Z", "ChatGPT",
                 {user("Undated and untitled"), service("Parents that loop end the walk.")},
                 "6a1f0c2e-0004-4000-8000-000000000004"),
};

// What the Claude fixture must yield. Two answers in a row stay two messages and are not joined,
// and an unreadable date becomes the start of 1970 without losing the conversation.
const QList<ImportedConversation> claudeConversations{
    conversation("Tax questions", "2024-03-05T09:15:30.123Z", "Claude",
                 {user("Can I deduct my home office?"), service("It depends on where you live."),
                  service("Ask a tax adviser to be sure.")},
                 "0b9d3f6e-1111-4aaa-9bbb-000000000001"),
    conversation("Conversation", "2024-03-06T21:30:00Z", "Claude",
                 {user("Untitled, dated without fractions"), service("Every other sender is the service.")},
                 "0b9d3f6e-1111-4aaa-9bbb-000000000002"),
    conversation("Bad date", "1970-01-01T00:00:00Z", "Claude", {user("When was this?")},
                 "0b9d3f6e-1111-4aaa-9bbb-000000000004"),
};

QString exportFixture(const char *name) { return fixturePath(QStringLiteral("conversations/") + QLatin1String(name)); }

// Packs the folder's contents with the real zip program, folder structure kept.
QString zipFolder(const TempFolder &folder, const QString &content, const QString &archive,
                  const QStringList &options = {})
{
    // Runs inside the content folder and packs ".", so member names are relative to it and do not
    // include the path of the temporary folder.
    run(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-r")} + options
                                    + QStringList{folder.file(archive), QStringLiteral(".")},
         folder.file(content));
    return folder.file(archive);
}

// An archive whose single member has exactly this name, which zip itself would clean up.
QString craftedArchive(const TempFolder &folder, const QString &member, const QByteArray &bytes)
{
    const QString archive = folder.file(QStringLiteral("crafted.zip"));
    // With -c, the arguments after the code start at sys.argv[1]: the archive, the member name and
    // the file whose bytes go in. The files have fixed names, so a test needs a folder of its own
    // for each crafted archive.
    run(QStringLiteral("python3"),
         {QStringLiteral("-c"),
          QStringLiteral("import sys, zipfile\n"
                         "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr(sys.argv[2], open(sys.argv[3], 'rb').read())"),
          archive, member, folder.write(QStringLiteral("member.bin"), bytes)});
    return archive;
}

// Passes only if the call throws the unknown-format error with its exact message. A call that
// returns normally is recorded as a failure, and an exception of another type leaves the function
// and fails the test.
template<typename Call>
void expectUnknownFormat(Call call)
{
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const ConversationImportError &error) {
        EXPECT_EQ(error, ConversationImportError::unknownFormat());
        EXPECT_EQ(error.description(),
                  QStringLiteral("That file isn't a ChatGPT or Claude export. Look for conversations.json."));
    }
}

class ConversationImportTest : public ::testing::Test
{
protected:
    // File titles begin with a local day, so the zone has to be fixed. The chat from 21:30 UTC on
    // 6 March would already fall on 7 March in a zone three hours ahead.
    SystemZone zone{"UTC"};
};

} // namespace

TEST_F(ConversationImportTest, ReadsChatGPTAlongTheCurrentBranch)
{
    // Only the path to the current node counts: the regenerated answer, system and tool
    // messages, a picture-only message and unreadable conversations are left out.
    EXPECT_EQ(ConversationImport::read(exportFixture("chatgpt.json")), chatGPTConversations);
}

TEST_F(ConversationImportTest, ReadsClaude)
{
    EXPECT_EQ(ConversationImport::read(exportFixture("claude.json")), claudeConversations);
}

TEST_F(ConversationImportTest, AnyOtherExtensionIsReadAsJson)
{
    TempFolder folder;
    // The extension picks the reader: a zip archive is unpacked, and other names are tried as
    // JSON.
    const QString renamed = folder.write(QStringLiteral("export.txt"), fixture(QStringLiteral("conversations/claude.json")));
    EXPECT_EQ(ConversationImport::read(renamed), claudeConversations);
    // A file that cannot be opened is a FileError, distinct from a file that opens but is no
    // export.
    EXPECT_THROW(ConversationImport::read(folder.file(QStringLiteral("missing.json"))), FileError);
}

struct ParseCase
{
    const char *name;
    const char *json;
};

// Makes GoogleTest show the name of the case in its messages instead of the raw bytes of the
// struct.
void PrintTo(const ParseCase &row, std::ostream *out) { *out << row.name; }

class ConversationParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ConversationParse, RefusesWhatIsNoExport)
{
    // GetParam is a static member, so the lambda can call it without capturing anything.
    expectUnknownFormat([] { ConversationImport::parse(QByteArray(GetParam().json)); });
}

// One bad element refuses the whole array, even after a good one (OneElementNoObject). The first
// object decides the format, so a later one with a mapping does not help (UnknownFirstObject). A
// number written .5 is not valid JSON and is refused too. The lambda at the end names the tests,
// and those names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversationParse,
    ::testing::Values(ParseCase{"NotJson", "conversations"}, ParseCase{"Object", R"({"mapping": {}})"},
                      ParseCase{"ArrayOfNumbers", "[1, 2]"},
                      ParseCase{"OneElementNoObject", R"([{"mapping": {}, "current_node": "a"}, 3])"},
                      ParseCase{"UnknownFirstObject", R"([{"title": "x"}, {"mapping": {}}])"},
                      ParseCase{"LenientJson", "[{\"mapping\": {}, \"title\": .5}]"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConversationImportTest, EmptyArrayIsNoError)
{
    // An export with nothing in it is still an export, so the result is an empty list and not the
    // unknown-format error.
    EXPECT_TRUE(ConversationImport::parse("[]").isEmpty());
    EXPECT_TRUE(ConversationImport::parse(" [ ]\n").isEmpty());
}

TEST_F(ConversationImportTest, ReadsAnArchiveMadeWithZip)
{
    // A ChatGPT export as downloaded: the conversations beside other JSON files and pages.
    TempFolder folder;
    folder.write(QStringLiteral("export/conversations.json"), fixture(QStringLiteral("conversations/chatgpt.json")));
    folder.write(QStringLiteral("export/shared_conversations.json"),
                 fixture(QStringLiteral("conversations/shared_conversations.json")));
    folder.write(QStringLiteral("export/user.json"), R"({"id": "user-1"})");
    folder.write(QStringLiteral("export/chat.html"), "<html></html>");
    // The extension is in capitals to show that archives are recognised in any case. The shared
    // conversations file also has the word in its name, yet it must neither add to the result nor
    // make the reading fail.
    const QString archive = zipFolder(folder, QStringLiteral("export"), QStringLiteral("Export.ZIP"));
    EXPECT_EQ(ConversationImport::read(archive), chatGPTConversations);
}

TEST_F(ConversationImportTest, ArchiveMembersWithTheSameNameInTwoFoldersAreBothRead)
{
    TempFolder folder;
    // The b folder is written first, so the expected order cannot come from the order of creation.
    folder.write(QStringLiteral("export/b/conversations.json"), fixture(QStringLiteral("conversations/chatgpt.json")));
    folder.write(QStringLiteral("export/a/conversations.json"), fixture(QStringLiteral("conversations/claude.json")));
    const QString archive = zipFolder(folder, QStringLiteral("export"), QStringLiteral("export.zip"));
    // In member path order: a/ before b/.
    EXPECT_EQ(ConversationImport::read(archive), claudeConversations + chatGPTConversations);
}

TEST_F(ConversationImportTest, ArchiveWithoutAnExport)
{
    TempFolder folder;
    // The text "[]" would parse as an empty export, but the member is no .json file and must be
    // passed over.
    folder.write(QStringLiteral("export/notes.txt"), "[]");
    folder.write(QStringLiteral("export/shared_conversations.json"),
                 fixture(QStringLiteral("conversations/shared_conversations.json")));
    expectUnknownFormat([&] { ConversationImport::read(zipFolder(folder, QStringLiteral("export"), QStringLiteral("export.zip"))); });
    // A name ending in .zip with other content counts as an unknown format, while the missing file
    // below is a FileError.
    expectUnknownFormat([&] { ConversationImport::read(folder.write(QStringLiteral("fake.zip"), "not an archive")); });
    EXPECT_THROW(ConversationImport::read(folder.file(QStringLiteral("missing.zip"))), FileError);
}

TEST_F(ConversationImportTest, ArchiveLinksAreNeverRead)
{
    // A link's content is its target, here the text of an empty export.
    TempFolder folder;
    folder.mkdir(QStringLiteral("export"));
    ASSERT_TRUE(QFile::link(QStringLiteral("[]"), folder.file(QStringLiteral("export/conversations.json"))));
    // The option stores the link itself. Without it zip would follow the link, whose target does
    // not exist.
    const QString archive = zipFolder(folder, QStringLiteral("export"), QStringLiteral("export.zip"), {QStringLiteral("--symlinks")});
    // If the link were read, its text would parse as an empty list and no error would appear. The
    // error therefore shows that the member was skipped.
    expectUnknownFormat([&] { ConversationImport::read(archive); });
}

struct MemberCase
{
    const char *name;
    const char *member;
    // Whether the member must be read. The content is the same valid export in each case, so the
    // name alone decides.
    bool read;
};

void PrintTo(const MemberCase &row, std::ostream *out) { *out << row.name; }

class ConversationArchiveMember : public ::testing::TestWithParam<MemberCase> {};

TEST_P(ConversationArchiveMember, OnlyPlainRelativeNamesAreRead)
{
    // This suite does not derive from ConversationImportTest and so has to set the zone itself.
    SystemZone zone("UTC");
    TempFolder folder;
    const QString archive = craftedArchive(folder, QString::fromUtf8(GetParam().member),
                                           fixture(QStringLiteral("conversations/claude.json")));
    if (GetParam().read)
        EXPECT_EQ(ConversationImport::read(archive), claudeConversations);
    else
        expectUnknownFormat([&] { ConversationImport::read(archive); });
}

// The word may stand anywhere in the path, even in a folder name, but the extension must be lower
// case. Names that climb with "..", start at the root or carry a drive letter are refused, also
// when the ".." comes after an ordinary folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversationArchiveMember,
    ::testing::Values(MemberCase{"Nested", "data/2024/conversations.json", true},
                      MemberCase{"NameAroundTheWord", "my-conversations-2024.json", true},
                      MemberCase{"FolderNamedAfterIt", "conversations/part1.json", true},
                      MemberCase{"UpperCaseExtension", "conversations.JSON", false},
                      MemberCase{"ParentFolder", "../conversations.json", false},
                      MemberCase{"ParentInside", "export/../../conversations.json", false},
                      MemberCase{"Absolute", "/tmp/conversations.json", false},
                      MemberCase{"DriveLetter", "C:/conversations.json", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConversationImportTest, NamesAndMarkdown)
{
    const ImportedConversation &tulips = chatGPTConversations[0];
    EXPECT_EQ(tulips.fileTitle(), QStringLiteral("2024-06-01 Planting tulips"));
    // Noon UTC is two in the morning of the next day in this zone, 14 hours ahead, so the same
    // chat gets another date.
    EXPECT_EQ(tulips.fileTitle(QTimeZone("Pacific/Kiritimati")), QStringLiteral("2024-06-02 Planting tulips"));
    // The given name stands for the user and the provider for the service. A rule separates two
    // messages, none follows the last, and the text ends with one line break.
    EXPECT_EQ(tulips.markdown(QStringLiteral("Ana")),
              QStringLiteral("**Ana:**\n\nHow deep should I plant tulips?\n\n---\n\n**ChatGPT:**\n\nAbout 15 cm deep,\npointy end up.\n"));
}

TEST_F(ConversationImportTest, ImportsEachConversationOnce)
{
    TempFolder folder;
    const Vault vault(folder.path());
    const QString into = QStringLiteral("Sources/Conversations");
    const QList<ImportedConversation> all = ConversationImport::read(exportFixture("chatgpt.json"))
                                            + ConversationImport::read(exportFixture("claude.json"));
    // The counts are the notes added and the conversations skipped as already known: four from
    // ChatGPT and three from Claude make seven.
    EXPECT_EQ(ConversationImport::importConversations(vault, all, into, QStringLiteral("You")),
              (ConversationImport::Counts{7, 0}));

    QStringList names = QDir(folder.file(into)).entryList(QDir::Files, QDir::Name);
    // Two different chats of one day with the same title are both kept.
    EXPECT_EQ(names, strings({"1970-01-01 Bad date.md", "1970-01-01 Conversation.md", "2024-03-05 Tax questions.md",
                              "2024-03-06 Conversation.md", "2024-06-01 New chat 2.md", "2024-06-01 New chat.md",
                              "2024-06-01 Planting tulips.md"}));
    EXPECT_EQ(QString::fromUtf8(folder.read(into + QStringLiteral("/2024-06-01 Planting tulips.md"))),
              QStringLiteral("---\ntags: [ai-conversation]\nconversation-id: 6a1f0c2e-0001-4000-8000-000000000001\n---\n"
                             "**You:**\n\nHow deep should I plant tulips?\n\n---\n\n**ChatGPT:**\n\nAbout 15 cm deep,\npointy end up.\n"));
    // The id ending in 3 shows that the later chat got the number, while the first one kept the
    // plain name.
    EXPECT_EQ(QString::fromUtf8(folder.read(into + QStringLiteral("/2024-06-01 New chat 2.md"))),
              QStringLiteral("---\ntags: [ai-conversation]\nconversation-id: 6a1f0c2e-0003-4000-8000-000000000003\n---\n"
                             "**You:**\n\nA second chat on the same day\n\n---\n\n**ChatGPT:**\n\nNoted.\n"));
    EXPECT_EQ(Sources::unprocessedConversations(vault.scan()).size(), 7);

    // Again, also after a note was filed elsewhere and another renamed: nothing is added.
    vault.move(into + QStringLiteral("/2024-06-01 New chat.md"), QStringLiteral("Archive"));
    vault.rename(into + QStringLiteral("/2024-03-05 Tax questions.md"), QStringLiteral("Taxes"));
    // Neither path nor file name may decide what is known. One note now lies outside the target
    // folder and another has a new name, so they have to be found across the vault by the id in
    // their front matter.
    EXPECT_EQ(ConversationImport::importConversations(vault, all, into, QStringLiteral("You")),
              (ConversationImport::Counts{0, 7}));
    EXPECT_EQ(vault.scan().notes.size(), 7);
}

TEST_F(ConversationImportTest, ConversationsWithoutAnIdAreKnownByTheirText)
{
    TempFolder folder;
    const Vault vault(folder.path());
    const QString into = QStringLiteral("Inbox/Conversations");
    // Both chats have the same title and the same UTC day, and so the same file title. Without an
    // id only their text tells them apart.
    ImportedConversation first = conversation("Recipe", "2024-05-01T10:00:00Z", "Claude", {user("Pancakes?")}, "");
    ImportedConversation second = conversation("Recipe", "2024-05-01T18:00:00Z", "Claude", {user("Waffles?")}, "");
    // As an import that recorded no id left it.
    folder.writeText(into + QStringLiteral("/2024-05-01 Recipe.md"),
                     QStringLiteral("---\ntags: [ai-conversation]\n---\n") + first.markdown(QStringLiteral("You")));

    // The first is already in the vault, the second is new, and its repeat is known by then: one
    // added, two skipped. Notes made during a run must therefore count as known within that run.
    EXPECT_EQ(ConversationImport::importConversations(vault, {first, second, second}, into, QStringLiteral("You")),
              (ConversationImport::Counts{1, 2}));
    EXPECT_EQ(QDir(folder.file(into)).entryList(QDir::Files, QDir::Name),
              strings({"2024-05-01 Recipe 2.md", "2024-05-01 Recipe.md"}));
    // The other way round and in a later run, both are recognised by text, including the one
    // stored under a numbered name.
    EXPECT_EQ(ConversationImport::importConversations(vault, {second, first}, into, QStringLiteral("You")),
              (ConversationImport::Counts{0, 2}));

    // One id given twice in one import makes one note.
    ImportedConversation withId = conversation("Recipe", "2024-05-01T19:00:00Z", "Claude", {user("Crêpes?")}, "c-1");
    EXPECT_EQ(ConversationImport::importConversations(vault, {withId, withId}, into, QStringLiteral("You")),
              (ConversationImport::Counts{1, 1}));
    // The two earlier notes hold the plain name and number 2, so this one gets the next free
    // number.
    EXPECT_TRUE(FileMove::exists(folder.file(into + QStringLiteral("/2024-05-01 Recipe 3.md"))));
}
