// Draws the proposals and organization screens at 1280 by 800 in the main window, light and
// dark: one edit's diff with added and removed rows and a gap between its two changes, the list
// of several proposals, and the organization screen with a plan whose names collide.
#include "ScreenshotSupport.h"

#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "views/review/OrganizationChoice.h"
#include "views/review/OrganizationView.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QFile>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

// Builds a vault whose names clash, then opens the main window on it and saves pictures of the
// proposals and organization screens, light and dark. The helpers here write the notes and make up
// proposals, which go straight into the model with no assistant involved. Each picture gets its
// own model and window, while the vault on disk is shared, so nothing done for one picture may
// change the files. A picture is taken only after the route is set and the window has settled.
void write(const QString &root, const QString &path, const QString &text)
{
    const QString file = root + QLatin1Char('/') + path;
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(text.toUtf8());
}

// Fills what the proposals here have in common and dates it the given minutes before now. The
// texts before and after and the destination stay unset for the caller, as not every tool has
// them.
Proposal proposal(const QString &tool, const QString &title, int minutesAgo)
{
    Proposal made;
    made.tool = tool;
    made.title = title;
    made.arguments = QStringLiteral("{}");
    made.date = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
    return made;
}

// Food changes near the top; Savings changes and Car is added near the end. That makes two removed
// and three added lines, with five unchanged ones from Travel to Gifts between the two changes,
// enough for the gap in the diff.
Proposal budgetEdit()
{
    Proposal edit = proposal(QStringLiteral("update_note"), QStringLiteral("Budget 2026"), 125);
    edit.before = QStringLiteral("# Budget 2026\n\nRent 900\nFood 300\nTravel 200\nPhone 40\nGym 30\nBooks 20\nGifts 50\nSavings 400\n"
                                 "Insurance 80\n");
    edit.after = QStringLiteral("# Budget 2026\n\nRent 900\nFood 350\nTravel 200\nPhone 40\nGym 30\nBooks 20\nGifts 50\nSavings 450\n"
                                "Insurance 80\nCar 120\n");
    return edit;
}

// Covers the different shapes a proposal can take: a new note has only a text after, a trashed
// folder has neither text, and an added task has both, differing by one line. The ages of 3, 125,
// 40 and 61 minutes are not in order.
QList<Proposal> list()
{
    Proposal plan = proposal(QStringLiteral("create_note"), QStringLiteral("Plan for the launch"), 3);
    plan.destination = QStringLiteral("Inbox");
    plan.after = QStringLiteral("Call Ana about the venue\nBook the flights for the team\nPack the demo kit");
    Proposal trash = proposal(QStringLiteral("trash_folder"), QStringLiteral("Old drafts"), 40);
    Proposal task = proposal(QStringLiteral("add_task"), QStringLiteral("Website"), 61);
    task.before = QStringLiteral("# Website\n\n- [ ] Draft the landing page\n");
    task.after = QStringLiteral("# Website\n\n- [ ] Draft the landing page\n- [ ] Ask Ben for the photos 📅 2026-03-12\n");
    return {plan, budgetEdit(), trash, task};
}

} // namespace

int main(int argc, char **argv)
{
    // Declared before the application, so it is set up first and, as locals go in reverse order,
    // taken down last.
    OwnHome home;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    useOutput(argc, argv);
    QTemporaryDir vault;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/para"), vault.path());
    // Names the switch to the Zelk method would clash with.
    write(vault.path(), QStringLiteral("Projects/Website redesign.md"), QStringLiteral("# Website redesign\n"));
    // This pair shares a name but not its text, while the two Reading notes below are identical,
    // so the plan meets both kinds of clash.
    write(vault.path(), QStringLiteral("In progress/Website redesign.md"), QStringLiteral("# Website redesign, copy\n"));
    write(vault.path(), QStringLiteral("Knowledge/Reading notes.md"), QStringLiteral("# Reading notes\n"));
    write(vault.path(), QStringLiteral("Resources/Reading notes.md"), QStringLiteral("# Reading notes\n"));
    AppEntry::registerScreens();
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const char *state : {"diff", "list", "organization"}) {
            // A new model for each state keeps proposals and route from carrying over. The entry
            // holds a pointer to the model and is declared after it, so it goes first.
            AppModel model;
            model.setVault(Vault(vault.path()));
            model.rescan();
            AppEntry entry(&model, false);
            RootView *window = entry.window();
            window->resize(1280, 800);
            window->show();
            const QLatin1String shown(state);
            if (shown == QLatin1String("organization")) {
                model.setRoute(Route::organization);
                settle();
                // The organization screen can be found only once the route has been set and
                // settled. If it is missing the program stops at once, as there is nothing to
                // preview.
                auto *view = window->findChild<OrganizationView *>();
                if (!view) {
                    std::fprintf(stderr, "no organization screen\n");
                    return 1;
                }
                view->preview(Organization::Method::zelk);
                // The plan is worked out in the background. Running out of time marks the run as
                // failed but still saves the picture and goes on with the others.
                if (!waitFor([view] { return !view->isPlanning(); }))
                    failed = true;
            } else {
                // A single proposal gives the picture of its diff, several give the list.
                model.setProposals(shown == QLatin1String("diff") ? QList<Proposal>{budgetEdit()} : list());
                model.setRoute(Route::proposals);
            }
            settle();
            const QString name = shown == QLatin1String("organization") ? QStringLiteral("organization-collisions-%1").arg(suffix)
                                                                        : QStringLiteral("proposals-%1-%2").arg(shown, suffix);
            save(window->grab().toImage(), name);
        }
    }
    return failed ? 1 : 0;
}
