/*
 * Checks renaming a tag on two levels. The table runs TagRename::renamed on single texts, where an
 * empty result means that nothing changes. The vault tests run renameTag on files and ask git,
 * inode numbers and raw bytes what was written. renameTag picks its notes from a snapshot but
 * reads each file again before changing it, so some tests alter a file between the scan and the
 * rename. Its result counts the picked notes, including those whose text stays the same.
 */
#include "services/TagRename.h"
#include "support/Errors.h"
#include "vault/VaultError.h"
#include "ServicesFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zelk;
using zelk::test::str;

namespace {

struct RenameCase
{
    // Becomes part of the test's name: GoogleTest accepts only letters, digits and underscores
    // here and refuses a repeated name.
    const char *name;
    const char *oldTag;
    const char *newTag;
    const char *text;
    const char *expected; // nullptr: the text needs no change
};

// GoogleTest finds this through the struct's namespace; without it a failure would print the
// struct's raw bytes.
void PrintTo(const RenameCase &c, std::ostream *os) { *os << c.name; }

class Renamed : public testing::TestWithParam<RenameCase> {};

} // namespace

TEST_P(Renamed, RewritesTheText)
{
    const RenameCase &c = GetParam();
    const auto result = TagRename::renamed(str(c.text), str(c.oldTag), str(c.newTag));
    // No change must come back as an empty optional, not as an equal text. The message is built
    // only when the check fails, that is when result holds a text to dereference.
    if (!c.expected)
        EXPECT_FALSE(result) << result->toStdString();
    else
        EXPECT_EQ(result, std::optional<QString>(str(c.expected)));
}

// A letter, digit, slash, hyphen or underscore after the name makes it another tag, so renaming
// project leaves #project/site alone. Only three backticks at the very start of a line open a
// fence, and an unclosed one protects the rest of the text. In front matter the new name takes the
// place of the first match and exact repeats are dropped: [project, Work, work, Project] turns
// into work, Work, work, work and ends as [work, Work]. Work stays because it differs in case.
INSTANTIATE_TEST_SUITE_P(Table, Renamed, testing::Values(
    RenameCase{"any_case_and_punctuation", "project", "work", "#project and #Project.\n#PROJECT, #pRoJeCt", "#work and #work.\n#work, #work"},
    RenameCase{"longer_tags_and_words_stay", "project", "work", "#project/site #projects #project-2 #project_x email#project C##project /#project",
               nullptr},
    RenameCase{"followed_by_other_characters", "project", "work", "(#project) #project: #project! #project's \"#project\"",
               "(#work) #work: #work! #work's \"#work\""},
    RenameCase{"end_of_line_and_text", "project", "work", "a #project\n#project", "a #work\n#work"},
    RenameCase{"code_fence", "project", "work", "#project\n```md\n#project\n```\n#project after",
               "#work\n```md\n#project\n```\n#work after"},
    RenameCase{"unclosed_fence_runs_to_the_end", "project", "work", "```\n#project\n", nullptr},
    RenameCase{"tildes_and_indented_backticks_are_no_fence", "project", "work", "~~~\n#project\n~~~\n  ```\n#project",
               "~~~\n#work\n~~~\n  ```\n#work"},
    RenameCase{"inline_code_is_not_a_fence", "project", "work", "`#project` here", "`#work` here"},
    RenameCase{"task_meta_tags_untouched", "status", "state", "- [ ] Ship #status/doing #due/2026-12-20", nullptr},
    RenameCase{"due_meta_tag_untouched", "due", "deadline", "- [ ] Ship #due/2026-12-20", nullptr},
    RenameCase{"nested_tag_as_a_whole", "project/site", "web", "#project/site #project/site/docs #project", "#web #project/site/docs #project"},
    RenameCase{"pattern_characters_in_old_tag", "c++", "cpp", "#c++ #c #cxx", "#cpp #c #cxx"},
    RenameCase{"new_tag_taken_literally", "project", "$1\\0&x", "#project", "#$1\\0&x"},
    RenameCase{"crlf_lines_keep_their_cr", "project", "work", "a #project\r\nb #project\r\n", "a #work\r\nb #work\r\n"},
    RenameCase{"non_latin_letters_continue_a_tag", "caf", "x", "#café #caf1 #caf", "#café #caf1 #x"},
    RenameCase{"front_matter_merges_with_existing", "project", "work", "---\ntags: [project, ideas, work]\n---\nbody",
               "---\ntags: [work, ideas]\n---\nbody"},
    RenameCase{"front_matter_any_case", "project", "work", "---\ntags: [Project]\n---\n", "---\ntags: [work]\n---\n"},
    RenameCase{"front_matter_without_the_tag_stays", "project", "work", "---\ntags: [ideas]\ntitle: T\n---\n#project",
               "---\ntags: [ideas]\ntitle: T\n---\n#work"},
    RenameCase{"front_matter_list_form_written_as_one_line", "project", "work",
               "---\ntitle: T\ntags:\n  - ideas\n  - project\ndate: 1\n---\nx", "---\ntitle: T\ntags: [ideas, work]\ndate: 1\n---\nx"},
    RenameCase{"front_matter_keeps_other_repeats_of_case", "project", "work", "---\ntags: [project, Work, work, Project]\n---\n",
               "---\ntags: [work, Work]\n---\n"},
    RenameCase{"same_name_changes_nothing", "project", "project", "---\ntags: [project]\n---\n#project", nullptr},
    RenameCase{"case_change_is_a_change", "project", "Project", "---\ntags: [project]\n---\n#project", "---\ntags: [Project]\n---\n#Project"}),
    [](const testing::TestParamInfo<RenameCase> &info) { return std::string(info.param.name); });

