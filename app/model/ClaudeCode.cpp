#include "model/ClaudeCode.h"

#include "assistant/AssistantRunner.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace zelk::ClaudeCode {

void run(const QString &command, const QString &serverPath, QObject *context, Answer answer)
{
    // Owned by the application, so that a command outliving its screen still ends and is freed.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(AssistantRunner::loginShell());
    process->setArguments({QStringLiteral("-lc"), command});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZELK_MCP"), serverPath);
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Its own process group, so that a command past its time limit ends with all it started.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });

    auto timedOut = std::make_shared<bool>(false);
    auto *limit = new QTimer(process);
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, process, [process, timedOut] {
        *timedOut = true;
        if (const qint64 pid = process->processId(); pid > 0)
            ::kill(-pid_t(pid), SIGKILL);
        process->kill();
    });

    // Answered once: when the process ends, or when it could not start.
    auto once = std::make_shared<Answer>(std::move(answer));
    QPointer<QObject> receiver(context);
    const auto reply = [once, receiver](bool result) {
        if (!*once)
            return;
        const Answer call = std::exchange(*once, Answer());
        if (receiver)
            call(result);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, reply, timedOut](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        reply(!*timedOut && status == QProcess::NormalExit && exitCode == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, reply](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        reply(false);
    });
    process->start();
    limit->start(timeLimit);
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
