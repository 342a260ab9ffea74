// Draws a styled note at 1280 by 800 over a copy of the fixture vault, light and dark: the
// fixture note with every construct read-only, its top (styled-top-*.png), from its query block
// on (styled-middle-*.png) and at its end (styled-bottom-*.png), and editable with the caret on its table, which shows its
// source (caret-table-*.png). The Mermaid block is waited for until its picture is drawn.
// Usage: styling_screenshots [output folder].
#include "ScreenshotSupport.h"
#include "StyledEditHost.h"
#include "design/Appearance.h"
#include "design/DiagramSnapshot.h"
#include "design/MarkdownStyler.h"
#include "design/MermaidRenderer.h"
#include "model/InterfaceLanguage.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <unistd.h>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

// Until the note's Mermaid picture is drawn (or has failed, or a minute passed).
bool waitForMermaid(const QString &source)
{
    MermaidRenderer &renderer = MermaidRenderer::shared();
    QDeadlineTimer deadline(60000);
    while (!renderer.cached(source) && !renderer.hasFailed(source) && !deadline.hasExpired()) {
        renderer.request(source);
        QTest::qWait(50);
    }
    return renderer.cached(source).has_value();
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    // The web engine refuses to run as root inside its sandbox; these pages are the fixture's.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    MermaidRenderer::prepareEngine();
    QApplication app(argc, argv);
    InterfaceLanguage::start();
    if (argc > 1)
        useOutput(argc, argv);
    else
        QDir().mkpath(outputDir = QStringLiteral(ZELK_SCREENSHOTS));

    QTemporaryDir vault;
    copyTree(QStringLiteral(ZELK_TEST_DATA "/vault"), vault.path());
    MarkdownStyler::snapshot = Vault(vault.path()).scan();
    DiagramSnapshot::setVault(Vault(vault.path()));
    QFile file(vault.filePath(QStringLiteral("Notes/Styled note.md")));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no fixture note\n");
        return 1;
    }
    const QString note = QString::fromUtf8(file.readAll());
    const qsizetype mermaidStart = note.indexOf(QStringLiteral("```mermaid\n")) + 11;
    const QString mermaid = note.mid(mermaidStart, note.indexOf(QStringLiteral("```"), mermaidStart) - mermaidStart);

    for (const bool dark : {false, true}) {
        useAppearance(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");

        QWidget window;
        window.resize(1280, 800);
        window.setAutoFillBackground(true);
        QPalette colors = window.palette();
        colors.setColor(QPalette::Window, Theme::panel.color());
        window.setPalette(colors);
        auto *layout = new QHBoxLayout(&window);
        layout->setContentsMargins(240, 40, 240, 0);
        auto *host = new test::StyledEditHost(&window);
        layout->addWidget(host);
        host->setReadOnly(true);
        host->load(note);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        if (!waitForMermaid(mermaid))
            std::fprintf(stderr, "the Mermaid picture was not drawn; the block shows its source\n");
        host->highlighter->restyle();
        settle();
        save(window.grab().toImage(), QStringLiteral("styled-top-") + suffix);

        // From the query block on: its result, the png and the wide webp.
        const QTextBlock query = host->document()->findBlock(int(note.indexOf(QStringLiteral("```query"))));
        host->verticalScrollBar()->setValue(int(host->document()->documentLayout()->blockBoundingRect(query).top()) - 20);
        settle();
        save(window.grab().toImage(), QStringLiteral("styled-middle-") + suffix);

        host->verticalScrollBar()->setValue(host->verticalScrollBar()->maximum());
        settle();
        save(window.grab().toImage(), QStringLiteral("styled-bottom-") + suffix);

        host->setReadOnly(false);
        host->verticalScrollBar()->setValue(0);
        QTextCursor cursor = host->textCursor();
        cursor.setPosition(int(note.indexOf(QStringLiteral("| Hosting"))) + 3);
        host->setTextCursor(cursor);
        host->showCaretLine(true);
        host->ensureCursorVisible();
        settle();
        save(window.grab().toImage(), QStringLiteral("caret-table-") + suffix);
    }
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).remove(QStringLiteral("appearance"));
    // The renderer's pages end while the engine still runs.
    delete &MermaidRenderer::shared();
    settle();
    return failed ? 1 : 0;
}
