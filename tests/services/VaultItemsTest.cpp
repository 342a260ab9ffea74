/*
 * Checks the Markdown files that hold a vault's skills, templates and themes: their layout, their
 * listing, and which file a save or a removal touches. A file in the folder of its kind under
 * .zelk is parsed into a VaultItem whose id is the file name without .md, and save writes it back.
 * Several tests put raw bytes on disk or read them back, so reading and writing are also checked
 * apart from each other. The id need not name the file written: by default save and remove pass it
 * through the note name rule, while File::listed and moveToTrash keep it as it was listed.
 */
#include "services/VaultItems.h"
#include "support/Errors.h"
#include "support/Trash.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zelk;
using Kind = VaultItem::Kind;

namespace {

// Flattens the items so that one comparison checks their order and their number together.
QStringList titles(const std::vector<VaultItem> &items)
{
    QStringList result;
    for (const VaultItem &item : items)
        result << item.title;
    return result;
}

// The same for ids, for places where titles are equal or the file name is the point.
QStringList ids(const std::vector<VaultItem> &items)
{
    QStringList result;
    for (const VaultItem &item : items)
        result << item.id();
    return result;
}

} // namespace

TEST(VaultItem, Kinds)
{
    EXPECT_EQ(VaultItem::allKinds, (std::array<Kind, 3>{Kind::skill, Kind::template_, Kind::theme}));
    // The same words name the folders under .zelk in the tests below, so changing one would leave
    // files already saved under the old name unlisted.
    EXPECT_EQ(VaultItem::rawValue(Kind::skill), QStringLiteral("skills"));
    EXPECT_EQ(VaultItem::rawValue(Kind::template_), QStringLiteral("templates"));
    EXPECT_EQ(VaultItem::rawValue(Kind::theme), QStringLiteral("themes"));
    EXPECT_EQ(VaultItem::kindFromRawValue(u"themes"), Kind::theme);
    // The lookup is exact: no singular form, no other case, no trimming of a trailing space, and
    // an empty string is no kind.
    for (QStringView wrong : {u"theme", u"Skills", u"templates ", u""})
        EXPECT_FALSE(VaultItem::kindFromRawValue(wrong));
}

TEST(VaultItem, ParsesItemFiles)
{
    struct Case
    {
        const char *name;
        const char *text;
        std::optional<std::array<const char *, 3>> expected; // title, summary, body
    };
    using T = std::array<const char *, 3>;
    // The first line alone decides whether the text is an item: it must begin with "# ". The first
    // line after it that is not empty is the summary if it begins with "> "; otherwise the body
    // starts there. In the carriage return case the second line is "\r", which is not empty, so
    // the search for a summary ends, and trimming the body leaves "> S" as its text.
    const std::vector<Case> cases{
        {"written form", "# Inbox triage\n\n> Sorts the Inbox\n\nStep one\nStep two\n", T{"Inbox triage", "Sorts the Inbox", "Step one\nStep two"}},
        {"no space after the hash", "#Title\n\n> s\n\nbody", std::nullopt},
        {"empty first line", "\n# Title\n", std::nullopt},
        {"empty text", "", std::nullopt},
        {"only the marker", "# ", T{"", "", ""}},
        {"two spaces keep one", "#  Spaced\n", T{" Spaced", "", ""}},
        {"text right after the title", "# T\nFirst line\n\nMore", T{"T", "", "First line\n\nMore"}},
        {"summary after three empty lines", "# T\n\n\n\n> Sum\nBody", T{"T", "Sum", "Body"}},
        {"summary marker only", "# T\n\n> \n\nBody", T{"T", "", "Body"}},
        {"quote without a space starts the body", "# T\n\n>Not a summary\n", T{"T", "", ">Not a summary"}},
        {"body trimmed at both ends only", "# T\n\n> S\n\n\n  \n Body\n\n inner\n\n\n\t\r\n", T{"T", "S", "Body\n\n inner"}},
        {"title and summary kept untrimmed", "# T \n> S \nB", T{"T ", "S ", "B"}},
        {"carriage return stays in the title", "# T\r\n\r\n> S\r\n", T{"T\r", "", "> S"}},
    };
    for (const Case &c : cases) {
        const auto item = VaultItem::parse(Kind::skill, QStringLiteral("x"), QString::fromUtf8(c.text));
        // This has to stop the test on a mismatch, since the lines below dereference both
        // optionals.
        ASSERT_EQ(item.has_value(), c.expected.has_value()) << c.name;
        if (!item)
            continue;
        EXPECT_EQ(item->title, QString::fromUtf8((*c.expected)[0])) << c.name;
        EXPECT_EQ(item->summary, QString::fromUtf8((*c.expected)[1])) << c.name;
        EXPECT_EQ(item->body, QString::fromUtf8((*c.expected)[2])) << c.name;
        // Kind and id come from the caller and are never read from the text.
        EXPECT_EQ(item->kind(), Kind::skill);
        EXPECT_EQ(item->id(), QStringLiteral("x"));
    }
}

