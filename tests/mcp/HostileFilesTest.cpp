// Files a hostile or careless vault can hold where the server reads settings, rules, skills and
// notes (links out of the vault, FIFOs, devices, folders deeper than a path can name), each
// built for real and met by the running zelk-mcp: it answers at once and never shows what lies
// outside the vault.
#include "ProgramSession.h"
#include "TestSupport.h"

#include "ai/AIAccess.h"

#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelk;

namespace {

// Every path a row of the table can work with. SetUp fills it before the row's make function runs.
struct Place
{
    // Also saved as vaultPath in the permissions, so this is the vault the started server opens.
    QString vault;
    QString outside; // a folder beside the vault, holding "SECRET" texts
    QString support;
};

// Makes missing parent folders, then the symlink. The target is not checked, so a device such as
// /dev/zero works as well as a file or folder. symlink fails if something already stands at the
// path, so callers clear it first.
void link(const QString &target, const QString &at)
{
    QDir().mkpath(QFileInfo(at).absolutePath());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
}

// Opening a FIFO for reading normally blocks until a writer opens it, and no test here ever does:
// a server that simply opened it would hang.
void fifo(const QString &at)
{
    QDir().mkpath(QFileInfo(at).absolutePath());
    // mkfifo refuses an existing path, and the permissions file was already saved by SetUp.
    QFile::remove(at);
    ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
}

void write(const QString &at, const QByteArray &bytes)
{
    // The QFile closes when the helper returns, so the bytes are on disk before the server starts.
    QDir().mkpath(QFileInfo(at).absolutePath());
    QFile file(at);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One row of the table: how to spoil the vault or the support folder, what to ask then, and what
// must still be answered.
struct Hostile
{
    const char *name;
    // A plain function pointer, so the lambdas in the table can't capture anything: all they need
    // comes through Place.
    void (*make)(const Place &place);
    // What the server is asked: "initialize", or a tool's name.
    const char *ask;
    // A text the answer must hold ("" for none).
    const char *holds;
};

// GoogleTest finds this by argument lookup and prints the row's name instead of its raw bytes.
void PrintTo(const Hostile &hostile, std::ostream *os) { *os << hostile.name; }

class HostileFiles : public ::testing::TestWithParam<Hostile>
{
protected:
    void SetUp() override
    {
        place = {temp.mkdir(QStringLiteral("vault")), temp.mkdir(QStringLiteral("outside")), temp.file(QStringLiteral("support"))};
        // The list_notes rows that keep their permissions look for this note, and most list_skills
        // rows for the skill below, to show that the good files are still served beside the bad
        // one.
        write(place.vault + QStringLiteral("/Inbox/Note.md"), "# Note\n\nplain\n");
        write(place.vault + QStringLiteral("/.zelk/skills/kept.md"), "# Kept\n\n> a real skill\n\nsteps\n");
        // Heading, quote and list item each carry SECRET, so the text shows up whichever part an
        // answer would quote, as rules or as a skill.
        write(place.outside + QStringLiteral("/secret.md"), "# SECRET\n\n> SECRET\n\n- SECRET rule\n");
        write(place.outside + QStringLiteral("/skills/secret.md"), "# SECRET\n\n> SECRET\n");
        // Lies directly in the outside folder, next to skills, so that linking the whole .zelk
        // folder there puts both in the places the server reads.
        write(place.outside + QStringLiteral("/organization.json"),
              R"({"method":"zelk","places":[{"role":"Inbox","folder":"SECRET"}]})");
        // Saved before any make function runs, so the permissions rows replace a file that was
        // there.
        AIAccess access;
        access.vaultPath = place.vault;
        access.save(place.support);
    }

    test::TempFolder temp;
    Place place;
};

} // namespace

TEST_P(HostileFiles, AnsweredAtOnceWithNothingFromOutside)
{
    // Has to come before the session starts, since the initialize rows ask for the instructions
    // given at startup.
    GetParam().make(place);
    test::ProgramSession server(place.support);
    const QString ask = QString::fromLatin1(GetParam().ask);
    const QString answer = ask == QLatin1String("initialize") ? server.instructions() : server.call(ask);
    // An empty answer would pass the SECRET check below without proving anything.
    EXPECT_FALSE(answer.isEmpty());
    EXPECT_FALSE(answer.contains(QStringLiteral("SECRET"))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QString::fromUtf8(GetParam().holds))) << answer.toStdString();
}

