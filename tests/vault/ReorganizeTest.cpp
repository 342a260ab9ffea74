/*
 * Builds real vaults in temporary folders and checks how Reorganize moves them from one folder
 * layout to another. A plan is worked out from the disk without changing it; applying it creates
 * the target folders, moves the entries and then saves the organisation file, and a failure on the
 * way undoes the moves. The disk may change between plan and apply, and several tests do just
 * that. Most outcomes are judged by listing the whole folder before and after. The last tests
 * cover adopting a layout directly and a file name that is not valid UTF-8.
 */
#include "TestSupport.h"
#include "VaultTesting.h"
#include "support/Errors.h"
#include "vault/Reorganize.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace zelk;
using Move = OrganizationChange::Move;
using Place = Organization::Place;

namespace {

QString str(const char *text) { return QString::fromUtf8(text); }

QStringList list(std::initializer_list<const char *> parts) { return test::strings(parts); }

// Every file below the folder (hidden ones too), as sorted vault-relative paths; folders end in "/".
QStringList tree(const QString &root, const QString &relative = QString())
{
    QStringList out;
    const QDir dir(relative.isEmpty() ? root : root + QLatin1Char('/') + relative);
    // Sorting by name is case-sensitive here, so capitals come before small letters ("Sources/"
    // before "inbox/"). The expected lists are written in that order.
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = relative.isEmpty() ? info.fileName() : relative + QLatin1Char('/') + info.fileName();
        if (path == QLatin1String(".git"))
            continue;
        if (info.isDir()) {
            // A folder is listed even when it is empty; otherwise a test could not see one being
            // created or left behind.
            out << path + QLatin1Char('/');
            out << tree(root, path);
        } else {
            out << path;
        }
    }
    return out;
}

Organization zelkLayout() { return Organization::templateFor(Organization::Method::zelk, Guide::Language::english); }

// A PARA vault as the default layout leaves it, with content in every place.
void writeParaVault(const test::TempFolder &folder, bool finderFile = true)
{
    folder.writeText(QStringLiteral("Inbox/Idea.md"), QStringLiteral("idea"));
    folder.writeText(QStringLiteral("Projects/Site.md"), QStringLiteral("site"));
    folder.writeText(QStringLiteral("Projects/Launch/Plan.md"), QStringLiteral("plan"));
    // The Git test leaves this file out: it would be committed and then show up as a deletion
    // among the renames.
    if (finderFile)
        folder.write(QStringLiteral("Projects/.DS_Store"), QByteArray("finder"));
    folder.writeText(QStringLiteral("Areas/Health.md"), QStringLiteral("health"));
    folder.writeText(QStringLiteral("Resources/Recipes.md"), QStringLiteral("recipes"));
    folder.writeText(QStringLiteral("Resources/photo.jpg"), QStringLiteral("jpeg"));
    folder.writeText(QStringLiteral("Resources/.hidden-notes"), QStringLiteral("mine"));
    folder.writeText(QStringLiteral("Archive/2023.md"), QStringLiteral("old"));
    folder.writeText(QStringLiteral("Root.md"), QStringLiteral("root"));
}

void writeOrganization(const test::TempFolder &folder, const Organization &organization)
{
    folder.write(Organization::fileName(), organization.encode());
}

template<typename F>
VaultError::Kind vaultErrorOf(F &&action)
{
    // Other exceptions pass through and fail the test by themselves. If nothing is thrown, the
    // failure is recorded and some kind has to be returned; no test here expects conflict, so the
    // comparison fails as well.
    try {
        action();
    } catch (const VaultError &error) {
        return error.kind();
    }
    ADD_FAILURE() << "no VaultError";
    return VaultError::Kind::conflict;
}

} // namespace

TEST(Reorganize, ReadsTheOrganisationOrFallsBackToPara)
{
    test::TempFolder folder;
    const Vault vault(folder.path());
    EXPECT_EQ(Reorganize::organization(vault), Organization::para());

    // A damaged file is not an error but counts as no file at all. Method and role names must
    // match in case, and the places must be present. The PARA row tells the difference through its
    // empty list: had it been accepted, the result would have no places.
    const struct { const char *name; QByteArray bytes; } unreadable[] = {
        {"empty", ""},
        {"not json", "{method"},
        {"method in capitals", R"({"method":"PARA","places":[]})"},
        {"role in lower case", R"({"method":"zelk","places":[{"folder":"In","role":"inbox"}]})"},
        {"missing places", R"({"method":"zelk"})"},
    };
    for (const auto &c : unreadable) {
        folder.write(Organization::fileName(), c.bytes);
        EXPECT_EQ(Reorganize::organization(vault), Organization::para()) << c.name;
    }

    Reorganize::save(vault, zelkLayout());
    EXPECT_EQ(Reorganize::organization(vault), zelkLayout());
    EXPECT_EQ(folder.read(Organization::fileName()), zelkLayout().encode());
}