TEST(VaultItems, SavesTheExactLayoutAndReadsItBack)
{
    test::TempFolder dir;
    const Vault vault(dir.path());
    // The empty summary matters here: its "> " line is still written, and it must read back as an
    // empty summary and not as part of the body.
    const VaultItem theme(Kind::theme, QStringLiteral("forest"), QStringLiteral("Forest"), QString(),
                          QStringLiteral("accent: #2E7D32\nbackground: #F1F8E9"));
    // Save has to create both .zelk and the folder of the kind.
    VaultItems::save(vault, theme); // no .zelk yet
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/themes/forest.md")),
              "# Forest\n\n> \n\naccent: #2E7D32\nbackground: #F1F8E9\n");
    const auto listed = VaultItems::list(vault, Kind::theme);
    ASSERT_EQ(listed.size(), 1u);
    // Equality holds although the file ends in a line break the body lacks, because parsing trims
    // the body.
    EXPECT_EQ(listed[0], theme);

    const VaultItem skill(Kind::skill, QStringLiteral("inbox-triage"), QStringLiteral("Inbox triage"),
                          QStringLiteral("Sort the Inbox"), QStringLiteral("Read each note.\n\nMove it."));
    VaultItems::save(vault, skill);
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/skills/inbox-triage.md")),
              "# Inbox triage\n\n> Sort the Inbox\n\nRead each note.\n\nMove it.\n");
    EXPECT_EQ(VaultItems::list(vault, Kind::skill), std::vector<VaultItem>{skill});
    // The other kinds have files by now, so this also shows that a listing does not mix kinds.
    EXPECT_TRUE(VaultItems::list(vault, Kind::template_).empty());

    // Saving again replaces the whole file.
    VaultItem edited = skill;
    // Only the id picks the file, so a new title rewrites inbox-triage.md and does not rename it.
    edited.title = QStringLiteral("Triage");
    edited.body = QStringLiteral("Short.");
    VaultItems::save(vault, edited);
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/skills/inbox-triage.md")), "# Triage\n\n> Sort the Inbox\n\nShort.\n");
    EXPECT_EQ(VaultItems::list(vault, Kind::skill), std::vector<VaultItem>{edited});

    VaultItems::remove(vault, edited);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral(".zelk/skills/inbox-triage.md"))));
    EXPECT_TRUE(VaultItems::list(vault, Kind::skill).empty());
    EXPECT_THROW(VaultItems::remove(vault, edited), FileError); // already gone
}

