/*
 * Checks how ICloudDrive finds its folder, judges paths and moves vaults, using an imitation drive
 * built below the test home. The fixture tests create real folders there, and the fixture's
 * destructor deletes them again, so availability starts out false in each. The parametrised test
 * builds path strings only. The move tests follow a vault into the drive, back out, and in from a
 * second file system, looking at both ends after a move.
 */
#include "services/ICloudDrive.h"

#include "TestSupport.h"
#include "support/Errors.h"
#include "support/FileMove.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// Every test program has a home folder of its own.
QString home() { return QDir::homePath(); }
QString container() { return home() + QStringLiteral("/Library/Mobile Documents"); }

// A failed stat gives 0, so two missing paths would look like one device. Both folders must exist
// before their results are compared.
dev_t deviceOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
}

class ICloudDriveTest : public ::testing::Test
{
protected:
    // The cleanup sits in the destructor because a failed ASSERT leaves the test body early, and a
    // leftover drive folder would make the next availability check start out true.
    ~ICloudDriveTest() override
    {
        QDir(home() + QStringLiteral("/Library")).removeRecursively();
        QDir(home() + QStringLiteral("/Documents")).removeRecursively();
    }
};

} // namespace

TEST_F(ICloudDriveTest, AvailableOnlyWithTheDriveFolder)
{
    EXPECT_EQ(ICloudDrive::directory(), container() + QStringLiteral("/com~apple~CloudDocs"));
    EXPECT_FALSE(ICloudDrive::isAvailable());
    // Another app's folder creates the container but not the drive folder, which alone decides
    // availability.
    QDir().mkpath(container() + QStringLiteral("/iCloud~md~obsidian"));
    EXPECT_FALSE(ICloudDrive::isAvailable());
    QDir().mkpath(ICloudDrive::directory());
    EXPECT_TRUE(ICloudDrive::isAvailable());
}

struct ContainsCase
{
    // Also used as the test's name, so it has to be unique and free of spaces and punctuation.
    const char *name;
    const char *below;
    bool inside;
};

// GoogleTest finds this by argument lookup and prints the name instead of the struct's raw bytes.
void PrintTo(const ContainsCase &row, std::ostream *out) { *out << row.name; }

class ICloudDriveContains : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(ICloudDriveContains, ComparesStandardisedPaths)
{
    // Nothing needs to exist: the test is on the path alone.
    EXPECT_EQ(ICloudDrive::contains(home() + QLatin1Char('/') + QString::fromUtf8(GetParam().below)), GetParam().inside);
}

// Only paths strictly below the container count, whichever app's folder they are in. A bare prefix
// test would wrongly accept "Mobile Documents Backup", and dots must be resolved first:
// "com~apple~CloudDocs/../../Notes" climbs two levels and ends at "Library/Notes".
INSTANTIATE_TEST_SUITE_P(
    Cases, ICloudDriveContains,
    ::testing::Values(ContainsCase{"VaultInTheDrive", "Library/Mobile Documents/com~apple~CloudDocs/Notes", true},
                      ContainsCase{"TheDriveItself", "Library/Mobile Documents/com~apple~CloudDocs", true},
                      ContainsCase{"OtherAppsContainer", "Library/Mobile Documents/iCloud~md~obsidian/Documents/V", true},
                      ContainsCase{"TheContainer", "Library/Mobile Documents", false},
                      ContainsCase{"TheContainerWithSlash", "Library/Mobile Documents/", false},
                      ContainsCase{"SiblingWithTheSameStart", "Library/Mobile Documents Backup/Notes", false},
                      ContainsCase{"DotsLeadingIn", "Documents/../Library/./Mobile Documents/com~apple~CloudDocs/Notes", true},
                      ContainsCase{"DotsLeadingOut", "Library/Mobile Documents/com~apple~CloudDocs/../../Notes", false},
                      ContainsCase{"Documents", "Documents/Notes", false},
                      ContainsCase{"OtherCase", "Library/mobile documents/com~apple~CloudDocs/Notes", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ICloudDriveTest, MovesAVaultInAndNeverOverAnother)
{
    QDir().mkpath(ICloudDrive::directory());
    TempFolder other;
    const QString documents = home() + QStringLiteral("/Documents");
    QDir().mkpath(documents + QStringLiteral("/Notes/Inbox"));
    QFile note(documents + QStringLiteral("/Notes/Inbox/First.md"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("One\n");
    // Closing flushes the text to disk before the folder is moved.
    note.close();

    const QString moved = ICloudDrive::move(documents + QStringLiteral("/Notes"), ICloudDrive::directory());
    EXPECT_EQ(moved, ICloudDrive::directory() + QStringLiteral("/Notes"));
    EXPECT_TRUE(ICloudDrive::contains(moved));
    EXPECT_TRUE(FileMove::exists(moved + QStringLiteral("/Inbox/First.md")));
    EXPECT_FALSE(FileMove::exists(documents + QStringLiteral("/Notes")));

    // Another vault of the same name stays where it is, and so does the first.
    other.write(QStringLiteral("Notes/Second.md"), "Two\n");
    // The target "Notes" is taken, so the move must throw before it changes or merges either
    // vault.
    EXPECT_THROW(ICloudDrive::move(other.file(QStringLiteral("Notes")), ICloudDrive::directory()), FileError);
    EXPECT_TRUE(FileMove::exists(other.file(QStringLiteral("Notes/Second.md"))));
    EXPECT_TRUE(FileMove::exists(moved + QStringLiteral("/Inbox/First.md")));
    EXPECT_FALSE(FileMove::exists(moved + QStringLiteral("/Second.md")));

    // And back out.
    EXPECT_EQ(ICloudDrive::move(moved, documents), documents + QStringLiteral("/Notes"));
    // The source is gone by now and the target is taken, so repeating the call must throw.
    EXPECT_THROW(ICloudDrive::move(moved, documents), FileError);
}

TEST_F(ICloudDriveTest, MovesAcrossFileSystemsByCopying)
{
    QTemporaryDir memory(QStringLiteral("/dev/shm/zelk-icloud-XXXXXX"));
    ASSERT_TRUE(memory.isValid());
    QDir().mkpath(ICloudDrive::directory());
    // A rename cannot cross file systems. On a single device the move could succeed without
    // copying, and the test would prove nothing.
    if (deviceOf(memory.path()) == deviceOf(ICloudDrive::directory()))
        GTEST_SKIP() << "/dev/shm is on the home folder's file system here";
    QDir().mkpath(memory.path() + QStringLiteral("/Notes/Projects"));
    QFile note(memory.path() + QStringLiteral("/Notes/Projects/Plan.md"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("Plan\n");
    note.close();

    const QString moved = ICloudDrive::move(memory.path() + QStringLiteral("/Notes"), ICloudDrive::directory());
    QFile copied(moved + QStringLiteral("/Projects/Plan.md"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("Plan\n"));
    // A move by copying still has to remove the source afterwards.
    EXPECT_FALSE(FileMove::exists(memory.path() + QStringLiteral("/Notes")));
}
