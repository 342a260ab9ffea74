#include "model/ClaudeCode.h"

#include "assistant/AssistantRunner.h"

#include <QPointer>
#include <QProcessEnvironment>

namespace zelk::ClaudeCode {

void run(const QString &command, const QString &serverPath, QObject *context, Answer answer)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZELK_MCP"), serverPath);
    // The same lookup as the runs of chat: a `claude` the runner finds is found here too.
    AssistantRunner::runQuietly(
        AssistantRunner::withToolFolders(command), environment, context, [answer = std::move(answer)](std::optional<int> exitCode) { answer(exitCode == 0); },
        timeLimit);
}

void isInstalled(QObject *context, Answer answer)
{
    run(QStringLiteral("command -v claude"), QString(), context, std::move(answer));
}

void isConnected(QObject *context, Answer answer)
{
    run(QStringLiteral("claude mcp get zelk"), QString(), context, std::move(answer));
}

void disconnect(QObject *context, Answer answer)
{
    run(QStringLiteral("claude mcp remove --scope user zelk"), QString(), context, std::move(answer));
}

void connect(const QString &serverPath, QObject *context, Answer answer)
{
    QPointer<QObject> receiver(context);
    disconnect(context, [serverPath, receiver, answer = std::move(answer)](bool) mutable {
        // The shell expands the quoted variable: one argument, whatever the path holds.
        run(QStringLiteral("claude mcp add --scope user zelk -- \"$ZELK_MCP\""), serverPath, receiver,
            std::move(answer));
    });
}

} // namespace zelk::ClaudeCode
