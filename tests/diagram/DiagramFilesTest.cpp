/*
 * Runs DiagramFiles against real temporary folders: listing, creating, reading, saving, renaming
 * and copying .canvas files inside a Vault. Paths go in and come out relative to the vault root,
 * and the tests check the bytes on disk as well as the returned values. Saving takes the text the
 * caller last read and refuses when the file no longer matches it, so the usual path is
 * readDiagram, a change to the value, then saveDiagram with that same text. New names go through
 * one numbering scheme, "Flow", "Flow 2", "Flow 3", which keeps existing files from being
 * replaced.
 */
#include "TestSupport.h"
#include "QtPrinting.h"

#include "diagram/CanvasFormat.h"
#include "diagram/DiagramChanges.h"
#include "diagram/DiagramFiles.h"
#include "vault/VaultError.h"

#include <QFile>
#include <QSet>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits>
#include <thread>
#include <unistd.h>

using namespace zelk;

namespace {

// The exact text of a diagram with nothing in it, down to the spacing and the final newline. New
// files and a saved empty diagram are both compared with it byte for byte.
const QString emptyDiagramText = QStringLiteral("{\n  \"edges\" : [],\n  \"nodes\" : []\n}\n");

// Qt sets a file time only through an open file, hence the open. A failed ASSERT leaves just this
// helper, so the calling test goes on, marked as failed.
void setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Keeps the order of the listing, since that order is what the tests compare.
QStringList ids(const std::vector<DiagramFile> &files)
{
    QStringList result;
    for (const DiagramFile &file : files)
        result.push_back(file.id);
    return result;
}

// Turns a thrown VaultError into its message. The fallback text is one that no expected message
// equals, so an action that doesn't throw fails the comparison visibly. Other exception types,
// such as FileError, pass through and need EXPECT_THROW instead.
template<typename Action>
QString vaultError(Action action)
{
    try {
        action();
    } catch (const VaultError &error) {
        return error.description();
    }
    return QStringLiteral("<no vault error>");
}

// Text that doesn't parse gives an empty object here, and an empty set applies without throwing,
// so a slip in one of the failing sets would show up as a missing exception.
QJsonObject changes(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A vault holding A.canvas (today), Projects/B.CANVAS (yesterday), hidden diagrams and a note.
void fillListingVault(const test::TempFolder &folder)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    setModified(folder.write(QStringLiteral("A.canvas"), "{}"), now);
    setModified(folder.write(QStringLiteral("Projects/B.CANVAS"), "{}"), now.addDays(-1));
    // The hidden diagrams are dated tomorrow, so any that slipped into the listing would come
    // first and be hard to miss. They cover a hidden folder, a hidden file in a visible folder,
    // and a folder nested below a hidden one.
    setModified(folder.write(QStringLiteral(".hidden/C.canvas"), "{}"), now.addDays(1));
    setModified(folder.write(QStringLiteral("Projects/.D.canvas"), "{}"), now.addDays(1));
    setModified(folder.write(QStringLiteral(".zelk/templates/E.canvas"), "{}"), now.addDays(1));
    folder.write(QStringLiteral("Projects/Note.md"), "# Note\n");
    // Equal times keep the walk's order (names in code-point order, depth first).
    const QDateTime old = now.addDays(-10);
    // b is written before a so that the expected order can't come from the order of creation.
    setModified(folder.write(QStringLiteral("Z/b.canvas"), "{}"), old);
    setModified(folder.write(QStringLiteral("Z/a.Canvas"), "{}"), old);
    setModified(folder.write(QStringLiteral("M.canvas"), "{}"), old);
}

} // namespace