TEST(TagRename, ValidNames)
{
    // The slash is allowed because it nests tags, and "$1" because the new name is inserted
    // literally, never as a replacement pattern.
    for (const char *good : {"work", "project/site", "a-b_c", "café", "$1", "日本"})
        EXPECT_TRUE(TagRename::isValidName(str(good))) << good;
    // Tags are written as tags: [a, b], where a comma, a bracket or a line break inside a name
    // would split or end the list. Blanks beyond ASCII are refused too: the no-break space, the
    // line separator and the next-line character.
    for (const char *bad : {"", "a b", " work", "work\t", "a\nb", "a\r", "a,b", "[a", "a]", "a\u00a0b", "a\u2028b", "a\u0085b"})
        EXPECT_FALSE(TagRename::isValidName(str(bad))) << bad;
}

namespace {

// The fixture vault under git, so a test can ask git what a rename changed.
class GitVault : public testing::Test
{
protected:
    void SetUp() override
    {
        // Dated a day back, so anything a rename writes gets a clearly newer date than the
        // committed file; git looks at such file data before it compares contents.
        vault.copy(QStringLiteral("tag-rename"), QDateTime::currentDateTime().addDays(-1));
        git({QStringLiteral("init"), QStringLiteral("-q")});
        git({QStringLiteral("add"), QStringLiteral("-A")});
        // The identity is given for this one command, as git refuses to commit on a machine where
        // none is configured.
        git({QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"), QStringLiteral("user.email=t@t"),
             QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("fixture")});
    }

