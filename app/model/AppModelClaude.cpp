// The registrations of zelk-mcp with Claude Desktop (its settings file, read and written off the
// main thread) and Claude Code (its own commands, through ClaudeCode).
#include "model/AppModel.h"

#include "ai/ClaudeDesktopConfig.h"
#include "design/Catalog.h"
#include "model/Background.h"
#include "model/ClaudeCode.h"

#include <memory>

namespace zelk {

namespace {

// Reads, adds and removes the registrations as chains of callbacks: each step starts from the
// result of the one before. Desktop's settings go first through Background::run, then ClaudeCode
// is asked or told, and the chain ends by rebuilding the shared ClaudeStatus. Connecting and
// disconnecting both finish through refreshClaude, so the status shown comes from a fresh look and
// not from what the change was expected to do. The optional done callback travels down each chain
// and runs at its end, including the early stops.
void call(const std::function<void()> &done)
{
    if (done)
        done();
}

} // namespace

void AppModel::refreshClaude(std::function<void()> done)
{
    Background::run(
        this, nullptr, [] { return ClaudeDesktopConfig::standard().installedCommand(); },
        [this, done = std::move(done)](const std::optional<QString> &installed) {
            // The Desktop answer is carried into this callback so that both halves land in one
            // setClaude call.
            ClaudeCode::isConnected(this, [this, installed, done](bool code) {
                ClaudeStatus status;
                status.desktop = installed.has_value();
                status.code = code;
                // Outdated means Desktop has a command that differs from the current
                // mcpServerPath; with no command at all it stays false, and desktop is false too.
                status.isOutdated = installed && *installed != mcpServerPath;
                setClaude(status);
                call(done);
            });
        });
}

void AppModel::connectClaude(std::function<void()> done)
{
    Background::run(
        this, nullptr, [] { return ClaudeDesktopConfig::standard().isClientInstalled(); },
        [this, done = std::move(done)](bool desktop) {
            ClaudeCode::isInstalled(this, [this, desktop, done](bool code) {
                // Either client is enough to go on; the notice appears when both are absent, and
                // nothing has been written by then.
                if (!desktop && !code) {
                    setModal(ModalRequest::notice(Catalog::tr("Claude wasn't found"),
                                                  Catalog::tr("Install Claude Desktop or Claude Code, then connect again."),
                                                  Mascot::Pose::think));
                    call(done);
                    return;
                }
                // A copy, because the install step runs off the main thread and should not reach
                // into the model.
                const QString path = mcpServerPath;
                // Built before the Desktop step so that both routes can end in it: directly when
                // Desktop is absent, or after a successful install.
                const auto registerCode = [this, path, desktop, code, done] {
                    const auto refresh = [this, desktop, done] {
                        refreshClaude([this, desktop, done] {
                            if (desktop)
                                setModal(ModalRequest::notice(Catalog::tr("Almost there"),
                                                              Catalog::tr("Quit and reopen Claude Desktop so it picks up Zelk."),
                                                              Mascot::Pose::happy));
                            call(done);
                        });
                    };
                    // The result of connect is ignored, since the refresh that follows asks for
                    // the real state.
                    if (code)
                        ClaudeCode::connect(path, this, [refresh](bool) { refresh(); });
                    else
                        refresh();
                };
                if (!desktop) {
                    registerCode();
                    return;
                }
                // A settings file that cannot be read stops here: Claude Code stays as it was.
                Background::run(
                    this, nullptr,
                    [path] { return Background::failureOf([&] { ClaudeDesktopConfig::standard().install(path); }); },
                    [this, registerCode, done](const std::optional<QString> &failure) {
                        if (failure) {
                            setErrorMessage(*failure);
                            call(done);
                            return;
                        }
                        registerCode();
                    });
            });
        });
}

void AppModel::disconnectClaude(std::function<void()> done)
{
    Background::run(
        this, nullptr, [] { return Background::failureOf([] { ClaudeDesktopConfig::standard().remove(); }); },
        [this, done = std::move(done)](const std::optional<QString> &failure) {
            if (failure)
                setErrorMessage(*failure);
            // Runs even when the Desktop removal failed, so one client's error does not keep the
            // other registered.
            ClaudeCode::disconnect(this, [this, done](bool) { refreshClaude(done); });
        });
}

} // namespace zelk
