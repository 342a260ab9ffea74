/*
 * Takes the AI access record through its JSON file, ai-access.json, and back, and checks what each
 * operation leaves on disk. Many tests put chosen bytes into a temporary folder, load them and
 * compare the result with a whole expected record. Two parameterized suites drive that path from
 * tables, one row per file content and one row per capability. The save and patch tests also read
 * the raw file, since a load alone would not show a dropped key, a changed layout or a lost file
 * mode.
 */
#include "ai/AIAccess.h"
#include "ai/AIRules.h"
#include "support/SupportDirectory.h"
#include "support/Errors.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zelk;
using namespace Qt::Literals::StringLiterals;

namespace {

// One test calls this twice on the same folder, so it counts on the write replacing the earlier
// bytes.
AIAccess loadFrom(const test::TempFolder &folder, const QByteArray &bytes)
{
    folder.write(u"ai-access.json"_s, bytes);
    return AIAccess::load(folder.path());
}

// The record's field for each capability, written out here so a mix-up in the code shows.
bool &flagOf(AIAccess &access, AICapability capability)
{
    // The capability's numeric value is the index, so this order has to follow the enum: read is
    // 0, search 1, file 2. A new capability needs its pointer at the matching position, or the
    // lookup lands on a neighbour's flag or past the end.
    bool *flags[] = {&access.canRead, &access.canSearch, &access.canFile, &access.canCreateNotes,
                     &access.canCreateFolders, &access.canAppend, &access.canEditNotes,
                     &access.canManageTasks, &access.canEditDiagrams, &access.canManageFolders,
                     &access.canTrash, &access.canSync, &access.canReadEmail, &access.canDraftEmail,
                     &access.canManageEmail};
    // The result is a reference into the caller's record, which lets tests flip a flag through it.
    return *flags[int(capability)];
}

using test::modeOf;

} // namespace

// A record built from nothing is also what load falls back to, so these values decide what an
// assistant may do when there is no usable file.
TEST(AIAccess, DefaultsOnlyReadAndSearchAndBothAssistants)
{
    const AIAccess access;
    EXPECT_FALSE(access.vaultPath);
    for (AICapability capability : allAICapabilities) {
        const bool on = capability == AICapability::read || capability == AICapability::search;
        // The refusal text is printed on failure to show which capability was wrong.
        EXPECT_EQ(access.allows(capability), on) << turnedOffMessage(capability).toStdString();
    }
    EXPECT_TRUE(access.allowsClaude);
    EXPECT_TRUE(access.allowsCodex);
    EXPECT_EQ(access.approval, ApprovalLevel::always);
}

TEST(AIAccess, AllowsReadsTheMatchingFlag)
{
    // Each capability must reach its own flag and no other.
    for (AICapability capability : allAICapabilities) {
        AIAccess access;
        // Read and search start switched on, so both are cleared to reach a record that allows
        // nothing.
        access.canRead = access.canSearch = false;
        int on = 0;
        for (AICapability other : allAICapabilities)
            on += access.allows(other);
        // Stops here if the baseline is not empty, because a flag that was already on would blur
        // which one the next step reached.
        ASSERT_EQ(on, 0);
        // With exactly one field set, allows() has to say yes for that capability and no for the
        // other fourteen.
        flagOf(access, capability) = true;
        for (AICapability other : allAICapabilities)
            EXPECT_EQ(access.allows(other), other == capability);
    }
}

// One row per file: the record it loads as.
struct LoadCase
{
    // Used as the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    QByteArray file;
    // A function rather than a finished record: it is called when the test runs, and both named
    // functions and lambdas fit.
    std::function<AIAccess()> expected;
};

// Empty on purpose: the fixture only ties the suite to its row type.
class AIAccessLoading : public ::testing::TestWithParam<LoadCase>
{
};

// The whole record is compared, so a key that also changed some other field would fail its row.
TEST_P(AIAccessLoading, KeyByKey)
{
    test::TempFolder folder;
    EXPECT_EQ(loadFrom(folder, GetParam().file), GetParam().expected());
}

// Shared by four rows that spell the same settings differently. Read and search stay on from the
// defaults; trash is the one permission added.
AIAccess trashOnly()
{
    AIAccess access;
    access.vaultPath = u"/home/me/Vault"_s;
    access.canTrash = true;
    return access;
}

// The path, approval, Codex flag and read flag all differ from the defaults, so a load that
// skipped one of these keys would not match.
AIAccess trustedWithoutReadingOrCodex()
{
    AIAccess access;
    access.vaultPath = u"/v"_s;
    access.approval = ApprovalLevel::trusted;
    access.allowsCodex = false;
    access.canRead = false;
    return access;
}

