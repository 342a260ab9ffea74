/*
 * Exercises the context note that sits in a project folder: its template text, the one-line
 * summary drawn from a body, the test that tells it from other notes, and the writing of it to
 * disk. The first three are checked on values built in memory, while the writing tests go through
 * a Vault on a temporary folder and compare the file's exact bytes. What ties them together is the
 * mark "zelk: true" in the front matter. writeContext puts it in, recognition asks for it, and a
 * file of the same name without it must survive a write untouched.
 */
#include "services/ProjectContext.h"
#include "vault/MarkdownFile.h"
#include "TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

// Sets just the path and the mark, the two properties these recognition tests vary.
Note note(const QString &id, bool zelkPage)
{
    Note n;
    n.id = id;
    n.isZelkPage = zelkPage;
    return n;
}

} // namespace

TEST(ProjectContext, TemplatesInEveryLanguage)
{
    const std::vector<std::pair<Guide::Language, const char *>> golden{
        {Guide::Language::english, "context/english.md"},
        {Guide::Language::portuguese, "context/portuguese.md"},
        {Guide::Language::spanish, "context/spanish.md"},
    };
    for (const auto &[language, file] : golden)
        EXPECT_EQ(ProjectContext::template_(language).toUtf8(), test::fixture(QString::fromLatin1(file))) << file;
    // The sizes are in UTF-8 bytes. They fail even when a template and its fixture are changed
    // together, which the comparison above would let through.
    EXPECT_EQ(ProjectContext::template_(Guide::Language::english).toUtf8().size(), 58);
    EXPECT_EQ(ProjectContext::template_(Guide::Language::portuguese).toUtf8().size(), 56);
    EXPECT_EQ(ProjectContext::template_(Guide::Language::spanish).toUtf8().size(), 56);
    EXPECT_TRUE(ProjectContext::template_(Guide::Language::english).endsWith(QStringLiteral("## Sources\n\n")));
    EXPECT_EQ(ProjectContext::fileName, QStringLiteral("Context"));
}