    // Uses EXPECT because ASSERT works only in functions that return void. After a failure the
    // caller therefore goes on with whatever output there was.
    QString git(const QStringList &arguments) const
    {
        QProcess process;
        process.setWorkingDirectory(vault.root());
        process.start(QStringLiteral("git"), arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QStringList changedFiles() const
    {
        // Each line is two status columns, a blank and the path. " M" means changed in the working
        // tree but not staged, so the leading blank is part of the result and must not be trimmed.
        QStringList files = git({QStringLiteral("status"), QStringLiteral("--porcelain")}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        files.sort();
        return files;
    }

    QString text(const QString &path) const { return QString::fromUtf8(folderBytes(path)); }
    // Opened without QIODevice::Text, so \r\n reaches the comparison as it is on disk.
    QByteArray folderBytes(const QString &path) const
    {
        QFile file(vault.root() + QLatin1Char('/') + path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    // GoogleTest builds a new fixture object for each test, so each one starts from its own folder
    // and its own commit.
    test::FixtureVault vault;
};

} // namespace

TEST_F(GitVault, GitShowsOnlyTagWordsChanged)
{
    const qsizetype count = TagRename::renameTag(Vault(vault.root()), QStringLiteral("project"), QStringLiteral("work"), vault.scan());
    EXPECT_EQ(count, 5);
    EXPECT_EQ(changedFiles(), (QStringList{QStringLiteral(" M Areas/Fences.md"), QStringLiteral(" M Areas/Front.md"),
                                           QStringLiteral(" M Projects/Inline.md"), QStringLiteral(" M Projects/Website.md"),
                                           QStringLiteral(" M Projects/Windows.md")}));

    // Word by word: a tag-like run is one word, every other non-blank character is a word of its own.
    const QString diff = git({QStringLiteral("diff"), QStringLiteral("--word-diff=porcelain"),
                              QStringLiteral("--word-diff-regex=[[:alnum:]_/#-]+|[^[:space:]]")});
    // The comma and the plain "work" may disappear because merging drops repeats: [project, ideas,
    // work] becomes [work, ideas]. Neither a comma nor any other punctuation may be added.
    const QSet<QString> removable{QStringLiteral("#project"), QStringLiteral("#Project"), QStringLiteral("#PROJECT"),
                                  QStringLiteral("project"), QStringLiteral("Project"), QStringLiteral(","), QStringLiteral("work")};
    const QSet<QString> addable{QStringLiteral("#work"), QStringLiteral("work")};
    int removed = 0;
    for (const QString &line : diff.split(QLatin1Char('\n'))) {
        // These are the diff's file headers, which would otherwise be taken for removed and added
        // words.
        if (line.startsWith(QLatin1String("---")) || line.startsWith(QLatin1String("+++")))
            continue;
        // Cuts off the sign, since one line can hold a run of several words. Lines that start with
        // neither sign, such as unchanged text or the ~ for a line end, pass both branches
        // unchecked.
        const QStringList words = line.mid(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (line.startsWith(QLatin1Char('-'))) {
            for (const QString &word : words) {
                ++removed;
                EXPECT_TRUE(removable.contains(word)) << line.toStdString();
            }
        } else if (line.startsWith(QLatin1Char('+'))) {
            for (const QString &word : words)
                EXPECT_TRUE(addable.contains(word)) << line.toStdString();
        }
    }
    // Without a lower bound the loop would also pass on a diff in which it found no removed word.
    EXPECT_GE(removed, 12);

    // Blanks, line ends and the missing final line break are byte-exact.
    EXPECT_EQ(text(QStringLiteral("Projects/Website.md")),
              str("---\ntitle: Website\ntags: [work, ideas]\nstatus: active\n---\n# Website\n\n"
                  "Planning the #work with #work. and #work, today.\n"
                  "Keep #project/site, #projects, #project-2 and email#project as they are.\n"
                  "- [ ] Ship it #work #status/doing #due/2026-12-20\n\n```\n#project inside code\n```\nAfter the fence #work.\n"));
    EXPECT_EQ(folderBytes(QStringLiteral("Projects/Inline.md")),
              QByteArray("---\ntags: [ideas]\n---\nOnly inline #work here   \nwith trailing blanks kept  \n\n"));
    EXPECT_EQ(folderBytes(QStringLiteral("Projects/Windows.md")), QByteArray("Windows line ends #work\r\nsecond line #other\r\n"));
    EXPECT_EQ(folderBytes(QStringLiteral("Areas/Front.md")), QByteArray("---\ntags: [work]\n---\nNo final line break #work"));
    // The fence rules of the table, seen through a file: neither tildes nor indented backticks
    // protect the tags after them.
    EXPECT_EQ(folderBytes(QStringLiteral("Areas/Fences.md")),
              QByteArray("Tagged #work.\n~~~\n#work in a tilde fence is changed\n~~~\n    ```\n#work after an indented fence is changed\n"));
}

TEST_F(GitVault, OnlyNotesWhoseTextChangesAreWritten)
{
    // A file replaced by a new one with the same bytes looks unchanged to git status but has
    // another inode number, so this also catches a needless rewrite.
    const auto inode = [&](const QString &path) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(vault.root() + QLatin1Char('/') + path).constData(), &st), 0);
        return st.st_ino;
    };
    const auto before = inode(QStringLiteral("Projects/Website.md"));
    // Every note carries ideas exactly so: each is counted, none is rewritten.
    EXPECT_EQ(TagRename::renameTag(Vault(vault.root()), QStringLiteral("ideas"), QStringLiteral("ideas"), vault.scan()), 3);
    EXPECT_TRUE(changedFiles().isEmpty()) << changedFiles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(inode(QStringLiteral("Projects/Website.md")), before);

    // A note that lost the tag after the scan is left alone.
    const VaultSnapshot snapshot = vault.scan();
    vault.note(QStringLiteral("Projects/Inline.md"), QStringLiteral("no tag any more\n"), QDateTime::currentDateTime());
    // Taken after the note was overwritten, because that write may itself change the inode.
    const auto inlineBefore = inode(QStringLiteral("Projects/Inline.md"));
    // Still five, as in the first rename: the count comes from the snapshot, which lists Inline.md
    // with the tag it has since lost.
    EXPECT_EQ(TagRename::renameTag(Vault(vault.root()), QStringLiteral("project"), QStringLiteral("work"), snapshot), 5);
    EXPECT_EQ(inode(QStringLiteral("Projects/Inline.md")), inlineBefore);
    EXPECT_EQ(text(QStringLiteral("Projects/Inline.md")), QStringLiteral("no tag any more\n"));
}

TEST_F(GitVault, InvalidNewNameIsRefusedBeforeAnyWrite)
{
    // One snapshot serves all names, because a refused rename leaves the files as they were
    // scanned.
    const VaultSnapshot snapshot = vault.scan();
    for (const char *bad : {"new work", "work\n", "a,b", "[work", "work]", "", "\twork"}) {
        try {
            TagRename::renameTag(Vault(vault.root()), QStringLiteral("project"), str(bad), snapshot);
            // Reached only if renameTag accepted the name. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << bad;
        } catch (const TagNameError &error) {
            EXPECT_FALSE(error.description().isEmpty());
        }
        // Checked after each name, so a failure points to the name that let a write through.
        EXPECT_TRUE(changedFiles().isEmpty()) << bad;
    }
}

// Picking and rewriting follow different rules. A note is picked by the tag's exact case, while
// renamed changes every case within a text. A note that has only #Project therefore keeps it when
// project is renamed.
TEST_F(GitVault, TagNoNoteCarriesWritesNothing)
{
    EXPECT_EQ(TagRename::renameTag(Vault(vault.root()), QStringLiteral("nowhere"), QStringLiteral("work"), vault.scan()), 0);
    // Untagged.md carries only Project (another case): notes are chosen by the exact tag.
    EXPECT_EQ(TagRename::renameTag(Vault(vault.root()), QStringLiteral("home"), QStringLiteral("house"), vault.scan()), 1);
    EXPECT_EQ(changedFiles(), QStringList{QStringLiteral(" M Areas/Untagged.md")});
    EXPECT_EQ(text(QStringLiteral("Areas/Untagged.md")),
              QStringLiteral("---\ntags: [ideas, house]\n---\nNothing about the tag here, only #projects and #Project.\n"));
}

TEST(TagRename, StopsAtTheFirstNoteThatCannotBeRead)
{
    test::FixtureVault vault;
    const QDateTime now = QDateTime::currentDateTime();
    // The dates fix the order of work, a before b before c, so that the failure falls in the
    // middle.
    vault.note(QStringLiteral("a.md"), QStringLiteral("#project a"), now.addSecs(-10));
    vault.note(QStringLiteral("b.md"), QStringLiteral("#project b"), now.addSecs(-20));
    vault.note(QStringLiteral("c.md"), QStringLiteral("#project c"), now.addSecs(-30));
    const VaultSnapshot snapshot = vault.scan();
    // Newest first: a, then b, which is no UTF-8 text any more.
    QFile b(vault.root() + QStringLiteral("/b.md"));
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The bytes FF and FE never occur in UTF-8. The tag before them is intact, so a lenient
    // decoder would rename it and damage the rest of the file.
    b.write("#project \xff\xfe");
    b.close();
    EXPECT_THROW(TagRename::renameTag(Vault(vault.root()), QStringLiteral("project"), QStringLiteral("work"), snapshot), FileError);
    const auto read = [&](const char *name) {
        QFile file(vault.root() + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    // A rename is not all or nothing: notes done before the failure keep the new tag, and those
    // after it keep the old one.
    EXPECT_EQ(read("a.md"), QByteArray("#work a"));
    EXPECT_EQ(read("b.md"), QByteArray("#project \xff\xfe"));
    EXPECT_EQ(read("c.md"), QByteArray("#project c"));
}
