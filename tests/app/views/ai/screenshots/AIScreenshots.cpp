// Draws the AI screen in the main window over a small vault, light and dark at 1280 by 800: the
// banner unconnected, connected and needing a reconnect, with the copy rows, the approval cards
// and the switches; then scrolled down to the recent actions, with Undo and Undone.
// Usage: ai_screenshots [output folder]; build/screenshots/ai by default.
#include "ScreenshotSupport.h"

#include "ai/AIAccess.h"
#include "ai/AIActionLog.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "views/ai/AIView.h"
#include "views/shell/AppEntry.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace zelk;
using namespace zelk::screenshots;

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        failed = true;
}

// What an assistant did in the last hour, newest last.
void logActions(const QString &root)
{
    const QString support = AIAccess::defaultDirectory();
    QFile::remove(QDir(support).filePath(QLatin1StringView(AIActionLog::fileName)));
    const AIActionLog log = AIActionLog(support).forVault(root);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto at = [&](AIAction action, int minutesAgo) {
        action.date = now.addSecs(-60 * minutesAgo);
        log.append(action);
        return action;
    };
    at(AIAction(AIAction::Kind::search, QStringLiteral("launch plan"), 4), 58);
    at(AIAction(AIAction::Kind::read, QStringLiteral("Launch plan"), std::nullopt, QStringLiteral("Projects/Launch/Launch plan.md")), 57);
    AIAction edit(AIAction::Kind::edit, QStringLiteral("Launch plan"), std::nullopt, QStringLiteral("Projects/Launch/Launch plan.md"));
    edit.before = QStringLiteral("# Launch plan\n");
    edit.after = QStringLiteral("# Launch plan\n\n- Dates\n");
    AIAction undone = at(edit, 40);
    undone.isUndone = true;
    log.append(undone);
    at(AIAction(AIAction::Kind::file, QStringLiteral("Supplier call"), std::nullopt, QStringLiteral("Projects/Launch/Supplier call.md"),
                QStringLiteral("Inbox"), QStringLiteral("Projects/Launch")), 25);
    at(AIAction(AIAction::Kind::createNote, QStringLiteral("Weekly summary"), std::nullopt, QStringLiteral("Inbox/Weekly summary.md"),
                std::nullopt, QStringLiteral("Inbox")), 3);
}

void shoot(bool dark)
{
    QTemporaryDir vault;
    write(vault.filePath(QStringLiteral("Inbox/Weekly summary.md")), "# Weekly summary\n");
    write(vault.filePath(QStringLiteral("Projects/Launch/Launch plan.md")), "# Launch plan\n");
    write(vault.filePath(QStringLiteral("Projects/Launch/Supplier call.md")), "# Supplier call\n");
    write(vault.filePath(QStringLiteral("AGENTS.md")), "# Rules for the AI\n\n- Ask before filing anything into Archive.\n- Keep titles short.\n");
    logActions(vault.path());
    AIAccess access;
    access.vaultPath = vault.path();
    access.canCreateNotes = true;
    access.canAppend = true;
    access.approval = ApprovalLevel::important;
    access.save(AIAccess::defaultDirectory());

    AppModel model;
    model.mcpServerPath = QStringLiteral("/home/you/Applications/Zelk/bin/zelk-mcp");
    model.setVault(Vault(vault.path()));
    model.rescan();
    AppEntry entry(&model, false);
    RootView *window = entry.window();
    window->resize(1280, 800);
    window->show();
    model.setRoute(Route::ai);
    settle();
    auto *screen = window->findChild<AIView *>();
    if (!screen) {
        failed = true;
        return;
    }
    // The first status check and read, then the loop.
    if (!QTest::qWaitFor([&] { return screen->loop().isActive(); }, 60000))
        failed = true;
    settle();
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    const struct
    {
        const char *name;
        AppModel::ClaudeStatus status;
    } banners[] = {{"unconnected", {}}, {"connected", {true, true, false}}, {"outdated", {true, false, true}}};
    for (const auto &banner : banners) {
        model.setClaude(banner.status);
        settle();
        save(window->grab().toImage(), QStringLiteral("ai-") + QLatin1StringView(banner.name) + suffix);
    }
    // Down to where the recent actions begin.
    auto *page = screen->findChild<QScrollArea *>();
    QWidget *recent = screen->findChild<QWidget *>(QStringLiteral("recent"));
    page->verticalScrollBar()->setValue(recent->mapTo(page->widget(), QPoint(0, 0)).y() - 24);
    settle();
    save(window->grab().toImage(), QStringLiteral("ai-actions") + suffix);
}

} // namespace

int main(int argc, char **argv)
{
    OwnHome home;
    QApplication app(argc, argv);
    useOutput(argc, argv);
    // The English wording of this system, as the program itself loads it.
    InterfaceLanguage::start();
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    AppEntry::registerScreens();
    for (const bool dark : {false, true}) {
        useAppearance(dark);
        shoot(dark);
    }
    return failed ? 1 : 0;
}
