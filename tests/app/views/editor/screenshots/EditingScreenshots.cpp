// Draws the note editor's writing surface at 1280 by 800, light and dark: the format bar over a
// rich text view with the "/" popup open (slash-*.png), the "@" popup above a caret near the
// bottom (mention-*.png) and the same note as its Markdown source (markdown-*.png).
// Usage: editing_screenshots [output folder].
#include "ScreenshotSupport.h"
#include "design/DiagramSnapshot.h"
#include "design/MarkdownStyler.h"
#include "design/Theme.h"
#include "model/InterfaceLanguage.h"
#include "views/editor/EditorController.h"
#include "views/editor/FormatBar.h"
#include "views/editor/RichEditor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

// Builds a window by hand from a format bar and a rich editor that share one controller, then
// drives it with key presses and grabs it three times. One round runs per appearance, with a new
// window and controller, so nothing typed in the light round reaches the dark one. Within a round
// the pictures build on each other: the text typed for the first is still there in the second and
// third. The note ends in an unfinished third list item, which the typing completes.
const char *const note = R"(# Launch week

The site goes live on Friday. Notes from [[Team meeting]] and the #launch plan.

## Open questions

- [x] Book the venue
- [ ] Send the invitations
- [ ] Check the copy with **Ana**

> [!tip] Keep the list short
> Three things a day is plenty.

1. Draft the announcement
2. Review it with the team
3. )";

// Types like the keyboard, Return for each line feed.
void type(QWidget *editor, const QString &text)
{
    // Characters go through toLatin1, which gives 0 for anything outside Latin-1, so the typed
    // texts have to stay within it.
    for (QChar c : text) {
        if (c == u'\n')
            QTest::keyClick(editor, Qt::Key_Return);
        else
            QTest::keyClick(editor, c.toLatin1());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Made before the application and before any setting is read or written here; as the first
    // local of main it is also the last to go.
    OwnHome home;
    MarkdownStyler::drawsMermaid = false;
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    // Without an argument the pictures go to the folder compiled in as ZELK_SCREENSHOTS, which is
    // created if missing.
    if (argc > 1)
        useOutput(argc, argv);
    else
        QDir().mkpath(outputDir = QStringLiteral(ZELK_SCREENSHOTS));

    for (const bool dark : {false, true}) {
        // Set before the window is built, because the panel colour is copied into the palette
        // once, below, and would not follow a later change.
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");

        QWidget window;
        window.resize(1280, 800);
        window.setAutoFillBackground(true);
        QPalette colors = window.palette();
        colors.setColor(QPalette::Window, Theme::panel.color());
        window.setPalette(colors);
        EditorController controller;
        // Two of these titles contain "meet" in some case, "Team meeting" and "Meeting notes", so
        // the "@meet" typed later has something to find among others that do not fit.
        controller.setNoteTitles({QStringLiteral("Team meeting"), QStringLiteral("Launch checklist"),
                                  QStringLiteral("Meeting notes"), QStringLiteral("Budget 2027"),
                                  QStringLiteral("Roadmap"), QStringLiteral("Press kit"), QStringLiteral("Ideas")});
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *bar = new FormatBar(&controller, &window);
        column->addWidget(bar);
        auto *page = new QHBoxLayout;
        // Margins of 240 on both sides leave 800 of the 1280 pixels for the text, while the bar
        // above keeps the full width.
        page->setContentsMargins(240, 24, 240, 0);
        auto *editor = new RichEditor(&controller, true, &window);
        page->addWidget(editor);
        column->addLayout(page, 1);
        QObject::connect(bar, &FormatBar::showsMarkdownChanged, editor, &RichEditor::setShowsMarkdown);
        editor->setText(QString::fromUtf8(note));
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        // A widget gets the keyboard focus only in the active window, so activation comes before
        // setFocus.
        QApplication::setActiveWindow(&window);
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        // Completes the third item, then uses two Returns so that the slash does not follow other
        // text on its line.
        type(editor, QStringLiteral("Ship it\n\n/"));
        QTest::qWait(200);
        settle();
        save(window.grab().toImage(), QStringLiteral("slash-") + suffix);

        // Escape closes the popup but the typed slash remains, so Backspace takes it out before
        // the next text.
        QTest::keyClick(editor, Qt::Key_Escape);
        QTest::keyClick(editor, Qt::Key_Backspace);
        // Fourteen Returns push the caret down towards the window's lower edge, where the popup
        // has no room below the line.
        type(editor, QString(14, u'\n') + QStringLiteral("Ask @meet"));
        QTest::qWait(200);
        settle();
        save(window.grab().toImage(), QStringLiteral("mention-") + suffix);

        QTest::keyClick(editor, Qt::Key_Escape);
        editor->verticalScrollBar()->setValue(0);
        // Bar and editor are both set, so the picture does not depend on the bar's setter emitting
        // the signal connected above.
        bar->setShowsMarkdown(true);
        editor->setShowsMarkdown(true);
        settle();
        save(window.grab().toImage(), QStringLiteral("markdown-") + suffix);
    }
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).remove(QStringLiteral("appearance"));
    return failed ? 1 : 0;
}
