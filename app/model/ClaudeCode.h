// Claude Code's side of the registration: its own "claude mcp" commands, run by the user's login
// shell as asynchronous processes, looked up where the assistant's runs look. The server path
// reaches a command only through the environment variable ZELK_MCP, never as command text. Main
// thread only; each answer comes back on the context's thread, and none once the context is gone.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

namespace zelk::ClaudeCode {

// True when the command exited with status 0; a shell that cannot start, a command that fails
// or one past the time limit answers false.
using Answer = std::function<void(bool)>;

inline constexpr QStringView serverName = u"zelk";
// Long enough for a slow first start of the tool; a command that hangs must not keep the
// screen busy for ever.
inline constexpr std::chrono::milliseconds timeLimit{60000};

// "command -v claude".
void isInstalled(QObject *context, Answer answer);
// "claude mcp get zelk".
void isConnected(QObject *context, Answer answer);
// "claude mcp remove --scope user zelk".
void disconnect(QObject *context, Answer answer);
// disconnect (its answer ignored), then "claude mcp add --scope user zelk -- "$ZELK_MCP"".
void connect(const QString &serverPath, QObject *context, Answer answer);

// The shell command and the path given to it in ZELK_MCP (an inherited value replaced).
void run(const QString &command, const QString &serverPath, QObject *context, Answer answer);

} // namespace zelk::ClaudeCode
