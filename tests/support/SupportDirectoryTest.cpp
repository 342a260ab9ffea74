/*
 * Checks where the support folder lies and how it is created: asking for the path touches nothing,
 * while ensure makes missing levels private and leaves existing ones alone.
 */
#include "support/SupportDirectory.h"
#include "support/Errors.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zelk;
using namespace Qt::Literals::StringLiterals;

namespace {

using test::modeOf;

} // namespace

TEST(SupportDirectory, DefaultIsZelkInTheUsersDataFolder)
{
    const QString expected = qEnvironmentVariable("XDG_DATA_HOME") + u"/Zelk"_s;
    EXPECT_EQ(SupportDirectory::defaultPath(), expected);
    EXPECT_FALSE(QFileInfo::exists(expected)) << "asking for the place creates nothing";
}

TEST(SupportDirectory, CreateMakesOwnerOnlyFoldersAndLeavesExistingOnes)
{
    test::TempFolder folder;
    const QString existing = folder.mkdir(u"shared"_s);
    // Set outright, so the check doesn't depend on the umask the test runs under.
    ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0755), 0);
    SupportDirectory::ensure(folder.file(u"shared/a/b"_s));
    EXPECT_EQ(modeOf(existing), 0755);
    EXPECT_EQ(modeOf(folder.file(u"shared/a"_s)), 0700);
    EXPECT_EQ(modeOf(folder.file(u"shared/a/b"_s)), 0700);
    // A second call on a finished path must be harmless.
    EXPECT_NO_THROW(SupportDirectory::ensure(folder.file(u"shared/a/b"_s)));

    const mode_t old = ::umask(0077 | 0022);
    SupportDirectory::ensure(folder.file(u"other"_s));
    ::umask(old);
    EXPECT_EQ(modeOf(folder.file(u"other"_s)), 0700);

    // A plain file in the place of a parent folder makes ensure throw.
    folder.write(u"file"_s, "x");
    EXPECT_THROW(SupportDirectory::ensure(folder.file(u"file/below"_s)), FileError);
}