// A null value counts as a missing key and takes the default, unlike a value of the wrong kind,
// which spoils the whole file. Unknown keys are passed over, and "\/" reads as a plain slash.
INSTANTIATE_TEST_SUITE_P(
    EachFile, AIAccessLoading,
    ::testing::Values(
        LoadCase{"emptyObject", "{}", [] { return AIAccess{}; }},
        LoadCase{"onlyPathAndTrash", R"({"vaultPath": "/home/me/Vault", "canTrash": true})", trashOnly},
        LoadCase{"escapedSlashes", R"({"vaultPath":"\/home\/me\/Vault","canTrash":true})", trashOnly},
        LoadCase{"nullsTakeDefaults", R"({"canRead": null, "canFile": null, "approval": null, "vaultPath": null})",
                 [] { return AIAccess{}; }},
        LoadCase{"unknownKeyIgnored", R"({"theme": "dark", "canTrash": true, "vaultPath": "/home/me/Vault"})", trashOnly},
        LoadCase{"otherValues", R"({"vaultPath": "/v", "approval": "trusted", "allowsCodex": false, "canRead": false})",
                 trustedWithoutReadingOrCodex},
        // Editors on some systems start a hand-written file with a byte-order mark.
        LoadCase{"byteOrderMark", "\xEF\xBB\xBF{\"vaultPath\": \"/home/me/Vault\", \"canTrash\": true}\n", trashOnly}),
    [](const auto &info) { return std::string(info.param.name); });

// One row per capability: its key in the file, written out here so a mix-up in the code shows.
struct FlagCase
{
    AICapability capability;
    // Also serves as the test's name, so a failing row shows the key at once.
    const char *key;
};

class AIAccessFlag : public ::testing::TestWithParam<FlagCase>
{
};

// Checks one key in both directions: file to field first, then field to file.
TEST_P(AIAccessFlag, ReachesItsOwnField)
{
    const auto [capability, key] = GetParam();
    AIAccess expected;
    // The value is the opposite of the default, so an ignored key cannot pass. For read, which
    // starts on, the file becomes {"canRead": false}; for trash it becomes {"canTrash": true}.
    flagOf(expected, capability) = !flagOf(expected, capability);
    test::TempFolder folder;
    const QByteArray file = "{\"" + QByteArray(key) + "\": " + (flagOf(expected, capability) ? "true" : "false") + "}";
    EXPECT_EQ(loadFrom(folder, file), expected) << key;

    expected.save(folder.path());
    // The saved file is parsed here without AIAccess::load, so a wrong key used by both save and
    // load cannot cancel itself out.
    const QJsonObject saved = QJsonDocument::fromJson(folder.read(u"ai-access.json"_s)).object();
    EXPECT_EQ(saved.value(QLatin1StringView(key)), QJsonValue(flagOf(expected, capability))) << key;
}

// The rows are written by hand and not built from allAICapabilities, so a new capability needs its
// own row here.
INSTANTIATE_TEST_SUITE_P(
    EachCapability, AIAccessFlag,
    ::testing::Values(FlagCase{AICapability::read, "canRead"}, FlagCase{AICapability::search, "canSearch"},
                      FlagCase{AICapability::file, "canFile"}, FlagCase{AICapability::createNotes, "canCreateNotes"},
                      FlagCase{AICapability::createFolders, "canCreateFolders"}, FlagCase{AICapability::append, "canAppend"},
                      FlagCase{AICapability::editNotes, "canEditNotes"}, FlagCase{AICapability::manageTasks, "canManageTasks"},
                      FlagCase{AICapability::editDiagrams, "canEditDiagrams"},
                      FlagCase{AICapability::manageFolders, "canManageFolders"}, FlagCase{AICapability::trash, "canTrash"},
                      FlagCase{AICapability::sync, "canSync"}, FlagCase{AICapability::readEmail, "canReadEmail"},
                      FlagCase{AICapability::draftEmail, "canDraftEmail"}, FlagCase{AICapability::manageEmail, "canManageEmail"}),
    [](const auto &info) { return std::string(info.param.key); });