TEST(DiagramFiles, listingIsNewestFirstAndSkipsHiddenEntries)
{
    test::TempFolder folder;
    fillListingVault(folder);
    const std::vector<DiagramFile> files = DiagramFiles::diagrams(Vault(folder.path()));
    // Dates decide the first two places. The three files that share a time follow in walk order, M
    // before the folder Z, and a before b inside it. The extension matches in any case, and ids
    // keep it as written on disk.
    EXPECT_EQ(ids(files), (QStringList{QStringLiteral("A.canvas"), QStringLiteral("Projects/B.CANVAS"),
                                       QStringLiteral("M.canvas"), QStringLiteral("Z/a.Canvas"),
                                       QStringLiteral("Z/b.canvas")}));
    ASSERT_GE(files.size(), 2u);
    // The title is the file name without folder and extension, including one in capitals.
    EXPECT_EQ(files[1].title, QStringLiteral("B"));
    EXPECT_EQ(files[0].title, QStringLiteral("A"));
    EXPECT_GT(files[0].modified, files[1].modified);

    // A vault folder that doesn't exist lists as empty instead of throwing.
    EXPECT_TRUE(DiagramFiles::diagrams(Vault(folder.file(QStringLiteral("missing")))).empty());

    // Entries hash over all their fields: a second listing is the same set, a touched file is not.
    const QSet<DiagramFile> first(files.begin(), files.end());
    const std::vector<DiagramFile> again = DiagramFiles::diagrams(Vault(folder.path()));
    EXPECT_EQ(QSet<DiagramFile>(again.begin(), again.end()), first);
    setModified(folder.file(QStringLiteral("M.canvas")), QDateTime::currentDateTimeUtc().addDays(-3));
    const std::vector<DiagramFile> touched = DiagramFiles::diagrams(Vault(folder.path()));
    const QSet<DiagramFile> third(touched.begin(), touched.end());
    // Five files are listed and one got a new time, so four entries are common to both sets.
    EXPECT_EQ((first & third).size(), qsizetype(files.size()) - 1);
}

TEST(DiagramFiles, pathsDoNotShiftWithATrailingSlashOrALinkInTheRoot)
{
    test::TempFolder folder;
    fillListingVault(folder);
    test::TempFolder other;
    const QString link = other.file(QStringLiteral("vault-link"));
    ASSERT_TRUE(QFile::link(folder.path(), link));
    // Taken before the loop, through the plain path, so that each other spelling of the root is
    // held to the same ids.
    const QStringList expected = ids(DiagramFiles::diagrams(Vault(folder.path())));

    // A relative path cut from an absolute one by length would lose or gain characters for such
    // roots: an extra slash, a link whose target has another length, or a "." step in the middle.
    for (const QString &root : {folder.path() + QLatin1Char('/'), folder.path() + QStringLiteral("//"), link,
                                link + QLatin1Char('/'), other.path() + QStringLiteral("/./vault-link")}) {
        const Vault vault(root);
        EXPECT_EQ(ids(DiagramFiles::diagrams(vault)), expected) << root.toStdString();
        const QString created = DiagramFiles::createDiagram(vault, QStringLiteral("Flow"), QStringLiteral("Projects/"));
        EXPECT_TRUE(created.startsWith(QStringLiteral("Projects/Flow"))) << created.toStdString();
        const QString renamed = DiagramFiles::renameDiagram(vault, created, QStringLiteral("Moved"));
        EXPECT_TRUE(renamed.startsWith(QStringLiteral("Projects/Moved"))) << renamed.toStdString();
        EXPECT_EQ(DiagramFiles::readDiagram(vault, renamed).text, emptyDiagramText);
        EXPECT_EQ(renamed, QStringLiteral("Projects/Moved.canvas"));
        // Cleans up for the next root. A file left behind would add an entry to the listing and
        // push the next rename to "Moved 2.canvas", failing the exact comparison above.
        QFile::remove(folder.file(renamed));
    }
}

