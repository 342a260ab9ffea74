// The note actions of the model over real vaults: the journal and its folder by language, the
// weekly review, context notes, tag renames through the prompt checked with git, filing with
// Undo, notes found or made by title, tags that open the planner and the filing destinations.
#include "ActionsSupport.h"
#include "design/Catalog.h"
#include "model/InterfaceLanguage.h"
#include "services/VaultItems.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>

using namespace zelk;
using zelk::test::str;
using zelk::test::TempFolder;
using zelk::test::openVault;
using zelk::test::waitFor;

namespace {

// Gives the day in the form that the weekly review's file name ends with.
QString today() { return TaskDay::string(QDateTime::currentDateTime()); }

// Inbox, Projects/A/B, Resources and Archive, with a few notes.
void writeVault(const TempFolder &folder, bool withResources = true)
{
    // The tag "old" stands in exactly three files, here, in Plan.md's front matter and in Done.md,
    // and the rename test counts on that number. The "#older" in Done.md is there to show that a
    // longer tag is left alone.
    folder.writeText(QStringLiteral("Inbox/Idea.md"), QStringLiteral("# Idea\n\nSomething #old\n"));
    folder.writeText(QStringLiteral("Projects/A/Plan.md"), QStringLiteral("---\ntags: [old, keep]\n---\nThe plan.\n"));
    folder.mkdir(QStringLiteral("Projects/A/B"));
    folder.writeText(QStringLiteral("Archive/Done.md"), QStringLiteral("Finished #old and #older\n"));
    folder.writeText(QStringLiteral("Loose.md"), QStringLiteral("At the root.\n"));
    if (withResources) {
        folder.mkdir(QStringLiteral("Resources"));
        return;
    }
    // No place plays the resources role.
    Organization organization;
    // A custom organization names its places itself, so leaving resources out of the list is what
    // makes the role vacant. Callers write the vault before opening it, so the model finds this
    // organization on opening.
    organization.method = Organization::Method::custom;
    organization.places = {{Bucket::inbox, QStringLiteral("Inbox")}, {Bucket::projects, QStringLiteral("Projects")},
                           {Bucket::archive, QStringLiteral("Archive")}};
    Reorganize::save(Vault(folder.path()), organization);
}

// Runs git in the folder, waits up to a minute for it to end and returns what it wrote to standard
// output. Error output is not part of the result.
QString run(const QString &folder, const QStringList &arguments)
{
    QProcess git;
    git.setWorkingDirectory(folder);
    git.start(QStringLiteral("git"), arguments);
    git.waitForFinished(60000);
    return QString::fromUtf8(git.readAllStandardOutput());
}

// The two flags set up the vault: whether a place has the resources role, and whether the "daily"
// template is installed. The folder and body are what the journal note should then have.
struct JournalCase
{
    const char *name;
    friend void PrintTo(const JournalCase &c, std::ostream *os) { *os << c.name; }
    bool withResources;
    bool withTemplate;
    const char *folder;
    const char *body;
};

class NoteActionsJournal : public ::testing::TestWithParam<JournalCase> {};

TEST_P(NoteActionsJournal, OpensTheDaysNoteInTheJournalFolder)
{
    TempFolder vault;
    writeVault(vault, GetParam().withResources);
    if (GetParam().withTemplate)
        VaultItems::save(Vault(vault.path()), VaultItem(VaultItem::Kind::template_, QStringLiteral("daily"),
                                                      QStringLiteral("Daily"), QString(), QStringLiteral("Notes for {{title}}")));
    AppModel model;
    openVault(model, vault.path());
    QSignalSpy snapshots(&model, &AppModel::snapshotChanged);

    // The second argument is the id under which the template was saved above. The day is also the
    // note's title, so "Notes for {{title}}" becomes "Notes for 2026-03-01".
    model.openJournal(QStringLiteral("2026-03-01"), QStringLiteral("daily"));

    const QString id = str(GetParam().folder) + QStringLiteral("/2026-03-01.md");
    EXPECT_EQ(model.route(), Route::noteWith(id));
    EXPECT_FALSE(model.errorMessage());
    // The route already points at the note when openJournal returns, but the note itself is waited
    // for until it turns up in the model.
    ASSERT_TRUE(waitFor([&] { return model.note(id).has_value(); }));
    // Trimming leaves out the line breaks around the body, so the row without a template can
    // expect an empty string.
    EXPECT_EQ(model.note(id)->body.text().trimmed(), str(GetParam().body));
}

// Without a resources place the journal falls back to a folder inside the inbox. A template id
// that is not installed yields an empty note, with no error shown.
INSTANTIATE_TEST_SUITE_P(Cases, NoteActionsJournal, ::testing::Values(
    JournalCase{"inResources", true, true, "Resources/Journal", "Notes for 2026-03-01"},
    JournalCase{"withoutResourcesInInbox", false, true, "Inbox/Journal", "Notes for 2026-03-01"},
    JournalCase{"templateNotInstalledIsEmpty", true, false, "Resources/Journal", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Worker mode: pins the language, then writes the journal note and a project's context note
// into the vault named in the environment.
TEST(NoteActionsChild, WritesInTheLanguage)
{
    // The language has to be pinned before start(), and start() has to run before the model writes
    // anything, since folder names and headings depend on it.
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk"))
        .setValue(QStringLiteral("AppleLanguages"), QStringList{qEnvironmentVariable("ZELK_TEST_PINNED")});
    InterfaceLanguage::start();
    AppModel model;
    openVault(model, qEnvironmentVariable("ZELK_TEST_VAULT"));
    model.openJournal(QStringLiteral("2026-03-01"), QStringLiteral("daily"));
    // The id alone is filled in, and that is enough for createContext to place Context.md in the
    // project's folder.
    FolderNode project;
    project.id = QStringLiteral("Projects/A");
    model.createContext(project);
    model.finishReview();
    EXPECT_FALSE(model.errorMessage());
    // finishReview is the last action, so the toast is the review's. The route still names the
    // context note, because finishing a review does not open the note it writes.
    std::printf("toast=%s\n", model.toast() ? model.toast()->message.toUtf8().constData() : "");
    std::printf("route=%s\n", qPrintable(model.route().payload));
}

// The names and text that one language should give. The context string is compared with the whole
// file byte for byte, so blank lines and the final line break count.
struct LanguageCase
{
    const char *name;
    friend void PrintTo(const LanguageCase &c, std::ostream *os) { *os << c.name; }
    const char *pinned;
    const char *journal;
    const char *context;
    const char *review;
    const char *toast;
};

class NoteActionsLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(NoteActionsLanguage, JournalFolderAndContextTemplate)
{
    TempFolder vault;
    writeVault(vault);
    // The language is chosen once per process, so each row hands its vault to a fresh copy of this
    // program and inspects the files left behind.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZELK_TEST_PINNED"), str(GetParam().pinned));
    environment.insert(QStringLiteral("ZELK_TEST_VAULT"), vault.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=NoteActionsChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    // GoogleTest exits with a nonzero code when a test fails, so this also covers the worker's own
    // check for errors. The streamed output is read just when the assertion fails, which leaves it
    // whole for the checks further down.
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    EXPECT_TRUE(QFileInfo::exists(vault.file(str(GetParam().journal) + QStringLiteral("/2026-03-01.md"))));
    EXPECT_EQ(vault.read(QStringLiteral("Projects/A/Context.md")), QByteArray(GetParam().context));
    // The review goes into a Reviews folder, whose name is the same in the three languages, while
    // the file name begins with the translated title and ends with the day.
    EXPECT_TRUE(QFileInfo::exists(vault.file(QStringLiteral("Resources/Reviews/") + str(GetParam().review) + QLatin1Char(' ')
                                             + today() + QStringLiteral(".md"))));
    const QByteArray output = child.readAllStandardOutput();
    EXPECT_TRUE(output.contains("route=Projects/A/Context.md"));
    EXPECT_TRUE(output.contains(QByteArray("toast=") + GetParam().toast)) << output.toStdString();
}

// Some literals are split, as in "\xb5" "es", because a hex escape takes in as many hex digits as
// follow it. Joined, the "e" would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(Cases, NoteActionsLanguage, ::testing::Values(
    LanguageCase{"english", "en", "Resources/Journal",
                 "---\nzelk: true\n---\n## Goal\n\n\n## Where it stands\n\n\n## Decisions\n\n\n## Sources\n\n", "Weekly review", "Review done"},
    LanguageCase{"portuguese", "pt-BR", "Resources/Di\xc3\xa1rio",
                 "---\nzelk: true\n---\n## Objetivo\n\n\n## Como est\xc3\xa1\n\n\n## Decis\xc3\xb5" "es\n\n\n## Fontes\n\n", "Revis\xc3\xa3o semanal", "Revis\xc3\xa3o conclu\xc3\xad" "da"},
    LanguageCase{"spanish", "es", "Resources/Diario",
                 "---\nzelk: true\n---\n## Objetivo\n\n\n## C\xc3\xb3mo va\n\n\n## Decisiones\n\n\n## Fuentes\n\n", "Revisi\xc3\xb3n semanal", "Revisi\xc3\xb3n terminada"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NoteActionsReview, WritesTheFocusAsTasksAndResets)
{
    TempFolder vault;
    writeVault(vault);
    AppModel model;
    openVault(model, vault.path());
    // Step, flag and focus are moved away from their resting values so that the reset checked
    // below can be seen.
    model.setReviewStep(3);
    model.setReviewAgain(true);
    // The first entry is trimmed to "a" and the empty one is skipped, so three fields give two
    // task lines.
    model.setReviewFocus({QStringLiteral(" a "), QString(), QStringLiteral("c")});

    model.finishReview();

    ASSERT_FALSE(model.errorMessage());
    const QString id = QStringLiteral("Resources/Reviews/Weekly review ") + today() + QStringLiteral(".md");
    EXPECT_EQ(vault.read(id), QByteArray("---\ntags: [weekly-review]\n---\n- [ ] a\n- [ ] c\n"));
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->message, QStringLiteral("Review done"));
    // Unlike filing a note, finishing a review offers no Undo.
    EXPECT_FALSE(model.toast()->undo);
    EXPECT_EQ(model.reviewStep(), 0);
    EXPECT_FALSE(model.reviewAgain());
    // The reset leaves three empty fields, not an empty list.
    EXPECT_EQ(model.reviewFocus(), QStringList({QString(), QString(), QString()}));
    // The new note is not opened.
    EXPECT_EQ(model.route(), Route(Route::today));
    // The file is already on disk at this point, but the model's own copy has to be waited for.
    // Its tags show that the front matter was parsed.
    ASSERT_TRUE(waitFor([&] { return model.note(id).has_value(); }));
    EXPECT_EQ(model.note(id)->tags, QStringList{QStringLiteral("weekly-review")});
}

// With no resources place the note lies directly in the inbox, without a Reviews folder. The front
// matter ends with its own line break, and the second one in the expected bytes is the whole body.
TEST(NoteActionsReview, WithoutFocusTheBodyIsOneLineBreakInTheInbox)
{
    TempFolder vault;
    writeVault(vault, false);
    AppModel model;
    openVault(model, vault.path());
    model.finishReview();
    EXPECT_EQ(vault.read(QStringLiteral("Inbox/Weekly review ") + today() + QStringLiteral(".md")),
              QByteArray("---\ntags: [weekly-review]\n---\n\n"));
}

TEST(NoteActionsRename, RenamesThroughThePromptAndChangesOnlyTagWords)
{
    TempFolder vault;
    writeVault(vault);
    // Committing the untouched vault gives a baseline, so later status and diff output shows
    // exactly what the rename wrote.
    run(vault.path(), {QStringLiteral("init"), QStringLiteral("-q")});
    run(vault.path(), {QStringLiteral("add"), QStringLiteral("-A")});
    // Name and email are passed on the command line because git refuses to commit without an
    // identity, and the machine may have none set up.
    run(vault.path(), {QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                       QStringLiteral("user.email=t@t"), QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("start")});
    AppModel model;
    openVault(model, vault.path());

    model.askToRename(QStringLiteral("old"));
    ASSERT_TRUE(model.modal());
    EXPECT_EQ(model.modal()->title, QStringLiteral("Rename or merge #old"));
    EXPECT_EQ(model.modal()->pose, Mascot::Pose::idea);
    // This points into the request held by the model, so it can be used just as long as that
    // request stays in place. The three action calls below rely on it.
    const auto *prompt = std::get_if<ModalRequest::Prompt>(&model.modal()->kind);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->initial, QStringLiteral("old"));
    EXPECT_EQ(prompt->confirm, QStringLiteral("Rename"));

    // The old name again, or nothing but marks, changes nothing and says nothing.
    prompt->action(QStringLiteral(" #old "));
    // With the marks and the space removed, nothing is left to rename to.
    prompt->action(QStringLiteral("## "));
    // Gives results already queued on the event loop a chance to arrive, so that the missing toast
    // means something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.toast());
    EXPECT_TRUE(run(vault.path(), {QStringLiteral("status"), QStringLiteral("--porcelain")}).isEmpty());

    QSignalSpy snapshots(&model, &AppModel::snapshotChanged);
    // The mark and the trailing space are dropped, so the tag becomes "new".
    prompt->action(QStringLiteral("#new "));
    ASSERT_TRUE(waitFor([&] { return model.toast().has_value(); }));
    EXPECT_EQ(model.toast()->message, QStringLiteral("3 notes changed"));
    EXPECT_EQ(model.selectedTag(), QStringLiteral("new"));
    EXPECT_FALSE(model.errorMessage());
    // The toast and the new snapshot are waited for separately, as the tag lookup below needs the
    // reloaded notes.
    ASSERT_TRUE(waitFor([&] { return !snapshots.isEmpty(); }));
    EXPECT_EQ(model.snapshot().notesTagged(u"new").size(), 3);

    // Every changed line differs only where "old" became "new".
    const QStringList diff = run(vault.path(), {QStringLiteral("diff"), QStringLiteral("-U0"), QStringLiteral("--no-color")})
                                 .split(QLatin1Char('\n'));
    QStringList removed, added;
    for (const QString &line : diff) {
        if (line.startsWith(QLatin1String("---")) || line.startsWith(QLatin1String("+++")))
            continue;
        if (line.startsWith(QLatin1Char('-')))
            removed << line.mid(1);
        else if (line.startsWith(QLatin1Char('+')))
            added << line.mid(1);
    }
    // One line changes in each of the three tagged files, even in Done.md, where "#old" and
    // "#older" share a line.
    ASSERT_EQ(removed.size(), 3);
    ASSERT_EQ(added.size(), 3);
    // Each file has one removed and one added line, so equal positions in the two lists belong
    // together. Turning "Finished #new and #older" back gives "Finished #old and #older", which
    // must equal the removed line.
    for (qsizetype i = 0; i < removed.size(); ++i) {
        QString back = added[i];
        EXPECT_EQ(back.replace(QLatin1String("new"), QLatin1String("old")), removed[i]);
    }
    // The comparison above can't catch this: a wrongly made "#newer" would turn back into "#older"
    // and match. The file is therefore checked for the untouched tag itself.
    EXPECT_TRUE(vault.read(QStringLiteral("Archive/Done.md")).contains("#older"));
}

// The undo folder is where the note came from, with "." standing for the vault's root.
struct FileCase
{
    const char *name;
    friend void PrintTo(const FileCase &c, std::ostream *os) { *os << c.name; }
    const char *note;
    const char *destination;
    const char *message;
    const char *undoFolder;
};

class NoteActionsFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(NoteActionsFile, FilesAndUndoes)
{
    TempFolder vault;
    writeVault(vault);
    AppModel model;
    openVault(model, vault.path());
    const QString id = str(GetParam().note);
    const std::optional<Note> note = model.note(id);
    ASSERT_TRUE(note);

    model.file(*note, str(GetParam().destination));
    ASSERT_FALSE(model.errorMessage());
    ASSERT_TRUE(model.toast());
    EXPECT_EQ(model.toast()->message, str(GetParam().message));
    ASSERT_TRUE(model.toast()->undo);
    EXPECT_EQ(model.toast()->undo->folder, str(GetParam().undoFolder));
    // The last part of the path is the file name: "Inbox/Idea.md" filed into "Projects/A/B"
    // becomes "Projects/A/B/Idea.md". An id without a slash, such as "Loose.md", is taken whole.
    const QString moved = str(GetParam().destination) + QLatin1Char('/') + note->id.section(QLatin1Char('/'), -1);
    EXPECT_EQ(model.toast()->undo->noteID, moved);
    EXPECT_TRUE(QFileInfo::exists(vault.file(moved)));
    // The model must know the note at its new place before the way back is tested.
    ASSERT_TRUE(waitFor([&] { return model.note(moved).has_value(); }));

    // Undo puts the file back where it was and takes the toast away, without putting up another.
    model.undoToast();
    EXPECT_FALSE(model.toast());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_TRUE(QFileInfo::exists(vault.file(id)));
    EXPECT_FALSE(QFileInfo::exists(vault.file(moved)));
    ASSERT_TRUE(waitFor([&] { return model.note(id).has_value(); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteActionsFile, ::testing::Values(
    FileCase{"fromTheRoot", "Loose.md", "Projects/A", "Moved to Projects / A", "."},
    FileCase{"fromAFolder", "Inbox/Idea.md", "Projects/A/B", "Moved to Projects / A / B", "Inbox"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(NoteActionsFile, AFailedMoveShowsTheErrorAndNoToast)
{
    TempFolder vault;
    writeVault(vault);
    AppModel model;
    openVault(model, vault.path());
    // A copy is taken while the model still knows the note. Removing the file afterwards leaves a
    // move whose source no longer exists.
    Note gone = *model.note(QStringLiteral("Loose.md"));
    QFile::remove(vault.file(QStringLiteral("Loose.md")));
    model.file(gone, QStringLiteral("Projects"));
    EXPECT_TRUE(model.errorMessage());
    EXPECT_FALSE(model.toast());
}

TEST(NoteActionsTitles, FindsByFileNameIgnoringCaseAndMakesMissingNotesInInbox)
{
    TempFolder vault;
    writeVault(vault);
    // File name and front matter title differ on purpose, so the lookups below show that either
    // one finds the note.
    vault.writeText(QStringLiteral("Projects/Report File.md"), QStringLiteral("---\ntitle: Quarterly\n---\nText\n"));
    AppModel model;
    openVault(model, vault.path());

    ASSERT_TRUE(model.noteTitled(QStringLiteral("report FILE")));
    EXPECT_EQ(model.noteTitled(QStringLiteral("report FILE"))->id, QStringLiteral("Projects/Report File.md"));
    EXPECT_EQ(model.noteTitled(QStringLiteral("quarterly"))->id, QStringLiteral("Projects/Report File.md"));
    EXPECT_FALSE(model.noteTitled(QStringLiteral("Nowhere")));

    // A title that matches an existing note, whatever its case, returns that note's id. The next
    // call finds no match and creates the file in the inbox.
    EXPECT_EQ(model.ensureNote(QStringLiteral("IDEA")), QStringLiteral("Inbox/Idea.md"));
    EXPECT_EQ(model.ensureNote(QStringLiteral("Fresh thought")), QStringLiteral("Inbox/Fresh thought.md"));
    EXPECT_TRUE(QFileInfo::exists(vault.file(QStringLiteral("Inbox/Fresh thought.md"))));
    ASSERT_TRUE(waitFor([&] { return model.noteTitled(QStringLiteral("fresh thought")).has_value(); }));
}

// Needs no vault, since opening a tag changes just the route and the selected tag.
TEST(NoteActionsTags, TaskTagsOpenThePlannerOthersTheTagsScreen)
{
    AppModel model;
    model.setSelectedTag(QStringLiteral("before"));
    model.openTag(QStringLiteral("status/doing"));
    EXPECT_EQ(model.route(), Route(Route::tasks));
    // The planner branch leaves the selected tag alone, which the value set beforehand makes
    // visible.
    EXPECT_EQ(model.selectedTag(), QStringLiteral("before"));
    // Begins with "status" but has no slash after it, so it counts as an ordinary tag.
    model.openTag(QStringLiteral("statusreport"));
    EXPECT_EQ(model.route(), Route(Route::tags));
    EXPECT_EQ(model.selectedTag(), QStringLiteral("statusreport"));
}

TEST(NoteActionsDestinations, TopFoldersThenSubfoldersDepthFirstWithoutInbox)
{
    TempFolder vault;
    writeVault(vault, false);
    // This folder is not among the places saved by writeVault, so it should not be offered.
    vault.mkdir(QStringLiteral("Loose folder"));
    AppModel model;
    openVault(model, vault.path());
    // Tree order; the unplaced folder and the inbox are left out.
    EXPECT_EQ(model.destinations(), QStringList({QStringLiteral("Archive"), QStringLiteral("Projects"),
                                                 QStringLiteral("Projects/A"), QStringLiteral("Projects/A/B")}));
}

// With no vault open, each of these calls must return quietly: no note id, no toast, no error, and
// the route stays where it began.
TEST(NoteActionsNoVault, NothingHappensWithoutAVault)
{
    AppModel model;
    model.finishReview();
    model.openJournal(QStringLiteral("2026-03-01"), QStringLiteral("daily"));
    EXPECT_EQ(model.ensureNote(QStringLiteral("x")), std::nullopt);
    EXPECT_FALSE(model.toast());
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(model.route(), Route(Route::today));
}

} // namespace