// The summary is the first line that is not blank, a heading or a tag line, stripped of blanks at
// both ends and then cut to the limit.
TEST(ProjectContext, Summary)
{
    // No value and an empty string are different answers here: nullopt means that no line
    // qualified, while a limit of 0 on a real line gives a present but empty string.
    struct Case
    {
        const char *name;
        QString body;
        int limit;
        std::optional<QString> expected;
    };
    // The limit counts visible characters, not UTF-16 units. Three accented letters, a space and
    // one joined emoji make 5 characters but 12 units, so a limit of 5 returns the whole text, and
    // a cut by units would split it. A no-break space is trimmed like a space or tab, but a
    // carriage return is not, so a line holding just "\r" counts as text.
    const std::vector<Case> cases{
        {"unfilled template", ProjectContext::template_(Guide::Language::spanish), 200, std::nullopt},
        {"empty body", QString(), 200, std::nullopt},
        {"heading, empty line, text", QStringLiteral("## Goal\n\nShip the site"), 200, QStringLiteral("Ship the site")},
        {"blanks around the line", QStringLiteral("# Goal\n \t\u00a0Ship it \t\n"), 200, QStringLiteral("Ship it")},
        {"a tag line is skipped", QStringLiteral("#project/site\nReal text"), 200, QStringLiteral("Real text")},
        {"indented heading is skipped", QStringLiteral("   ## Goal\nText"), 200, QStringLiteral("Text")},
        {"cut to the limit", QStringLiteral("abcdefghij"), 4, QStringLiteral("abcd")},
        {"cut by characters", QStringLiteral("e\u0301e\u0301e\u0301 \U0001F469\u200D\U0001F4BB"), 5,
         QStringLiteral("e\u0301e\u0301e\u0301 \U0001F469\u200D\U0001F4BB")},
        {"cut by characters, shorter", QStringLiteral("e\u0301e\u0301e\u0301"), 2, QStringLiteral("e\u0301e\u0301")},
        {"zero limit", QStringLiteral("text"), 0, QString()},
        {"carriage return is no blank", QStringLiteral("\r\nNext"), 200, QStringLiteral("\r")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectContext::summary(c.body, c.limit), c.expected) << c.name;
}

// The extension may be in either case, but the name itself must be exactly "Context", so
// "context.md" and "Context 2.md" fail even with the mark.
TEST(ProjectContext, RecognisesTheFoldersOwnContextNote)
{
    EXPECT_TRUE(ProjectContext::isProjectContext(note(QStringLiteral("Projects/Site/Context.md"), true)));
    EXPECT_TRUE(ProjectContext::isProjectContext(note(QStringLiteral("Projects/Site/Context.MD"), true)));
    EXPECT_FALSE(ProjectContext::isProjectContext(note(QStringLiteral("Projects/Site/Context.md"), false)));
    EXPECT_FALSE(ProjectContext::isProjectContext(note(QStringLiteral("Projects/Site/context.md"), true)));
    EXPECT_FALSE(ProjectContext::isProjectContext(note(QStringLiteral("Projects/Site/Context 2.md"), true)));

    FolderNode sub;
    sub.id = QStringLiteral("Projects/Site/Old");
    sub.notes = {note(QStringLiteral("Projects/Site/Old/Context.md"), true)};
    FolderNode site;
    site.id = QStringLiteral("Projects/Site");
    site.folders = {sub};
    EXPECT_FALSE(ProjectContext::context(site)); // only the folder's own notes count
    EXPECT_EQ(ProjectContext::context(sub)->id, QStringLiteral("Projects/Site/Old/Context.md"));

    // The unmarked note has the right path, so this fails if the lookup goes by name alone.
    site.notes = {note(QStringLiteral("Projects/Site/Plan.md"), true), note(QStringLiteral("Projects/Site/Context.md"), false)};
    EXPECT_FALSE(ProjectContext::context(site)); // a Context note without the mark is no context note
    // The list now holds two notes with the same id, the unmarked one first. The lookup has to go
    // on past the first match by name, and the isZelkPage check below tells which of the two came
    // back.
    site.notes.append(note(QStringLiteral("Projects/Site/Context.md"), true));
    EXPECT_EQ(ProjectContext::context(site)->id, QStringLiteral("Projects/Site/Context.md"));
    EXPECT_TRUE(ProjectContext::context(site)->isZelkPage);
}

TEST(ProjectContext, WritesAndReplacesTheApplicationsNote)
{
    test::TempFolder dir;
    // The folder has to exist beforehand, since writeContext does not create it and a missing one
    // ends in a FileError.
    dir.mkdir(QStringLiteral("Projects/Website redesign"));
    const Vault vault(dir.path());
    const QString body = ProjectContext::template_(Guide::Language::english);
    const QString id = ProjectContext::writeContext(vault, body, QStringLiteral("Projects/Website redesign"));
    EXPECT_EQ(id, QStringLiteral("Projects/Website redesign/Context.md"));
    // The file is the three front matter lines followed by the body, with nothing added or trimmed
    // in between or at the end.
    EXPECT_EQ(dir.read(id), "---\nzelk: true\n---\n" + body.toUtf8());

    // A second write replaces the note without a conflict and gives the same id.
    EXPECT_EQ(ProjectContext::writeContext(vault, QStringLiteral("## Goal\nShip it\n"), QStringLiteral("Projects/Website redesign")), id);
    EXPECT_EQ(dir.read(id), "---\nzelk: true\n---\n## Goal\nShip it\n");

    // A body with its own front matter keeps it as body text.
    ProjectContext::writeContext(vault, QStringLiteral("---\ntitle: Mine\n---\nText"), QStringLiteral("Projects/Website redesign"));
    // Only the first block is read as front matter, so "title: Mine" ends up in the body and gives
    // no value for the key.
    const MarkdownFile read = MarkdownFile::parse(QString::fromUtf8(dir.read(id)));
    EXPECT_EQ(read.frontmatter, QStringList{QStringLiteral("zelk: true")});
    EXPECT_EQ(read.body, QStringLiteral("---\ntitle: Mine\n---\nText"));
    EXPECT_FALSE(read.value(u"title"));
}

// Whether a note may be replaced is decided from the bytes on disk. The value must read exactly
// true in lower case, with or without quotes, and a file that is not valid UTF-8 counts as the
// user's.
TEST(ProjectContext, NeverWritesOverAUsersOwnContextNote)
{
    test::TempFolder dir;
    const Vault vault(dir.path());
    const struct
    {
        const char *name;
        QByteArray existing;
        bool replaced;
    } cases[]{
        {"plain note", "My own notes about the project\n", false},
        {"front matter without the mark", "---\ntags: [site]\n---\nMine\n", false},
        {"mark set to false", "---\nzelk: false\n---\nMine\n", false},
        {"mark in upper case", "---\nzelk: True\n---\nMine\n", false},
        {"not UTF-8", "caf\xe9\n", false},
        {"the application's page", "---\nzelk: true\n---\nOld\n", true},
        {"the application's page, quoted", "---\ntitle: Context\nzelk: \"true\"\n---\nOld\n", true},
    };
    for (const auto &c : cases) {
        const QString folder = QStringLiteral("Projects/") + QString::fromLatin1(c.name);
        const QString id = folder + QStringLiteral("/Context.md");
        dir.write(id, c.existing);
        // Replacing drops the old front matter as well: the quoted case loses its "title: Context"
        // line and keeps just the mark.
        if (c.replaced) {
            EXPECT_EQ(ProjectContext::writeContext(vault, QStringLiteral("New"), folder), id) << c.name;
            EXPECT_EQ(dir.read(id), "---\nzelk: true\n---\nNew") << c.name;
            continue;
        }
        try {
            ProjectContext::writeContext(vault, QStringLiteral("New"), folder);
            ADD_FAILURE() << c.name << ": wrote over the user's note";
        } catch (const ProjectContextError &error) {
            EXPECT_EQ(error.noteID(), id);
            EXPECT_EQ(error.description(), QStringLiteral("This project already has its own note named Context. "
                                                          "Rename that note, then try again."));
        }
        EXPECT_EQ(dir.read(id), c.existing) << c.name;
        // Hidden files are counted too, so a temporary file left by the refused write would make
        // this 2.
        EXPECT_EQ(QDir(dir.file(folder)).entryList(QDir::Files | QDir::Hidden).size(), 1) << c.name;
    }
}

TEST(ProjectContext, WriteFailuresLeaveNothingBehind)
{
    // The vault is a subfolder here so that "Projects/../.." leads to the temporary folder itself.
    // A note that escaped the vault would land where the check below can see it.
    test::TempFolder dir;
    dir.mkdir(QStringLiteral("vault/Projects"));
    const Vault vault(dir.file(QStringLiteral("vault")));
    try {
        ProjectContext::writeContext(vault, QStringLiteral("x"), QStringLiteral("Projects/../.."));
        ADD_FAILURE() << "wrote outside the vault";
    } catch (const VaultError &error) {
        EXPECT_EQ(error.kind(), VaultError::Kind::outsideVault);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Context.md"))));

    // A missing project folder is an error and must not be created as a side effect.
    EXPECT_THROW(ProjectContext::writeContext(vault, QStringLiteral("x"), QStringLiteral("Projects/Missing")), FileError);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("vault/Projects/Missing"))));
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("vault/Projects"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