TEST(VaultItems, ListsByTitleInFinderOrder)
{
    test::TempFolder dir;
    const Vault vault(dir.path());
    // Plain byte order would put "Item 10" before "item 9", both for its capital and for its digit
    // 1. The expected order ignores case and compares 9 with 10 as numbers.
    dir.write(QStringLiteral(".zelk/templates/a.md"), "# Item 10\n");
    dir.write(QStringLiteral(".zelk/templates/b.md"), "# item 9\n");
    dir.write(QStringLiteral(".zelk/templates/c.md"), "# Alpha\n");
    // Of this entry and the six after it only .notes.md is listed. The others fail on the
    // upper-case extension, another extension, bytes that are not UTF-8, a title line without its
    // space, being a folder, and lying one folder deeper.
    dir.write(QStringLiteral(".zelk/templates/upper.MD"), "# Upper\n");
    dir.write(QStringLiteral(".zelk/templates/plain.txt"), "# Text\n");
    dir.write(QStringLiteral(".zelk/templates/.notes.md"), "# Hidden\n");
    dir.write(QStringLiteral(".zelk/templates/latin1.md"), "# Caf\xe9\n");
    dir.write(QStringLiteral(".zelk/templates/no item.md"), "#No\n");
    dir.mkdir(QStringLiteral(".zelk/templates/folder.md"));
    dir.write(QStringLiteral(".zelk/templates/deeper/d.md"), "# Deeper\n");
    // The same title twice: the file system's listing order decides.
    dir.write(QStringLiteral(".zelk/templates/same-1.md"), "# Same\n");
    dir.write(QStringLiteral(".zelk/templates/same-2.md"), "# Same\n");
    dir.write(QStringLiteral(".zelk/templates/same-3.md"), "# Same\n");

    const auto items = VaultItems::list(vault, Kind::template_);
    EXPECT_EQ(titles(items), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Hidden"), QStringLiteral("item 9"),
                                          QStringLiteral("Item 10"), QStringLiteral("Same"), QStringLiteral("Same"),
                                          QStringLiteral("Same")}));
    // Only the .md is cut off; the leading dot stays in the id.
    EXPECT_EQ(items[1].id(), QStringLiteral(".notes"));
    // The order of equal titles differs between file systems, so the expected one is read from the
    // folder itself, with sorting turned off and .md cut from each name.
    QStringList sameInListingOrder;
    for (const QString &name : QDir(dir.file(QStringLiteral(".zelk/templates"))).entryList(QDir::Files, QDir::Unsorted))
        if (name.startsWith(QLatin1String("same-")))
            sameInListingOrder << name.chopped(3);
    // Skips the four items with titles of their own: Alpha, Hidden, item 9 and Item 10.
    EXPECT_EQ(ids(items).mid(4), sameInListingOrder);
    for (const VaultItem &item : items)
        EXPECT_EQ(item.kind(), Kind::template_);

    // The hidden item lists but has no valid file name.
    try {
        VaultItems::remove(vault, items[1]);
        ADD_FAILURE() << "removed a file with a hidden name";
    } catch (const VaultError &error) {
        EXPECT_EQ(error.kind(), VaultError::Kind::invalidName);
    }
    EXPECT_THROW(VaultItems::save(vault, items[1]), VaultError);
    // Neither refused call may have changed the file.
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/templates/.notes.md")), "# Hidden\n");
}

TEST(VaultItems, MissingOrPlainFileFolderListsNothing)
{
    test::TempFolder dir;
    const Vault vault(dir.path());
    // No folder means no items yet, which is not an error for a listing.
    EXPECT_TRUE(VaultItems::list(vault, Kind::skill).empty());
    dir.write(QStringLiteral(".zelk/skills"), "# Not a folder\n");
    EXPECT_TRUE(VaultItems::list(vault, Kind::skill).empty());
    const VaultItem skill(Kind::skill, QStringLiteral("s"), QStringLiteral("S"), QString(), QString());
    // A listing passes over a file in the folder's place, but a save must report it, or the item
    // would be lost unnoticed. The file in the way keeps its content.
    EXPECT_THROW(VaultItems::save(vault, skill), FileError);
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/skills")), "# Not a folder\n");
}

