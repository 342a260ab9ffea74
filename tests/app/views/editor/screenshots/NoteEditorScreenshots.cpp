// Draws the note editor screen at 1280 by 800 over a temporary vault, light and dark: a clean
// note (note-clean-*.png), the same with unsaved typing (note-dirty-*.png) and after an outside
// write met that typing (note-conflict-*.png), the details column with a linked task, tags, the
// outline and a linking note (note-details-*.png), and the new-note screen empty
// (new-note-empty-*.png) and with a long title and lines typed (new-note-typed-*.png). Usage: note_editor_screenshots [output folder].
#include "ScreenshotSupport.h"
#include "design/Controls.h"
#include "design/MarkdownStyler.h"
#include "design/Theme.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "support/Clock.h"
#include "views/editor/NewNoteView.h"
#include "views/editor/NoteDetailsPanel.h"
#include "views/editor/NoteEditorView.h"
#include "views/editor/TagEditor.h"
#include "views/editor/RichEditor.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTest>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

// Takes one note through its life on screen: loaded, tagged and saved, typed in, then overwritten
// from outside, with a grab at each point. A manual clock drives saving, so a change stays unsaved
// until the program advances the time and calls poll. The same window then shows the new-note
// screen, first empty and then filled in. Each appearance has its own temporary vault and model,
// because the steps change the files. Waits stand between the steps since loading and writing
// finish in the background.
const char *const note = R"(---
tags: [launch]
---
# Launch week

The site goes live on Friday. Notes from [[Team meeting]] and the #launch plan.

## Open questions

### Venue

- [x] Book the venue
- [ ] Send the invitations
- [ ] Check the copy with **Ana**

## After the launch

Collect what people say.
)";

