// Draws the sources screen at 1280 by 800 in the main window, light and dark: the drop target
// idle, hovered by a drag and reading, and the page scrolled to its end, with waiting sources in every status, conversations and
// sources already used.
#include "design/PointerButton.h"
#include "ScreenshotSupport.h"

#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"
#include "views/sources/SourcesView.h"

#include <QEnterEvent>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

// The path is relative to the root, and missing folders are made on the way. The age decides where
// the note stands in the lists.
void write(const QString &root, const QString &path, const QString &text, int minutesAgo)
{
    const QString file = root + QLatin1Char('/') + path;
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(text.toUtf8());
    // The text has to reach the disk before the time is set; a buffered write made when the file
    // closes would move the time back to now.
    out.flush();
    out.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime);
}

} // namespace

// The vault is written once, but every picture gets its own model and window, so the jobs,
// proposals or hover of one state cannot leak into the next. The exit code is 1 if the shared
// failed flag was set.
int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    useOutput(argc, argv);
    QTemporaryDir vault;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/zelk"), vault.path());
    const QStringList waiting{QStringLiteral("Interview with Dana"), QStringLiteral("Market report 2026"),
                              QStringLiteral("Field notes, March"), QStringLiteral("Pricing study"),
                              QStringLiteral("Lecture on soil"), QStringLiteral("Workshop transcript")};
    // The ages run from 10 to 15 minutes, so the list keeps the order of the names above. The
    // first and the last name get no job below and show the row's plain state.
    for (int i = 0; i < waiting.size(); ++i)
        write(vault.path(), QStringLiteral("Sources/") + waiting[i] + QStringLiteral(".md"), QStringLiteral("Text\n"), 10 + i);
    // Both markers take the same number: the first file is "2026-02-11 Planning chat 1.md", the id
    // that the running job below uses.
    for (int i = 0; i < 3; ++i)
        write(vault.path(), QStringLiteral("Sources/Conversations/2026-02-1%1 Planning chat %1.md").arg(i + 1),
              QStringLiteral("---\ntags: [ai-conversation]\n---\nHello\n"), 100 + i);
    // The findings note links to the survey by name, which puts the survey among the used sources
    // instead of the waiting ones.
    write(vault.path(), QStringLiteral("Sources/Old survey.md"), QStringLiteral("Text\n"), 3000);
    write(vault.path(), QStringLiteral("Knowledge/Survey findings.md"), QStringLiteral("From [[Old survey]].\n"), 2000);
    AppEntry::registerScreens();
    for (const QString &language : languages())
    for (const bool dark : {false, true}) {
        // The longer languages light only, each at both sizes the window is used at.
        if (!language.isEmpty() && dark)
            continue;
        // Made before the model and the window and destroyed after them, so the whole picture is
        // built under one language.
        const Speaking speaking(language);
        useAppearance(dark);
        const QString suffix = (dark ? QStringLiteral("dark") : QStringLiteral("light"));
        for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)})
        for (const char *state : {"idle", "hovered", "reading", "scrolled"}) {
            // The large size is drawn for the idle state only, and only when a language is named.
            // Such a language gives 4 + 1 = 5 pictures, all light; the unnamed one gives 4 light
            // and 4 dark.
            if (size.width() != 1280 && (language.isEmpty() || QLatin1String(state) != QLatin1String("idle")))
                continue;
            // Declared before the entry that points to it, so the window is gone before its model
            // is.
            AppModel model;
            model.setVault(Vault(vault.path()));
            model.rescan();
            AppEntry entry(&model, false);
            RootView *window = entry.window();
            window->resize(size);
            window->show();
            model.setRoute(Route::sources);
            settle();
            // Every status of a waiting row, one per note.
            QHash<QString, AppModel::AIJob> jobs;
            // The keys are note ids, that is, paths within the vault. They must match the files
            // written above to the letter, or the row stays without its status.
            jobs.insert(QStringLiteral("Sources/Market report 2026.md"), {AppModel::AIJob::running, 0, {}});
            jobs.insert(QStringLiteral("Sources/Field notes, March.md"), {AppModel::AIJob::queued, 0, {}});
            jobs.insert(QStringLiteral("Sources/Pricing study.md"), AppModel::AIJob::proposedWith(2));
            jobs.insert(QStringLiteral("Sources/Lecture on soil.md"),
                        AppModel::AIJob::failedWith(QStringLiteral("Claude AI usage limit reached.\nTry again after 5 pm.")));
            jobs.insert(QStringLiteral("Sources/Conversations/2026-02-11 Planning chat 1.md"), {AppModel::AIJob::running, 0, {}});
            model.setAIJobs(jobs);
            QList<Proposal> proposals;
            // Two proposals to go with the job's proposedWith(2): the row counts the proposals
            // that link to the note, so without them it would fall back to the plain button.
            for (int i = 0; i < 2; ++i) {
                Proposal proposal;
                proposal.tool = QStringLiteral("create_note");
                proposal.after = QStringLiteral("A price point, from [[Pricing study]].");
                proposals.append(proposal);
            }
            model.setProposals(proposals);
            auto *view = window->findChild<SourcesView *>();
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(vault.path() + QStringLiteral("/Inbox/x.pdf"))});
            // Only the enter event is sent, with no leave or drop after it, so the zone stays lit
            // until the picture is taken. The data lives on the stack and outlasts the event.
            if (view && QLatin1String(state) == QLatin1String("hovered")) {
                QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(view->dropZone(), &enter);
                // The pointer rests on "Add files": its ring lit, whole.
                window->activateWindow();
                QApplication::setActiveWindow(window);
                settle();
                if (auto *add = view->findChild<FilledButton *>(QStringLiteral("addFiles"))) {
                    const QPointF inside(add->width() / 2.0, add->height() / 2.0);
                    // The event is made by hand at the button's centre, so the picture does not
                    // depend on where the real pointer is.
                    QEnterEvent pointer(inside, inside, add->mapToGlobal(inside));
                    QCoreApplication::sendEvent(add, &pointer);
                    QVariantAnimation *ring = add->hoverBorder()->progress()->animation();
                    // Jumps to the end of the animation, so the picture shows the full ring and
                    // not a chance moment of it fading in.
                    ring->setCurrentTime(ring->duration());
                }
            }
            // Sets the flag alone, with no files being read, so the state cannot end before the
            // picture is taken.
            if (QLatin1String(state) == QLatin1String("reading"))
                model.setReadingSources(true);
            // The rows have to be laid out before the scroll bar's maximum is the true end of the
            // page. The second settle, after scrolling, lets the new position be drawn.
            settle();
            // The end of the page: the conversations and the sources already used.
            if (view && QLatin1String(state) == QLatin1String("scrolled"))
                if (auto *page = view->findChild<QScrollArea *>())
                    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
            settle();
            // The width is named only for the larger size: "sources-idle-light" at 1280,
            // "sources-idle-1600-light" at 1600.
            save(window->grab().toImage(), QStringLiteral("sources-%1%2-%3")
                                               .arg(QLatin1String(state), size.width() == 1280 ? QString() : QStringLiteral("-1600"), suffix));
        }
    }
    return failed ? 1 : 0;
}
