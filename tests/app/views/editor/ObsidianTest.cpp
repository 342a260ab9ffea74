// The Obsidian link, read back by python3's urllib.parse as Obsidian's own decoder would read
// it, and the fallback when no application takes "obsidian" links: a stand-in file manager on
// this test's private session bus receives ShowItems for the item.
#include "TestSupport.h"

#include "views/editor/Obsidian.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace zelk::test {

namespace {

// Tests the link as text and the fallback as behaviour. The table rows fix the exact encoded form
// for chosen paths, and a round trip through Python shows that names full of reserved characters
// come back unchanged. The fallback test runs in a strict order: the desktop folders are replaced
// first, then the file manager is started and reports that it is ready, and only then is the item
// opened.
struct Linked
{
    const char *name;
    const char *path;
    // The vault folder's name; none when null.
    const char *vault;
    // Compared in fully encoded form, since QUrl's default text may show some escapes decoded and
    // hide a missing one.
    const char *link;
};

void PrintTo(const Linked &row, std::ostream *os) { *os << row.name; }

class ObsidianLink : public ::testing::TestWithParam<Linked>
{};

TEST_P(ObsidianLink, EncodesTheValuesAndKeepsSlashes)
{
    const Linked &row = GetParam();
    TempFolder parent;
    std::optional<Vault> vault;
    // A null row leaves the optional empty, which is how link() is told that there is no vault.
    if (row.vault)
        vault.emplace(parent.mkdir(str(row.vault)));
    EXPECT_EQ(Obsidian::link(str(row.path), vault).toString(QUrl::FullyEncoded), str(row.link));
}

// Slashes in the path stay as they are, while a space becomes %20 and a plus becomes %2B, because
// query decoders read a bare plus as a space. Letters outside ASCII are escaped byte by byte in
// UTF-8, so "ü" gives %C3%BC. Without a vault the key stays, with no equals sign after it.
const Linked linkRows[] = {
    {"spaces", "Projects/Site plan.md", "My Vault", "obsidian://open?vault=My%20Vault&file=Projects/Site%20plan.md"},
    {"folder", "Projects", "notes", "obsidian://open?vault=notes&file=Projects"},
    {"no_vault", "Inbox/a.md", nullptr, "obsidian://open?vault&file=Inbox/a.md"},
    {"plus_is_no_space", "C++ notes.md", "v", "obsidian://open?vault=v&file=C%2B%2B%20notes.md"},
    {"accents", "Café.md", "Bücher", "obsidian://open?vault=B%C3%BCcher&file=Caf%C3%A9.md"},
};
INSTANTIATE_TEST_SUITE_P(Paths, ObsidianLink, ::testing::ValuesIn(linkRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ObsidianLinkDecoding, PythonReadsBackEveryName)
{
    TempFolder parent;
    // Each of these can break a query left unescaped: "&" ends the value, "#" ends the query, "%"
    // starts an escape and "+" reads as a space.
    const QString awkward = QStringLiteral(" &#%+=?");
    const Vault vault(parent.mkdir(QStringLiteral("Vault") + awkward));
    const QString path = QStringLiteral("Folder") + awkward + QStringLiteral("/Note") + awkward + QStringLiteral(".md");
    const QUrl link = Obsidian::link(path, vault);
    const QString decoded = run(QStringLiteral("python3"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("import sys, urllib.parse\n"
                                                "parts = urllib.parse.urlsplit(sys.argv[1])\n"
                                                "query = urllib.parse.parse_qs(parts.query, keep_blank_values=True)\n"
                                                "print(parts.scheme, parts.netloc, sep='|')\n"
                                                "print(query['vault'][0]); print(query['file'][0])"),
                                 link.toString(QUrl::FullyEncoded)});
    // "open" comes back as the host part of the link. Each print adds a line break, which accounts
    // for the ones expected here.
    EXPECT_EQ(decoded, QStringLiteral("obsidian|open\nVault") + awkward + u'\n' + path + u'\n');
}

TEST(ObsidianFallback, WithoutAHandlerTheFileManagerShowsTheItem)
{
    // Desktop folders of the test's own, holding no handler for "obsidian".
    TempFolder desktop;
    ScopedEnvironment config("XDG_CONFIG_HOME", desktop.mkdir(QStringLiteral("config")));
    ScopedEnvironment configDirs("XDG_CONFIG_DIRS", desktop.mkdir(QStringLiteral("config-dirs")));
    ScopedEnvironment data("XDG_DATA_HOME", desktop.mkdir(QStringLiteral("data")));
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", desktop.mkdir(QStringLiteral("data-dirs")));
    // Checks the premise: an empty answer means no application is registered, so open() has to
    // take the fallback.
    ASSERT_EQ(run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                               QStringLiteral("x-scheme-handler/obsidian")}).trimmed(), QString());

    const QString record = desktop.file(QStringLiteral("shown.txt"));
    QProcess fileManager;
    fileManager.start(QStringLiteral("/usr/bin/python3"), {fixturePath(QStringLiteral("file_manager.py")), record});
    // The script must be up before the item is opened, or the call would find nobody to receive
    // it.
    ASSERT_TRUE(fileManager.waitForReadyRead(20000));
    ASSERT_EQ(fileManager.readLine().trimmed(), "ready");

    TempFolder parent;
    const Vault vault(parent.mkdir(QStringLiteral("Vault")));
    const QString note = parent.write(QStringLiteral("Vault/Ideas/New plan.md"), "# Plan\n");
    Obsidian::open(QStringLiteral("Ideas/New plan.md"), note, vault);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 20000));
    QFile shown(record);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    // The path has a space, so this also checks that the file manager is given an encoded file URL
    // and not a plain path.
    EXPECT_EQ(shown.readAll(), QUrl::fromLocalFile(note).toString(QUrl::FullyEncoded).toUtf8() + '\n');
    fileManager.waitForFinished(10000);
}

} // namespace

} // namespace zelk::test