// These two flags belong to no capability, so the table above does not reach them.
TEST(AIAccess, TheAssistantsFlagsReachTheirFields)
{
    test::TempFolder folder;
    AIAccess codexOff;
    codexOff.allowsCodex = false;
    // Each file holds a single key, so the comparison also shows that switching one assistant off
    // leaves the other on.
    EXPECT_EQ(loadFrom(folder, R"({"allowsCodex": false})"), codexOff);
    AIAccess claudeOff;
    claudeOff.allowsClaude = false;
    EXPECT_EQ(loadFrom(folder, R"({"allowsClaude": false})"), claudeOff);
}

// One bad value discards everything, including a valid path beside it: "/v" is not kept when
// canTrash is 1. Keeping the good half could leave read access on where the user's own setting had
// been misread.
TEST(AIAccess, AnyUnusableValueGivesTheDefaultsEvenWithAPath)
{
    // The rows cover unknown or wrongly cased words, wrong JSON kinds, an array at the top, a
    // missing brace, an empty file and a byte that is not UTF-8. One byte-order mark is accepted
    // elsewhere, but two are not.
    const QByteArray files[] = {
        R"({"vaultPath": "/v", "approval": "sometimes"})",
        R"({"vaultPath": "/v", "approval": "Always"})",
        R"({"vaultPath": "/v", "canRead": "yes"})",
        R"({"vaultPath": "/v", "canTrash": 1})",
        R"({"vaultPath": 42})",
        R"({"vaultPath": "/v", "approval": 1})",
        R"(["vaultPath", "/v"])",
        R"({"vaultPath": "/v")",
        "",
        "{\"vaultPath\": \"/v\xff\"}",
        // Not JSON, though a lenient parser would take them.
        R"({"vaultPath": "/home/me/My\ Vault"})",
        "{\"vaultPath\": \"/v\tx\"}",
        "\xEF\xBB\xBF\xEF\xBB\xBF{\"vaultPath\": \"/v\"}",
    };
    for (const QByteArray &bytes : files) {
        // A new folder for each row, so no file is left from the row before.
        test::TempFolder folder;
        const AIAccess access = loadFrom(folder, bytes);
        EXPECT_EQ(access, AIAccess{}) << bytes.toStdString();
        // Loading must not write the defaults back, which would wipe the user's settings over one
        // typing mistake.
        EXPECT_EQ(folder.read(u"ai-access.json"_s), bytes) << "the file is left as it is";
    }
}

// Neither case is an error: a folder without the file and a path with no folder both load as the
// defaults, without throwing.
TEST(AIAccess, MissingFileOrFolderGivesTheDefaults)
{
    test::TempFolder folder;
    EXPECT_EQ(AIAccess::load(folder.path()), AIAccess{});
    EXPECT_EQ(AIAccess::load(folder.file(u"nowhere"_s)), AIAccess{});
}

// The comparison is byte for byte, so it pins the indent of two spaces, the space before each
// colon, the key order and the absence of a final line feed.
TEST(AIAccess, SavedLayoutIsPrettySortedWithEscapedSlashes)
{
    AIAccess access;
    access.vaultPath = u"/home/me/My Vault"_s;
    access.canAppend = true;
    access.approval = ApprovalLevel::important;
    access.allowsCodex = false;
    const QByteArray expected = R"({
  "allowsClaude" : true,
  "allowsCodex" : false,
  "approval" : "important",
  "canAppend" : true,
  "canCreateFolders" : false,
  "canCreateNotes" : false,
  "canDraftEmail" : false,
  "canEditDiagrams" : false,
  "canEditNotes" : false,
  "canFile" : false,
  "canManageEmail" : false,
  "canManageFolders" : false,
  "canManageTasks" : false,
  "canRead" : true,
  "canReadEmail" : false,
  "canSearch" : true,
  "canSync" : false,
  "canTrash" : false,
  "vaultPath" : "\/home\/me\/My Vault"
})";
    test::TempFolder folder;
    access.save(folder.path());
    EXPECT_EQ(folder.read(u"ai-access.json"_s), expected);
    // Loading the same bytes turns "\/" back into "/", so the path matches the one that was set.
    EXPECT_EQ(AIAccess::load(folder.path()), access);
}