TEST(VaultItems, FileNamesFollowTheNoteNameRule)
{
    test::TempFolder dir;
    const Vault vault(dir.path());
    // The slash becomes a space, so the item lands in "weekly plan.md" and not in a folder called
    // weekly. Its id after listing therefore differs from the id it was saved with.
    VaultItems::save(vault, VaultItem(Kind::template_, QStringLiteral("weekly/plan"), QStringLiteral("Weekly"),
                                      QStringLiteral("Plan the week"), QStringLiteral("## Goals")));
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/templates/weekly plan.md")), "# Weekly\n\n> Plan the week\n\n## Goals\n");
    EXPECT_EQ(ids(VaultItems::list(vault, Kind::template_)), QStringList{QStringLiteral("weekly plan")});

    // Read from a name with two spaces, saved under the name with one, beside the first file.
    dir.write(QStringLiteral(".zelk/skills/two  spaces.md"), "# Two\n");
    const auto skills = VaultItems::list(vault, Kind::skill);
    ASSERT_EQ(skills.size(), 1u);
    EXPECT_EQ(skills[0].id(), QStringLiteral("two  spaces"));
    VaultItems::save(vault, skills[0]);
    // With summary and body both empty, the marker line, the separating empty line and the final
    // line break are still written.
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/skills/two spaces.md")), "# Two\n\n> \n\n\n");
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/skills/two  spaces.md")), "# Two\n");
    VaultItems::remove(vault, skills[0]); // removes the one-space file, the only name the rule gives
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral(".zelk/skills/two spaces.md"))));
    // A second removal must fail and not fall back to the two-space file the item was read from.
    EXPECT_THROW(VaultItems::remove(vault, skills[0]), FileError);
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/skills/two  spaces.md")), "# Two\n");

    // None of these ids gives a valid name, so both calls must throw and not make one up.
    for (const char *bad : {"", "   ", "///", ".hidden", "[[]]"}) {
        const VaultItem item(Kind::skill, QString::fromUtf8(bad), QStringLiteral("T"), QString(), QString());
        EXPECT_THROW(VaultItems::save(vault, item), VaultError) << bad;
        EXPECT_THROW(VaultItems::remove(vault, item), VaultError) << bad;
    }
    // Hidden files are counted too, so a stray ".hidden.md" or ".md" would show. The one file left
    // is the two-space one.
    EXPECT_EQ(QDir(dir.file(QStringLiteral(".zelk/skills"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// An item read from a name the rule would change is saved and trashed as that same file.
TEST(VaultItems, ListedFileIsTheOneWrittenAndTrashed)
{
    test::TempFolder dir;
    const Vault vault(dir.path());
    dir.write(QStringLiteral(".zelk/skills/a#b.md"), "# A\n\n> S\n\nold\n");
    auto skills = VaultItems::list(vault, Kind::skill);
    ASSERT_EQ(skills.size(), 1u);
    EXPECT_EQ(skills[0].id(), QStringLiteral("a#b"));
    skills[0].body = QStringLiteral("new");
    // With File::listed the id is used unchanged; the default would write beside a#b.md under a
    // changed name.
    VaultItems::save(vault, skills[0], VaultItems::File::listed);
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/skills/a#b.md")), "# A\n\n> S\n\nnew\n");
    EXPECT_EQ(QDir(dir.file(QStringLiteral(".zelk/skills"))).entryList(QDir::Files), QStringList{QStringLiteral("a#b.md")});

    const QString trashed = VaultItems::moveToTrash(vault, skills[0]);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral(".zelk/skills/a#b.md"))));
    // Only the trash folder is pinned; the content is then read through the returned path,
    // whatever name the file got there.
    EXPECT_TRUE(trashed.startsWith(Trash::homeTrash() + QStringLiteral("/files/")));
    QFile kept(trashed);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "# A\n\n> S\n\nnew\n");
    EXPECT_THROW(VaultItems::moveToTrash(vault, skills[0]), FileError); // already gone

    // Keeping the listed name does not mean taking any id: a slash would lead into another folder,
    // so it is refused here as well.
    for (const char *bad : {"up/../x", "a/b"}) {
        const VaultItem item(Kind::skill, QString::fromUtf8(bad), QStringLiteral("T"), QString(), QStringLiteral("x"));
        EXPECT_THROW(VaultItems::save(vault, item, VaultItems::File::listed), VaultError) << bad;
        EXPECT_THROW(VaultItems::moveToTrash(vault, item), VaultError) << bad;
    }
}