TEST(Reorganize, CurrentPlacesOfAParaVaultComeFromTheDisk)
{
    test::TempFolder folder;
    folder.mkdir(QStringLiteral("Projects"));
    folder.mkdir(QStringLiteral("1 Projects"));
    folder.mkdir(QStringLiteral("Work"));
    folder.mkdir(QStringLiteral("Archive"));
    folder.writeText(QStringLiteral("Inbox"), QStringLiteral("a file named like a place"));
    // Places are recognised by name and come out sorted by it. Two folders may serve the same
    // bucket, as "1 Projects" and "Projects" do, while "Work" matches none. The file Inbox counts
    // by its name, and places that are not on the disk are not listed.
    const QList<Place> places = Reorganize::currentPlaces(Vault(folder.path()));
    EXPECT_EQ(places, (QList<Place>{{Bucket::projects, str("1 Projects")}, {Bucket::archive, str("Archive")},
                                    {Bucket::inbox, str("Inbox")}, {Bucket::projects, str("Projects")}}));

    // With a zelk organisation saved, its own places are returned, although most of their folders
    // do not exist here.
    writeOrganization(folder, zelkLayout());
    EXPECT_EQ(Reorganize::currentPlaces(Vault(folder.path())), zelkLayout().places);
}

TEST(Reorganize, PlanFromParaToZelk)
{
    test::TempFolder folder;
    writeParaVault(folder);
    const Vault vault(folder.path());
    const QStringList before = tree(folder.path());

    const OrganizationChange plan = Reorganize::planChange(vault, zelkLayout());
    EXPECT_EQ(plan.target, zelkLayout());
    // Only direct children of a place are moved, so Launch goes as one folder with Plan.md inside.
    // Areas and Projects both end up in "In progress". Inbox is the same folder in both layouts,
    // so Idea.md needs no move, and Root.md lies in no place. Hidden files are not planned.
    EXPECT_EQ(plan.moves, (QList<Move>{
        {str("Archive/2023.md"), str("Done/2023.md")},
        {str("Areas/Health.md"), str("In progress/Health.md")},
        {str("Projects/Launch"), str("In progress/Launch")},
        {str("Projects/Site.md"), str("In progress/Site.md")},
        {str("Resources/Recipes.md"), str("Knowledge/Recipes.md")},
        {str("Resources/photo.jpg"), str("Knowledge/photo.jpg")},
    }));
    EXPECT_TRUE(plan.collisions.isEmpty());
    EXPECT_TRUE(plan.canApply());
    EXPECT_EQ(tree(folder.path()), before);

    Reorganize::apply(vault, plan);
    // Sources/ is created although nothing moves into it. Archive, Areas and Projects are gone
    // because the moves emptied them.
    EXPECT_EQ(tree(folder.path()), list({
        ".zelk/", ".zelk/organization.json",
        "Done/", "Done/2023.md",
        "In progress/", "In progress/Health.md", "In progress/Launch/", "In progress/Launch/Plan.md", "In progress/Site.md",
        "Inbox/", "Inbox/Idea.md",
        "Knowledge/", "Knowledge/Recipes.md", "Knowledge/photo.jpg",
        // Another hidden file keeps its folder; one that held only .DS_Store is gone.
        "Resources/", "Resources/.hidden-notes",
        "Root.md",
        "Sources/",
    }));
    EXPECT_EQ(Reorganize::organization(vault), zelkLayout());
    EXPECT_EQ(folder.read(QStringLiteral("In progress/Launch/Plan.md")), QByteArray("plan"));
}