TEST(DiagramFiles, createUsesFreeNamesAndMakesTheFolder)
{
    test::TempFolder folder;
    const Vault vault(folder.path());
    // The folder is two levels deep and neither level exists yet. Numbering starts at 2, as the
    // first file keeps the plain name.
    EXPECT_EQ(DiagramFiles::createDiagram(vault, QStringLiteral("Flow"), QStringLiteral("Projects/New")),
              QStringLiteral("Projects/New/Flow.canvas"));
    EXPECT_EQ(DiagramFiles::createDiagram(vault, QStringLiteral("Flow"), QStringLiteral("Projects/New")),
              QStringLiteral("Projects/New/Flow 2.canvas"));
    EXPECT_EQ(DiagramFiles::createDiagram(vault, QStringLiteral("Flow"), QStringLiteral("Projects/New")),
              QStringLiteral("Projects/New/Flow 3.canvas"));
    EXPECT_EQ(folder.read(QStringLiteral("Projects/New/Flow.canvas")), emptyDiagramText.toUtf8());

    // Characters that can't stand in a file name turn into spaces, so the slash in a title doesn't
    // lead into a folder "a".
    EXPECT_EQ(DiagramFiles::createDiagram(vault, QStringLiteral("a/b:c"), QString()), QStringLiteral("a b c.canvas"));
    // A folder of the same name takes the name too.
    folder.mkdir(QStringLiteral("Taken.canvas"));
    EXPECT_EQ(DiagramFiles::createDiagram(vault, QStringLiteral("Taken"), QString()), QStringLiteral("Taken 2.canvas"));

    // Three ways for a title to be refused: a leading dot, which would hide the file, nothing left
    // after cleaning, and no title at all.
    for (const QString &title : {QStringLiteral(".hidden"), QStringLiteral("/:*?"), QString()}) {
        EXPECT_EQ(vaultError([&] { DiagramFiles::createDiagram(vault, title, QStringLiteral("Empty")); }),
                  QStringLiteral("That name can't be used for a file."));
    }
    // Holds for a folder that wasn't made as well as for one left empty, since QDir reports both
    // as empty.
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("Empty"))).isEmpty());
    EXPECT_EQ(vaultError([&] { DiagramFiles::createDiagram(vault, QStringLiteral("X"), QStringLiteral("../out")); }),
              QStringLiteral("../out is outside the vault."));
}