// A short write counts as a failure too. The file is closed when the function returns, so its
// bytes are flushed before the caller goes on.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// One wait is not enough, since the events handled by settle can start new work; three rounds
// catch such follow-ups. A view still busy at the timeout marks the run as failed but lets the
// remaining pictures be drawn.
void idle(NoteEditorView *view)
{
    for (int round = 0; round < 3; ++round) {
        if (!QTest::qWaitFor([view] { return !view->isBusy(); }))
            failed = true;
        settle();
    }
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    MarkdownStyler::drawsMermaid = false;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    if (argc > 1)
        useOutput(argc, argv);
    else
        QDir().mkpath(outputDir = QStringLiteral(ZELK_SCREENSHOTS));
    // Time stands still at this moment until advance is called, so the view's timing does not
    // depend on how fast the machine is.
    ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
    NoteEditorView::setClock(&clock);

    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QTemporaryDir vault;
        QDir(vault.path()).mkpath(QStringLiteral("Projects"));
        const QString file = vault.filePath(QStringLiteral("Projects/Launch week.md"));
        QDir(vault.path()).mkpath(QStringLiteral("Inbox"));
        // The other two files give the details column its content: Team meeting links to the note,
        // and the task line in Tasks names it in a link. They must exist before the rescan below,
        // which is what makes the model find them.
        if (!writeFile(file, note) || !writeFile(vault.filePath(QStringLiteral("Team meeting.md")), "# Team meeting\n\nWe planned [[Launch week]].\n")
            || !writeFile(vault.filePath(QStringLiteral("Projects/Tasks.md")), "- [ ] [[Launch week|Ship the site]] #due/2026-03-06 #prio/high #launch\n"))
            return 1;
        AppModel model;
        model.setVault(Vault(vault.path()));
        model.rescan();

        // Declared after the model, so on an early return the window and the views inside it are
        // destroyed before the model they point to.
        QWidget window;
        window.resize(1280, 800);
        window.setAutoFillBackground(true);
        QPalette colors = window.palette();
        colors.setColor(QPalette::Window, Theme::panel.color());
        window.setPalette(colors);
        auto *view = new NoteEditorView(&model, QStringLiteral("Projects/Launch week.md"), &window);
        // The window has no layout, so the view is sized by hand to fill it.
        view->setGeometry(0, 0, 1280, 800);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitFor([view] { return view->isLoaded(); }))
            return 1;
        idle(view);
        save(window.grab().toImage(), QStringLiteral("note-clean-") + suffix);

        QApplication::setActiveWindow(&window);
        QLineEdit *tag = view->details()->tagEditor()->field()->lineEdit();
        tag->setFocus();
        QTest::keyClicks(tag, QStringLiteral("review"));
        QTest::keyClick(tag, Qt::Key_Return);
        // Moves the clock by the full save delay and polls, which writes the new tag; idle then
        // waits for the write, so the picture shows a saved note.
        clock.advance(NoteEditorView::saveDelayMs);
        view->poll();
        idle(view);
        save(window.grab().toImage(), QStringLiteral("note-details-") + suffix);

        QApplication::setActiveWindow(&window);
        view->editor()->setFocus();
        view->editor()->moveCursor(QTextCursor::End);
        // The clock is not advanced after this typing, so it stays unsaved for the picture and is
        // still pending when the file changes below.
        QTest::keyClicks(view->editor(), QStringLiteral("- [ ] Ship it"));
        settle();
        save(window.grab().toImage(), QStringLiteral("note-dirty-") + suffix);

        // Replaces the file while the editor holds unsaved text. The next due save then meets
        // contents it did not expect and has to report a conflict instead of writing; without one
        // the picture would be wrong, so the program stops.
        if (!writeFile(file, "# Launch week\n\nChanged by another program.\n"))
            return 1;
        clock.advance(NoteEditorView::saveDelayMs);
        view->poll();
        idle(view);
        if (!view->conflict())
            return 1;
        save(window.grab().toImage(), QStringLiteral("note-conflict-") + suffix);
        // Settled, so leaving writes nothing into the folder that goes next.
        view->useOtherButton()->click();
        idle(view);
        delete view;
        // Writes can outlast the view that started them, so they are waited for before the
        // temporary vault is removed at the end of the round.
        NoteEditorView::waitForWrites();
        settle();

        auto *fresh = new NewNoteView(&model, &window);
        fresh->setGeometry(0, 0, 1280, 800);
        fresh->show();
        // The templates arrive after the screen is shown; a grab before that would catch it half
        // filled.
        if (!QTest::qWaitFor([fresh] { return fresh->hasTemplates(); }))
            return 1;
        settle();
        save(window.grab().toImage(), QStringLiteral("new-note-empty-") + suffix);
        fresh->titleField()->setFocus();
        QTest::keyClicks(fresh->titleField(), QStringLiteral("Quarterly planning for the garden, the kitchen and the long-delayed workshop"));
        fresh->editor()->setFocus();
        for (const QString &line : {QStringLiteral("First thoughts, typed line by line."), QStringLiteral("## Budget"),
                                    QStringLiteral("Wood, paint and a new saw."), QStringLiteral("Ask the neighbours on Sunday.")}) {
            // Return goes before a line only when there is text already, so four lines take three
            // Returns and leave no empty line at either end.
            if (!fresh->text().isEmpty())
                QTest::keyClick(fresh->editor(), Qt::Key_Return);
            QTest::keyClicks(fresh->editor(), line);
        }
        settle();
        save(window.grab().toImage(), QStringLiteral("new-note-typed-") + suffix);
        // Deleted before its draft is removed from the settings, so the view can no longer store
        // the draft again.
        delete fresh;
        // Its unsaved text would open the next new note.
        QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).remove(NewNoteView::draftKey);
        settle();
    }
    // The view class keeps a pointer to the clock, which is a local of main, so it is cleared
    // before the clock goes.
    NoteEditorView::setClock(nullptr);
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).remove(QStringLiteral("appearance"));
    return failed ? 1 : 0;
}