TEST(Reorganize, PlanFromZelkToParaWithCollisions)
{
    test::TempFolder folder;
    // The saved layout makes the zelk folders the current places. Resources is not one of them, so
    // its Cooking.md is simply in the way.
    writeOrganization(folder, zelkLayout());
    folder.writeText(QStringLiteral("Sources/Notes.md"), QStringLiteral("from sources"));
    folder.writeText(QStringLiteral("Sources/Paper.pdf"), QStringLiteral("pdf"));
    folder.writeText(QStringLiteral("Knowledge/notes.md"), QStringLiteral("from knowledge"));
    folder.writeText(QStringLiteral("Knowledge/Cooking.md"), QStringLiteral("cooking"));
    folder.writeText(QStringLiteral("In progress/Site.md"), QStringLiteral("site"));
    folder.writeText(QStringLiteral("Done/Old.md"), QStringLiteral("old"));
    folder.writeText(QStringLiteral("Resources/Cooking.md"), QStringLiteral("already there"));
    const Vault vault(folder.path());

    const OrganizationChange plan = Reorganize::planChange(vault, Organization::para());
    // Moves follow the order of the current places: Sources, Knowledge, In progress, Done.
    // Sources/Notes.md therefore claims its name first, and Knowledge/notes.md collides with it
    // because the names differ only in case. Colliding entries are left out of the moves, so the
    // list alone does not show that the plan is blocked.
    EXPECT_EQ(plan.moves, (QList<Move>{
        {str("Sources/Notes.md"), str("Resources/Notes.md")},
        {str("Sources/Paper.pdf"), str("Resources/Paper.pdf")},
        {str("In progress/Site.md"), str("Projects/Site.md")},
        {str("Done/Old.md"), str("Archive/Old.md")},
    }));
    // One name from two folders, and a name already on disk.
    EXPECT_EQ(plan.collisions, list({"Resources/Cooking.md", "Resources/notes.md"}));
    EXPECT_FALSE(plan.canApply());

    const QStringList before = tree(folder.path());
    // The refusal comes from apply itself, even if a caller skips canApply, and the four free
    // moves are not made either.
    EXPECT_EQ(vaultErrorOf([&] { Reorganize::apply(vault, plan); }), VaultError::Kind::nameTaken);
    EXPECT_EQ(tree(folder.path()), before);
    EXPECT_EQ(VaultError::nameTaken().description(), str("There's already a folder with that name here."));
}

TEST(Reorganize, AMoveFailingMidwayPutsEverythingBack)
{
    test::TempFolder folder;
    writeParaVault(folder);
    const Vault vault(folder.path());
    const OrganizationChange plan = Reorganize::planChange(vault, zelkLayout());
    ASSERT_EQ(plan.moves.size(), 6);
    // The clash has to hit the fourth move, so that three moves are already done and need undoing.
    // If the order of the plan changes, this stops the test before it proves less than it claims.
    ASSERT_EQ(plan.moves[3].to, str("In progress/Site.md"));

    // Something else writes the fourth destination after the plan was made.
    folder.writeText(QStringLiteral("In progress/Site.md"), QStringLiteral("written meanwhile"));
    const QStringList before = tree(folder.path());
    // The plan knew of no collision, so it is the move that fails, with a FileError and not with
    // nameTaken.
    EXPECT_THROW(Reorganize::apply(vault, plan), FileError);

    // Earlier moves are undone; the target folders stay, the organisation file was never written.
    QStringList expected = before;
    // "In progress/" is missing from this list because the file written meanwhile already created
    // it, and Inbox/ was there from the start.
    for (const char *created : {"Done/", "Knowledge/", "Sources/"})
        expected << str(created);
    expected.sort();
    QStringList after = tree(folder.path());
    after.sort();
    EXPECT_EQ(after, expected);
    EXPECT_FALSE(QFileInfo::exists(folder.file(Organization::fileName())));
    EXPECT_EQ(folder.read(QStringLiteral("In progress/Site.md")), QByteArray("written meanwhile"));
    EXPECT_EQ(folder.read(QStringLiteral("Projects/Site.md")), QByteArray("site"));
    EXPECT_EQ(Reorganize::organization(vault), Organization::para());
}

TEST(Reorganize, AFailingSaveUndoesEveryMove)
{
    test::TempFolder folder;
    writeParaVault(folder);
    // The organisation file cannot be written where a folder stands.
    folder.mkdir(Organization::fileName());
    const Vault vault(folder.path());
    const OrganizationChange plan = Reorganize::planChange(vault, zelkLayout());
    // With an empty plan the loop below would check nothing and still pass.
    ASSERT_FALSE(plan.moves.isEmpty());

    EXPECT_THROW(Reorganize::apply(vault, plan), FileError);
    for (const Move &move : plan.moves) {
        EXPECT_TRUE(QFileInfo::exists(folder.file(move.from))) << move.from.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder.file(move.to))) << move.to.toStdString();
    }
}