// Another program writing files named as the diagrams are, at the same moment: each of its
// files keeps what it wrote, and each new diagram lands under a name of its own.
TEST(DiagramFiles, createNeverReplacesAFileThatAppearedMeanwhile)
{
    test::TempFolder folder;
    const Vault vault(folder.path());
    const QString place = folder.mkdir(QStringLiteral("Flows"));
    // Both sides make this many files, so that their attempts at the same names overlap often.
    constexpr int rounds = 300;

    QStringList theirs;
    std::thread other([&] {
        for (int n = 1; theirs.size() < rounds; ++n) {
            const QString name = n == 1 ? QStringLiteral("Flow.canvas") : QStringLiteral("Flow %1.canvas").arg(n);
            // O_EXCL makes the open succeed only when this call creates the file, so a name
            // counted as theirs can't be one that createDiagram already holds.
            const int fd = ::open(QFile::encodeName(place + QLatin1Char('/') + name).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            // A taken name is skipped for good and the next number is tried. At most 300 names can
            // go to the diagrams, so this side is done by number 600.
            if (fd < 0)
                continue;
            const QByteArray mine = "mine " + name.toUtf8();
            // Each file contains its own name, so content that ended up under another name would
            // be noticed too.
            EXPECT_EQ(::write(fd, mine.constData(), size_t(mine.size())), mine.size());
            ::close(fd);
            theirs << name;
        }
    });
    QStringList ours;
    for (int i = 0; i < rounds; ++i)
        ours << DiagramFiles::createDiagram(vault, QStringLiteral("Flow"), QStringLiteral("Flows")).section(QLatin1Char('/'), -1);
    // theirs belongs to the thread until this point. Reading it earlier would be a data race, and
    // so would a check inside the loop above.
    other.join();

    for (const QString &name : std::as_const(theirs))
        EXPECT_EQ(folder.read(QStringLiteral("Flows/") + name), "mine " + name.toUtf8());
    // A name handed out twice would make the set smaller than the number of calls.
    EXPECT_EQ(QSet<QString>(ours.begin(), ours.end()).size(), rounds);
    for (const QString &name : std::as_const(ours)) {
        EXPECT_FALSE(theirs.contains(name)) << name.toStdString();
        EXPECT_EQ(folder.read(QStringLiteral("Flows/") + name), emptyDiagramText.toUtf8()) << name.toStdString();
    }
    // Exactly 600 files: none lost, and no temporary file left over. Hidden entries are counted
    // because such leftovers often start with a dot.
    EXPECT_EQ(QDir(place).entryList(QDir::Files | QDir::Hidden).size(), 2 * rounds);
}

TEST(DiagramFiles, readAndSaveWithTheConflictCheck)
{
    test::TempFolder folder;
    const Vault vault(folder.path());
    folder.write(QStringLiteral("Empty.canvas"), "");
    // A file of zero bytes isn't valid JSON but reads as an empty diagram. Its text stays empty
    // and isn't replaced by the standard form, because the save that follows compares that text
    // with the disk.
    const DiagramRead empty = DiagramFiles::readDiagram(vault, QStringLiteral("Empty.canvas"));
    EXPECT_EQ(empty.diagram, Diagram());
    EXPECT_EQ(empty.text, QString());
    EXPECT_EQ(DiagramFiles::saveDiagram(vault, QStringLiteral("Empty.canvas"), empty.diagram, QString()), emptyDiagramText);
    EXPECT_EQ(folder.read(QStringLiteral("Empty.canvas")), emptyDiagramText.toUtf8());

    folder.write(QStringLiteral("Plan.canvas"), test::fixture(QStringLiteral("obsidian-style.canvas")));
    DiagramRead read = DiagramFiles::readDiagram(vault, QStringLiteral("Plan.canvas"));
    read.diagram.nodes[0].text = QStringLiteral("Changed");

    // Another program appends a space: the save refuses and leaves the file alone.
    const QByteArray changedElsewhere = test::fixture(QStringLiteral("obsidian-style.canvas")) + ' ';
    folder.write(QStringLiteral("Plan.canvas"), changedElsewhere);
    // read.text is what was on disk before the other program wrote, so one added space is enough
    // to refuse. The check looks at the text, not at whether the diagram means the same.
    EXPECT_EQ(vaultError([&] { DiagramFiles::saveDiagram(vault, QStringLiteral("Plan.canvas"), read.diagram, read.text); }),
              QStringLiteral("This note changed outside Zelk."));
    EXPECT_EQ(folder.read(QStringLiteral("Plan.canvas")), changedElsewhere);

    // With the current disk text as the expected one, the same edited diagram is accepted. The
    // returned text is exactly what was written and serves as the expected text for the next save.
    const QString written = DiagramFiles::saveDiagram(vault, QStringLiteral("Plan.canvas"), read.diagram,
                                                      QString::fromUtf8(changedElsewhere));
    EXPECT_EQ(folder.read(QStringLiteral("Plan.canvas")), written.toUtf8());
    EXPECT_EQ(DiagramFiles::readDiagram(vault, QStringLiteral("Plan.canvas")).diagram, CanvasFormat::parse(written));

    // A number that cannot be written refuses the save and leaves the file as it was.
    Diagram unwritable = read.diagram;
    // JSON has no way to write infinity. The text has to be built in full before the file is
    // opened for writing, or the failure would leave a damaged file.
    unwritable.nodes[0].x = std::numeric_limits<double>::infinity();
    EXPECT_THROW(DiagramFiles::saveDiagram(vault, QStringLiteral("Plan.canvas"), unwritable, written), CanvasFormatError);
    EXPECT_EQ(folder.read(QStringLiteral("Plan.canvas")), written.toUtf8());

    // Canonically equivalent text counts as unchanged: é precomposed on disk, decomposed expected.
    folder.write(QStringLiteral("Accent.canvas"), QStringLiteral("{\"x\":\"caf\u00e9\"}").toUtf8());
    EXPECT_NO_THROW(DiagramFiles::saveDiagram(vault, QStringLiteral("Accent.canvas"), Diagram(),
                                              QStringLiteral("{\"x\":\"cafe\u0301\"}")));
}

TEST(DiagramFiles, savingNeverCreatesAFileAndReadErrorsPassThrough)
{
    test::TempFolder folder;
    const Vault vault(folder.path());
    // The expected text is empty here, yet a missing file isn't treated as an empty one: the save
    // fails and creates nothing.
    EXPECT_THROW(DiagramFiles::saveDiagram(vault, QStringLiteral("Gone.canvas"), Diagram(), QString()), FileError);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Gone.canvas"))));
    EXPECT_THROW(DiagramFiles::readDiagram(vault, QStringLiteral("Gone.canvas")), FileError);

    // The single byte E9 followed by a quote isn't valid UTF-8. That is an error of reading the
    // file, while readable text that isn't a complete diagram raises CanvasFormatError below.
    folder.write(QStringLiteral("Latin1.canvas"), QByteArray("{\"x\":\"caf\xe9\"}"));
    EXPECT_THROW(DiagramFiles::readDiagram(vault, QStringLiteral("Latin1.canvas")), FileError);
    folder.write(QStringLiteral("Broken.canvas"), "{\"nodes\": [");
    EXPECT_THROW(DiagramFiles::readDiagram(vault, QStringLiteral("Broken.canvas")), CanvasFormatError);

    // The first ".." returns to the vault root and the second leaves it, so a check of just the
    // start of the path would miss it. Reading, saving, renaming and copying all refuse with the
    // same message, which repeats the path as given.
    const QString escape = QStringLiteral("Projects/../../x.canvas");
    const QString outside = vaultError([&] { DiagramFiles::readDiagram(vault, escape); });
    EXPECT_EQ(outside, escape + QStringLiteral(" is outside the vault."));
    EXPECT_EQ(vaultError([&] { DiagramFiles::saveDiagram(vault, escape, Diagram(), QString()); }), outside);
    EXPECT_EQ(vaultError([&] { DiagramFiles::renameDiagram(vault, escape, QStringLiteral("T")); }), outside);
    EXPECT_EQ(vaultError([&] { DiagramFiles::saveDiagramCopy(vault, escape, QString(), QStringLiteral("T")); }), outside);
}

TEST(DiagramFiles, renameAndCopyPickFreeNamesInTheSameFolder)
{
    test::TempFolder folder;
    const Vault vault(folder.path());
    folder.write(QStringLiteral("Projects/Plan.canvas"), "{}");
    folder.write(QStringLiteral("Projects/Roadmap.canvas"), "old");

    // The file being renamed still holds its name while a free one is looked for, so renaming Plan
    // to "Plan" gives "Plan 2". isOwnName lets a caller avoid this.
    const QString same = DiagramFiles::renameDiagram(vault, QStringLiteral("Projects/Plan.canvas"), QStringLiteral("Plan"));
    EXPECT_EQ(same, QStringLiteral("Projects/Plan 2.canvas"));
    const QString roadmap = DiagramFiles::renameDiagram(vault, same, QStringLiteral("Roadmap"));
    EXPECT_EQ(roadmap, QStringLiteral("Projects/Roadmap 2.canvas"));
    // The content moved along, the other Roadmap file was left alone, and the old name is gone.
    EXPECT_EQ(folder.read(QStringLiteral("Projects/Roadmap 2.canvas")), QByteArray("{}"));
    EXPECT_EQ(folder.read(QStringLiteral("Projects/Roadmap.canvas")), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Projects/Plan 2.canvas"))));
    EXPECT_THROW(DiagramFiles::renameDiagram(vault, QStringLiteral("Projects/Nothing.canvas"), QStringLiteral("N")), FileError);

    // The copy goes beside the given path even when that file no longer exists.
    DiagramFiles::saveDiagramCopy(vault, QStringLiteral("Projects/Plan.canvas"), QStringLiteral("disk text"),
                                  QStringLiteral("Plan (conflict)"));
    EXPECT_EQ(folder.read(QStringLiteral("Projects/Plan (conflict).canvas")), QByteArray("disk text"));
    DiagramFiles::saveDiagramCopy(vault, QStringLiteral("Projects/Plan.canvas"), QStringLiteral("again"),
                                  QStringLiteral("Plan (conflict)"));
    EXPECT_EQ(folder.read(QStringLiteral("Projects/Plan (conflict) 2.canvas")), QByteArray("again"));

    // The vault root has no folder inside the vault to copy or rename into.
    EXPECT_EQ(vaultError([&] { DiagramFiles::saveDiagramCopy(vault, QString(), QStringLiteral("x"), QStringLiteral("Copy")); }),
              QStringLiteral(" is outside the vault."));
    EXPECT_EQ(vaultError([&] { DiagramFiles::renameDiagram(vault, QStringLiteral("."), QStringLiteral("Gone")); }),
              QStringLiteral(". is outside the vault."));
    EXPECT_TRUE(QDir(folder.path()).exists());
}

// What renaming to the file's own name means: the title itself, or one that cleans to its
// file name. Callers leave the file in place then, since the rename would number it.
TEST(DiagramFiles, ownNamesAreTheTitleOrWhatCleansToTheFileName)
{
    // The comparison is by text alone; no vault is passed, so the files needn't exist. "Plan?" and
    // "Plan: " clean to "Plan" and count as its own name. "A#B" wouldn't survive cleaning, so it
    // has to match as the plain title. Case matters, and a title that spells out the extension is
    // a different name.
    const struct { const char *path; const char *title; bool own; } cases[] = {
        {"Projects/Plan.canvas", "Plan", true},
        {"Projects/Plan.canvas", "Plan?", true},
        {"Projects/Plan.canvas", "  Plan ", true},
        {"Projects/Plan.canvas", "Plan: ", true},
        {"B.CANVAS", "B", true},
        // A file named outside Zelk, with characters the cleaning replaces.
        {"Resources/A#B.canvas", "A#B", true},
        {"Projects/Plan.canvas", "plan", false},
        {"Projects/Plan.canvas", "Plan 2", false},
        {"Projects/Plan.canvas", "Plan.canvas", false},
        {"Projects/Plan.canvas", "Plans", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DiagramFiles::isOwnName(QString::fromUtf8(c.path), QString::fromUtf8(c.title)), c.own)
            << c.path << " " << c.title;
    // A title that can't become a file name throws here as well, instead of giving false, so
    // callers have to be ready for the error.
    EXPECT_EQ(vaultError([] { DiagramFiles::isOwnName(QStringLiteral("Plan.canvas"), QStringLiteral(".x")); }),
              QStringLiteral("That name can't be used for a file."));
}

// An assistant's update: read, apply to the value read, save with the text read. A change set
// that fails writes nothing, whichever step fails.
TEST(DiagramFiles, aFailedChangeSetLeavesTheFileByteIdentical)
{
    test::TempFolder folder;
    const Vault vault(folder.path());
    const QByteArray original = test::fixture(QStringLiteral("obsidian-style.canvas"));
    folder.write(QStringLiteral("Plan.canvas"), original);

    // The sets fail at different stages: an unknown id in the removals, a connection to itself
    // after two nodes were described, a text edit on a file node, a position out of range, and an
    // unknown direction.
    const char *failing[] = {
        R"({"remove_nodes":["8a1f3c0e9b2d4e6f","ghost"]})",
        R"({"add_nodes":[{"id":"n1","text":"New"},{"id":"n2"}],"add_edges":[{"from":"n1","to":"n1"}]})",
        R"({"add_nodes":[{"text":"New"}],"update_nodes":[{"id":"a7c4e21d90b34f58","text":"file nodes keep theirs"}]})",
        R"({"add_nodes":[{"text":"far","x":1e300,"y":0}]})",
        R"({"add_nodes":[{"text":"New"}],"direction":"up"})",
    };
    for (const char *set : failing) {
        const DiagramRead read = DiagramFiles::readDiagram(vault, QStringLiteral("Plan.canvas"));
        // The change is applied to a copy, and the exception comes before any save. The copy may
        // be half changed by then, so it has to be thrown away.
        Diagram changed = read.diagram;
        EXPECT_THROW(DiagramChanges::apply(changed, changes(set)), DiagramChangeError) << set;
        EXPECT_EQ(folder.read(QStringLiteral("Plan.canvas")), original) << set;
    }

    const DiagramRead read = DiagramFiles::readDiagram(vault, QStringLiteral("Plan.canvas"));
    Diagram changed = read.diagram;
    DiagramChanges::apply(changed, changes(R"({"remove_edges":["0b1c2d3e4f5a6b7c"],
                                               "add_nodes":[{"id":"new","text":"Next step"}],
                                               "add_edges":[{"from":"8a1f3c0e9b2d4e6f","to":"new"}]})"));
    // read.text still matches the disk because none of the failed sets wrote anything, so this
    // save passes the conflict check.
    const QString written = DiagramFiles::saveDiagram(vault, QStringLiteral("Plan.canvas"), changed, read.text);
    const DiagramRead again = DiagramFiles::readDiagram(vault, QStringLiteral("Plan.canvas"));
    EXPECT_EQ(again.text, written);
    EXPECT_EQ(again.diagram.nodes.back().id, QStringLiteral("new"));
    // The group, file and link nodes kept their keys through the edit.
    EXPECT_EQ(again.diagram.nodes[3].extras.value(QStringLiteral("backgroundStyle")).toString(), QStringLiteral("repeat"));
    // One connection was removed and one added, so the count ends at the three the file began
    // with.
    EXPECT_EQ(again.diagram.edges.size(), 3u);
}