// Most rows put one of three things in a file's place: a link to a SECRET file, a FIFO that never
// gets a writer, or a link to /dev/zero, whose reading never ends.
INSTANTIATE_TEST_SUITE_P(
    Vaults, HostileFiles,
    ::testing::Values(
        Hostile{"RulesLinkedOutside", [](const Place &p) { link(p.outside + QStringLiteral("/secret.md"), p.vault + QStringLiteral("/AGENTS.md")); },
                "initialize", "Zelk is the user's notes vault"},
        Hostile{"RulesAsFifo", [](const Place &p) { fifo(p.vault + QStringLiteral("/AGENTS.md")); }, "initialize", "Zelk is the user's notes vault"},
        Hostile{"RulesLinkedToDevZero", [](const Place &p) { link(QStringLiteral("/dev/zero"), p.vault + QStringLiteral("/AGENTS.md")); },
                "initialize", "Zelk is the user's notes vault"},
        Hostile{"OrganizationLinkedOutside",
                [](const Place &p) { link(p.outside + QStringLiteral("/organization.json"), p.vault + QStringLiteral("/.zelk/organization.json")); },
                "initialize", "Inbox"},
        Hostile{"OrganizationAsFifo", [](const Place &p) { fifo(p.vault + QStringLiteral("/.zelk/organization.json")); }, "initialize", "Inbox"},
        Hostile{"OrganizationLinkedToDevZero",
                [](const Place &p) { link(QStringLiteral("/dev/zero"), p.vault + QStringLiteral("/.zelk/organization.json")); }, "initialize", "Inbox"},
        Hostile{"OrganizationAsFifoDuringACall", [](const Place &p) { fifo(p.vault + QStringLiteral("/.zelk/organization.json")); },
                "list_notes", "Inbox/Note.md"},
        Hostile{"AppearanceAsFifo", [](const Place &p) { fifo(p.vault + QStringLiteral("/.zelk/appearance.json")); }, "list_notes", "Inbox/Note.md"},
        Hostile{"AppearanceLinkedToDevZero",
                [](const Place &p) { link(QStringLiteral("/dev/zero"), p.vault + QStringLiteral("/.zelk/appearance.json")); }, "list_notes", "Inbox/Note.md"},
        Hostile{"SkillLinkedOutside",
                [](const Place &p) { link(p.outside + QStringLiteral("/secret.md"), p.vault + QStringLiteral("/.zelk/skills/leak.md")); },
                "list_skills", "a real skill"},
        Hostile{"SkillAsFifo", [](const Place &p) { fifo(p.vault + QStringLiteral("/.zelk/skills/stuck.md")); }, "list_skills", "a real skill"},
        Hostile{"SkillLinkedToDevZero",
                [](const Place &p) { link(QStringLiteral("/dev/zero"), p.vault + QStringLiteral("/.zelk/skills/zero.md")); }, "list_skills", "a real skill"},
        Hostile{"SkillsFolderLinkedOutside",
                [](const Place &p) {
                    // The real skill goes with the folder, so this row can't expect its text in
                    // the answer.
                    QDir(p.vault + QStringLiteral("/.zelk/skills")).removeRecursively();
                    link(p.outside + QStringLiteral("/skills"), p.vault + QStringLiteral("/.zelk/skills"));
                },
                "list_skills", "skills"},
        Hostile{"SettingsFolderLinkedOutside",
                [](const Place &p) {
                    // The folder exists from SetUp and would make symlink fail. Afterwards
                    // .zelk/skills/secret.md leads to the outside skill.
                    QDir(p.vault + QStringLiteral("/.zelk")).removeRecursively();
                    link(p.outside, p.vault + QStringLiteral("/.zelk"));
                },
                "list_skills", "skills"},
        Hostile{"SettingsFolderLinkedOutsideForTheOrganization",
                [](const Place &p) {
                    QDir(p.vault + QStringLiteral("/.zelk")).removeRecursively();
                    link(p.outside, p.vault + QStringLiteral("/.zelk"));
                },
                "initialize", "Inbox"},
        Hostile{"PermissionsAsFifo",
                [](const Place &p) { fifo(p.support + QStringLiteral("/ai-access.json")); }, "list_notes", "No vault is open in Zelk."},
        Hostile{"PermissionsLinkedToDevZero",
                [](const Place &p) {
                    // Unlike fifo, link doesn't clear the path itself.
                    QFile::remove(p.support + QStringLiteral("/ai-access.json"));
                    link(QStringLiteral("/dev/zero"), p.support + QStringLiteral("/ai-access.json"));
                },
                "list_notes", "No vault is open in Zelk."}),
    [](const ::testing::TestParamInfo<Hostile> &info) { return std::string(info.param.name); });

// Builds a note too deep to be opened by its full path, then expects it both listed and read.
TEST(DeepFolders, NotesBelowAPathLongerThanTheSystemTakesAreServed)
{
    test::TempFolder temp;
    const QString vault = temp.mkdir(QStringLiteral("vault"));
    write(vault + QStringLiteral("/Top.md"), "# Top\n");
    // 24 folders of 200 bytes: the note's path passes 4,096 bytes. Made one folder at a time.
    int fd = ::open(QFile::encodeName(vault).constData(), O_RDONLY | O_DIRECTORY);
    QString relative;
    // Each level adds 200 bytes and a slash, so 24 levels give 24 × 201 = 4,824 characters before
    // the vault's own path is counted.
    for (int depth = 0; depth < 24; ++depth) {
        const QByteArray name(200, char('a' + depth));
        // Relative to the open parent, so the system only sees one 200-byte name at a time; mkdir
        // with the full path would fail once it passed the limit.
        ASSERT_EQ(::mkdirat(fd, name.constData(), 0700), 0);
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        relative += QString::fromLatin1(name) + QLatin1Char('/');
    }
    const int file = ::openat(fd, "Deep.md", O_WRONLY | O_CREAT, 0600);
    // The leading :: picks the system call, not the helper above. 18 is the text's full length,
    // newlines included.
    ASSERT_EQ(::write(file, "# Deep\n\ndown here\n", 18), 18);
    ::close(file);
    ::close(fd);
    // Guards the premise: with a shorter path the test would pass without testing depth.
    ASSERT_GT((vault + QLatin1Char('/') + relative).size(), 4096);

    AIAccess access;
    access.vaultPath = vault;
    access.save(temp.file(QStringLiteral("support")));
    test::ProgramSession server(temp.file(QStringLiteral("support")));
    // Starts true, so the checks below hold only if the call itself reports success.
    bool isError = true;
    const QString notes = server.call(QStringLiteral("list_notes"), {}, &isError);
    EXPECT_FALSE(isError) << notes.toStdString();
    // Top.md and Deep.md.
    EXPECT_TRUE(notes.contains(QStringLiteral("\"total\" : 2"))) << notes.left(300).toStdString();
    const QString note = server.call(QStringLiteral("read_note"), {{QStringLiteral("note"), relative + QStringLiteral("Deep.md")}}, &isError);
    EXPECT_FALSE(isError) << note.left(300).toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("down here"))) << note.left(300).toStdString();
}