TEST(Reorganize, FoldersDifferingOnlyInCaseStayOneFolder)
{
    test::TempFolder folder;
    folder.writeText(QStringLiteral("inbox/Capture.md"), QStringLiteral("capture"));
    folder.writeText(QStringLiteral("Resources/Recipes.md"), QStringLiteral("recipes"));
    folder.writeText(QStringLiteral("knowledge/Existing.md"), QStringLiteral("existing"));
    const Vault vault(folder.path());

    const OrganizationChange plan = Reorganize::planChange(vault, zelkLayout());
    // The target takes over the spelling found on the disk. Where case matters, "Inbox" next to
    // "inbox" would otherwise become a second folder. Capture.md thus already lies in its target
    // place and does not appear among the moves.
    EXPECT_EQ(plan.target.places[0], (Place{Bucket::inbox, str("inbox")}));
    EXPECT_EQ(plan.target.places[2], (Place{Bucket::resources, str("knowledge")}));
    EXPECT_EQ(plan.moves, (QList<Move>{{str("Resources/Recipes.md"), str("knowledge/Recipes.md")}}));

    Reorganize::apply(vault, plan);
    EXPECT_EQ(tree(folder.path()), list({".zelk/", ".zelk/organization.json", "Done/", "In progress/", "Sources/",
                                         "inbox/", "inbox/Capture.md", "knowledge/", "knowledge/Existing.md",
                                         "knowledge/Recipes.md"}));
    EXPECT_EQ(Reorganize::organization(vault).places[0].folder, str("inbox"));

    // A plan made before a case twin appeared is refused before anything changes.
    test::TempFolder other;
    other.writeText(QStringLiteral("Projects/Site.md"), QStringLiteral("site"));
    const Vault late(other.path());
    const OrganizationChange stale = Reorganize::planChange(late, zelkLayout());
    // The plan still says "In progress", so applying it would put a second folder beside this one.
    other.mkdir(QStringLiteral("in progress"));
    const QStringList before = tree(other.path());
    EXPECT_EQ(vaultErrorOf([&] { Reorganize::apply(late, stale); }), VaultError::Kind::nameTaken);
    EXPECT_EQ(tree(other.path()), before);
}

TEST(Reorganize, ANameTakenInAnotherCaseIsACollision)
{
    test::TempFolder folder;
    folder.writeText(QStringLiteral("Projects/Site.md"), QStringLiteral("site"));
    folder.writeText(QStringLiteral("Projects/Plan.md"), QStringLiteral("plan"));
    folder.writeText(QStringLiteral("In progress/site.md"), QStringLiteral("already there"));
    const OrganizationChange plan = Reorganize::planChange(Vault(folder.path()), zelkLayout());
    EXPECT_EQ(plan.moves, (QList<Move>{{str("Projects/Plan.md"), str("In progress/Plan.md")}}));
    // A collision is named by the path the moved file would get, not by the file in its way, which
    // is spelled site.md.
    EXPECT_EQ(plan.collisions, list({"In progress/Site.md"}));
    EXPECT_FALSE(plan.canApply());
}

TEST(Reorganize, AppliedUnderGitShowsPureRenames)
{
    test::TempFolder folder;
    writeParaVault(folder, false);
    const QString root = folder.path();
    // Name and address are passed with every call, so that the commit works on a machine without a
    // Git configuration.
    const auto git = [&](QStringList arguments) {
        return test::run(QStringLiteral("git"),
                         QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Test"), QStringLiteral("-c"),
                                     QStringLiteral("user.email=test@example.org")} + arguments, root);
    };
    git({QStringLiteral("init"), QStringLiteral("-q")});
    git({QStringLiteral("add"), QStringLiteral("-A")});
    git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("start")});

    const Vault vault(root);
    Reorganize::apply(vault, Reorganize::planChange(vault, zelkLayout()));
    // Git pairs a deleted path with an added one only once both are staged; before that the new
    // files would just be untracked. Unchanged contents make the pairs match, and the moved folder
    // Launch shows up through the file in it.
    git({QStringLiteral("add"), QStringLiteral("-A")});
    QStringList status = git({QStringLiteral("status"), QStringLiteral("--porcelain")}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(status.removeOne(QStringLiteral("A  .zelk/organization.json")));
    status.sort();
    EXPECT_EQ(status, list({
        "R  Archive/2023.md -> Done/2023.md",
        "R  Areas/Health.md -> \"In progress/Health.md\"",
        "R  Projects/Launch/Plan.md -> \"In progress/Launch/Plan.md\"",
        "R  Projects/Site.md -> \"In progress/Site.md\"",
        "R  Resources/Recipes.md -> Knowledge/Recipes.md",
        "R  Resources/photo.jpg -> Knowledge/photo.jpg",
    }));
}