TEST(AIAccess, SavingWithoutAVaultWritesEighteenKeysAndDropsUnknownOnes)
{
    test::TempFolder folder;
    folder.write(u"ai-access.json"_s, R"({"vaultPath": "/v", "extra": 1, "canSync": true})");
    AIAccess access = AIAccess::load(folder.path());
    // Makes sure the permission really came from the file; otherwise the later check that it was
    // kept would mean nothing.
    ASSERT_TRUE(access.canSync);
    // An unset path is written as no key at all rather than as null.
    access.vaultPath.reset();
    access.save(folder.path());

    const QJsonObject saved = QJsonDocument::fromJson(folder.read(u"ai-access.json"_s)).object();
    // Fifteen capability flags, the two assistant flags and the approval level make 18; a set path
    // would be the nineteenth.
    EXPECT_EQ(saved.size(), 18);
    EXPECT_FALSE(saved.contains(u"vaultPath"_s));
    // Load and save go through the record, which has no place for unknown keys. Patch is the call
    // that keeps them.
    EXPECT_FALSE(saved.contains(u"extra"_s));
    EXPECT_EQ(saved.value(u"canSync"_s), QJsonValue(true));
    EXPECT_EQ(AIAccess::load(folder.path()), access);
}

TEST(AIAccess, EveryRecordRoundTrips)
{
    // Flip one field at a time: a key written under the wrong name would not come back.
    for (std::size_t i = 0; i < allAICapabilities.size(); ++i) {
        AIAccess access;
        // The path holds a letter outside ASCII, so the text encoding is checked on the way out
        // and back.
        access.vaultPath = u"/vault/ü"_s;
        flagOf(access, allAICapabilities[i]) = !flagOf(access, allAICapabilities[i]);
        test::TempFolder folder;
        access.save(folder.path());
        EXPECT_EQ(AIAccess::load(folder.path()), access) << i;
    }
    // Every approval level has to survive being written as text and read again.
    for (auto level : ApprovalLevel::allCases) {
        AIAccess access;
        access.approval = level;
        // Keeps the record different from the defaults even at the level "always". Without it, a
        // load that failed and fell back to the defaults would pass for that level.
        access.allowsClaude = false;
        test::TempFolder folder;
        access.save(folder.path());
        EXPECT_EQ(AIAccess::load(folder.path()), access);
    }
}

TEST(AIAccess, SaveCreatesMissingFoldersOwnerOnly)
{
    test::TempFolder folder;
    // Two levels are missing here, so save has to create the parent as well as the folder itself.
    const QString directory = folder.file(u"data/Zelk"_s);
    AIAccess access;
    access.vaultPath = u"/v"_s;
    access.save(directory);
    EXPECT_EQ(AIAccess::load(directory), access);
    // The parent made on the way gets the same owner-only mode as the last folder.
    EXPECT_EQ(modeOf(folder.file(u"data"_s)), 0700);
    EXPECT_EQ(modeOf(directory), 0700);
}

// A save that swaps in a new file would give it a new mode unless the old one is carried over, so
// a user's own choice of mode has to outlast each save.
TEST(AIAccess, RewritingKeepsTheFileMode)
{
    test::TempFolder folder;
    AIAccess access;
    access.save(folder.path());
    const QString path = folder.file(u"ai-access.json"_s);
    for (int mode : {0600, 0640, 0644}) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        // Flipping the flag changes the content on each round, so the load below proves that the
        // file was really rewritten.
        access.canFile = !access.canFile;
        access.save(folder.path());
        EXPECT_EQ(modeOf(path), mode);
        EXPECT_EQ(AIAccess::load(folder.path()), access);
    }
}

// Two obstacles are tried: a folder in the file's place, and a plain file where a parent folder is
// needed. Both must throw, and what stood in the way must remain.
TEST(AIAccess, FailedSaveReportsAndLeavesNoFile)
{
    test::TempFolder folder;
    folder.mkdir(u"ai-access.json"_s); // a folder where the file should go
    EXPECT_THROW(AIAccess{}.save(folder.path()), FileError);
    EXPECT_TRUE(QFileInfo(folder.file(u"ai-access.json"_s)).isDir());

    folder.write(u"blocked"_s, "a file, not a folder");
    EXPECT_THROW(AIAccess{}.save(folder.file(u"blocked/Zelk"_s)), FileError);
    EXPECT_EQ(folder.read(u"blocked"_s), "a file, not a folder");
}

TEST(AIAccess, RefusalTextsNameTheCapability)
{
    // The wording is not built from the capability's name, so three texts are pinned in full.
    EXPECT_EQ(turnedOffMessage(AICapability::createNotes), u"Creating notes is turned off in Zelk."_s);
    EXPECT_EQ(turnedOffMessage(AICapability::search), u"Search is turned off in Zelk."_s);
    EXPECT_EQ(turnedOffMessage(AICapability::manageEmail), u"Organizing email is turned off in Zelk."_s);
    QStringList seen;
    for (AICapability capability : allAICapabilities) {
        const QString text = turnedOffMessage(capability);
        EXPECT_TRUE(text.endsWith(u" is turned off in Zelk."_s)) << text.toStdString();
        // No two capabilities may share a text, or a refusal would not tell the user which switch
        // to look for.
        EXPECT_FALSE(seen.contains(text));
        seen.append(text);
    }
}


TEST(AIAccess, PatchRewritesOnlyItsKey)
{
    test::TempFolder folder;
    // A denied permission, an unknown key and a value of the wrong kind all stay as they were.
    folder.write(u"ai-access.json"_s,
                 R"({"approval":"trusted","canRead":false,"canTrash":"yes","futureKey":[1,2],"vaultPath":"/old"})");
    // Patch has to work on the raw JSON object. Going through a loaded record would fail here,
    // because "canTrash":"yes" makes load return the defaults, and saving those would turn reading
    // back on.
    AIAccess::patch(folder.path(), "vaultPath"_L1, u"/home/me/Notes"_s);
    const auto object = QJsonDocument::fromJson(folder.read(u"ai-access.json"_s)).object();
    EXPECT_EQ(object.value("vaultPath"_L1).toString(), u"/home/me/Notes"_s);
    EXPECT_EQ(object.value("canRead"_L1), QJsonValue(false));
    EXPECT_EQ(object.value("canTrash"_L1), QJsonValue(u"yes"_s));
    EXPECT_EQ(object.value("futureKey"_L1).toArray().size(), 2);
    EXPECT_EQ(object.value("approval"_L1).toString(), u"trusted"_s);

    // A default QJsonValue is null, and patching with null removes the key.
    AIAccess::patch(folder.path(), "vaultPath"_L1, QJsonValue());
    const auto closed = QJsonDocument::fromJson(folder.read(u"ai-access.json"_s)).object();
    EXPECT_FALSE(closed.contains("vaultPath"_L1));
    // The file began with five keys, so four remain.
    EXPECT_EQ(closed.size(), 4);
}

// Removing a key that is not there still creates the folder and writes a complete default file.
TEST(AIAccess, PatchOfAMissingFileStartsFromTheDefaults)
{
    test::TempFolder folder;
    const QString directory = folder.file(u"Zelk"_s);
    AIAccess::patch(directory, "vaultPath"_L1, QJsonValue());
    EXPECT_EQ(AIAccess::load(directory), AIAccess{});
    // Same bytes as a fresh record's own encoding, so patch and save share one layout.
    EXPECT_EQ(folder.read(u"Zelk/ai-access.json"_s), AIAccess{}.encoded());
    EXPECT_EQ(modeOf(directory), 0700);
}

// Cut-off JSON, an array and bytes that are not text give patch no object to add its key to. It
// throws instead of starting from the defaults, which would overwrite whatever the user had.
TEST(AIAccess, PatchLeavesAFileThatIsNoObjectUntouched)
{
    test::TempFolder folder;
    for (const QByteArray &bytes : {QByteArray("{\"canRead\": false,"), QByteArray("[true]"), QByteArray("\xff\xfe")}) {
        folder.write(u"ai-access.json"_s, bytes);
        EXPECT_THROW(AIAccess::patch(folder.path(), "vaultPath"_L1, u"/v"_s), Error) << bytes.constData();
        EXPECT_EQ(folder.read(u"ai-access.json"_s), bytes);
    }
}

// A FIFO in the file's place: the patch fails at once, rather than waiting for a writer that
// never comes, and the FIFO is left where it is.
TEST(AIAccess, PatchRefusesAFifoWithoutWaiting)
{
    test::TempFolder folder;
    const QString path = folder.file(u"ai-access.json"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_THROW(AIAccess::patch(folder.path(), "vaultPath"_L1, u"/v"_s), FileError);
    struct stat status {};
    // lstat looks at the path without opening it, so this check cannot block on the FIFO either.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(AIAccess, FailedPatchWriteIsReported)
{
    test::TempFolder folder;
    // The support directory's place is taken by a file: nothing can be written there.
    folder.write(u"Zelk"_s, "");
    // The path names a plain file, so ai-access.json cannot be created below it and the caller has
    // to hear of it.
    EXPECT_THROW(AIAccess::patch(folder.file(u"Zelk"_s), "vaultPath"_L1, u"/v"_s), FileError);
}

// Ties the record's default place to the shared support path, so the two cannot drift apart
// unnoticed.
TEST(AIAccess, TheDefaultDirectoryIsTheSupportDirectory)
{
    EXPECT_EQ(AIAccess::defaultDirectory(), SupportDirectory::defaultPath());
}