TEST(Reorganize, AdoptCreatesPlacesAndAreas)
{
    test::TempFolder folder;
    const Vault vault(folder.path());
    // This layout has no folder for areas, so Health and Money leave no trace on the disk.
    Reorganize::adopt(vault, zelkLayout(), list({"Health", "Money"}));
    EXPECT_EQ(tree(folder.path()), list({".zelk/", ".zelk/organization.json", "Done/", "In progress/", "Inbox/",
                                         "Knowledge/", "Sources/"}));
    EXPECT_EQ(Reorganize::organization(vault), zelkLayout());

    test::TempFolder para;
    para.writeText(QStringLiteral("projects/Site.md"), QStringLiteral("site"));
    para.mkdir(QStringLiteral("Areas/health"));
    const Vault paraVault(para.path());
    Reorganize::adopt(paraVault, Organization::para(), list({"Health", "Mon/ey"}));
    // Existing folders are reused in their own spelling, "projects" and "Areas/health". The slash
    // in "Mon/ey" becomes a space, so the name gives one folder and not a nested pair.
    EXPECT_EQ(tree(para.path()), list({".zelk/", ".zelk/organization.json", "Archive/", "Areas/", "Areas/Mon ey/",
                                       "Areas/health/", "Inbox/", "Resources/", "projects/", "projects/Site.md"}));
    EXPECT_EQ(Reorganize::organization(paraVault).places[1], (Place{Bucket::projects, str("projects")}));

    test::TempFolder bad;
    // The places are created before the area names are checked and the file is saved last. A
    // refused name therefore leaves Inbox behind but no organisation file.
    EXPECT_EQ(vaultErrorOf([&] { Reorganize::adopt(Vault(bad.path()), Organization::para(), list({".hidden"})); }),
              VaultError::Kind::invalidName);
    EXPECT_FALSE(QFileInfo::exists(bad.file(Organization::fileName())));
    EXPECT_TRUE(QFileInfo::exists(bad.file(QStringLiteral("Inbox"))));

    Organization outside = zelkLayout();
    outside.places[1].folder = QStringLiteral("../escape");
    try {
        Reorganize::adopt(Vault(bad.path()), outside, {});
        ADD_FAILURE() << "adopted a folder outside the vault";
    } catch (const VaultError &error) {
        // The whole error is compared, so the offending path must be part of it, not just the
        // kind.
        EXPECT_EQ(error, VaultError::outsideVault(QStringLiteral("../escape")));
    }
}

TEST(Reorganize, ANameThatIsNoUtf8StaysWhereItIs)
{
    test::TempFolder folder;
    folder.writeText(QStringLiteral("Projects/Site.md"), QStringLiteral("site"));
    // A name no text can hold: decoded, it would lead nowhere.
    const QByteArray odd = QFile::encodeName(folder.path()) + "/Projects/Caf\xe9.md";
    // Opened through the system call because a QString could not carry the single byte E9. A file
    // system that refuses such a name stops the test at the next check.
    const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const Vault vault(folder.path());

    const OrganizationChange plan = Reorganize::planChange(vault, zelkLayout());
    // The odd name is passed over without blocking the plan, and Site.md is moved as usual.
    EXPECT_EQ(plan.moves, (QList<Move>{{str("Projects/Site.md"), str("In progress/Site.md")}}));
    Reorganize::apply(vault, plan);
    EXPECT_EQ(folder.read(QStringLiteral("In progress/Site.md")), QByteArray("site"));
    // The entry keeps its folder, so the folder stays.
    EXPECT_EQ(::access(odd.constData(), F_OK), 0);
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("Projects"))).isDir());
    ::unlink(odd.constData());
}
