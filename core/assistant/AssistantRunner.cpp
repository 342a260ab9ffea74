#include "assistant/AssistantRunner.h"

#include "support/Catalog.h"
#include "support/Errors.h"
#include "support/FileMove.h"
#include "support/Text.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace zelk {

namespace {

const QString searchPath = QStringLiteral(
    "export PATH=\"$HOME/.local/bin:/opt/homebrew/bin:/usr/local/bin:$PATH\";");

// A tool that ignores the request to terminate is killed this long after it.
constexpr std::chrono::milliseconds killGrace{5000};

QString statusCommand(AssistantProvider provider)
{
    return provider == AssistantProvider::codex ? QStringLiteral("login status") : QStringLiteral("auth status");
}

// Shells that run the scripts' POSIX syntax ("$@", export, unset, exec) as written.
bool takesPosixSyntax(const QString &shell)
{
    static const QStringList names{QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("zsh"),
                                   QStringLiteral("dash"), QStringLiteral("ksh"), QStringLiteral("mksh"),
                                   QStringLiteral("yash")};
    return names.contains(QFileInfo(shell).fileName());
}

// Asks a process to end and lets it go: it deletes itself once it has ended, or with the
// application at the latest.
void letGo(QProcess *process)
{
    process->disconnect();
    process->setParent(QCoreApplication::instance());
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            process->deleteLater();
    });
    process->terminate();
    QTimer::singleShot(killGrace, process, &QProcess::kill);
}

} // namespace

// --- LineBuffer, ErrorTail ---

QList<QByteArray> LineBuffer::append(const QByteArray &data)
{
    QList<QByteArray> lines;
    qsizetype searched = m_pending.size();
    m_pending.append(data);
    qsizetype start = 0;
    // Only the new bytes can hold a line end.
    for (qsizetype at = m_pending.indexOf('\n', searched); at >= 0; at = m_pending.indexOf('\n', start)) {
        lines << m_pending.sliced(start, at - start);
        start = at + 1;
    }
    if (start > 0)
        m_pending.remove(0, start);
    return lines;
}

QByteArray LineBuffer::takePending()
{
    return std::exchange(m_pending, QByteArray());
}

void ErrorTail::append(const QByteArray &chunk)
{
    m_data.append(chunk);
    if (m_data.size() > limit)
        m_data.remove(0, m_data.size() - limit);
}

QString ErrorTail::text() const
{
    return Text::trimWhiteSpace(QString::fromUtf8(m_data));
}

// --- AssistantRunner ---

QString AssistantRunner::loginShell()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry {};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_shell)
        return loginShellFor(QFile::decodeName(found->pw_shell));
    return loginShellFor(QString());
}

QString AssistantRunner::loginShellFor(const QString &accountShell)
{
    const QFileInfo info(accountShell);
    if (!accountShell.isEmpty() && info.isAbsolute() && takesPosixSyntax(accountShell) && info.isFile()
        && info.isExecutable())
        return accountShell;
    return QStringLiteral("/bin/bash");
}

QString AssistantRunner::withToolFolders(const QString &command) { return searchPath + QLatin1Char(' ') + command; }

QString AssistantRunner::script(AssistantProvider provider)
{
    return withToolFolders(QStringLiteral("unset ANTHROPIC_API_KEY ANTHROPIC_AUTH_TOKEN OPENAI_API_KEY; exec ")
                           + provider.command() + QStringLiteral(" \"$@\""));
}

QString AssistantRunner::probeScript(AssistantProvider provider)
{
    // exec, so that a probe past its time limit is the tool itself when it is ended.
    return withToolFolders(QStringLiteral("command -v ") + provider.command()
                           + QStringLiteral(" >/dev/null || exit 127; exec ") + provider.command() + QLatin1Char(' ')
                           + statusCommand(provider));
}

QStringList AssistantRunner::shellArguments(const AssistantRequest &request)
{
    return QStringList{QStringLiteral("-lc"), script(request.provider), QStringLiteral("zelk")}
           + request.arguments();
}

void AssistantRunner::runQuietly(const QString &script, const QProcessEnvironment &environment, QObject *context,
                                 std::function<void(std::optional<int>)> done, std::chrono::milliseconds timeLimit)
{
    // Owned by the application, so a command still running at exit is ended with it.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(loginShell());
    process->setArguments({QStringLiteral("-lc"), script});
    if (!environment.isEmpty())
        process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Its own process group, so that ending a command past its time limit ends all it started.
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
    // The process deletes itself once it has ended or could not start, whether or not its
    // context still waits for the answer.
    const auto failedToStart = [](QProcess::ProcessError error) { return error == QProcess::FailedToStart; };
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failedToStart](QProcess::ProcessError error) {
        if (failedToStart(error))
            process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, context,
                     [done, timedOut](int exitCode, QProcess::ExitStatus exitStatus) {
        if (*timedOut || exitStatus == QProcess::CrashExit)
            done(std::nullopt);
        else
            done(exitCode);
    });
    QObject::connect(process, &QProcess::errorOccurred, context, [done, failedToStart](QProcess::ProcessError error) {
        if (failedToStart(error))
            done(std::nullopt);
    });
    process->start();
    limit->start(timeLimit);
}

void AssistantRunner::status(AssistantProvider provider, QObject *context, std::function<void(AssistantStatus)> done,
                             std::chrono::milliseconds timeLimit)
{
    runQuietly(probeScript(provider), {}, context, [done](std::optional<int> exitCode) {
        if (!exitCode)
            done(AssistantStatus::unknown);
        else if (*exitCode == 0)
            done(AssistantStatus::ready);
        else if (*exitCode == 127)
            done(AssistantStatus::notInstalled);
        else
            done(AssistantStatus::notSignedIn);
    }, timeLimit);
}

// --- AssistantRun ---

AssistantRun::AssistantRun(AssistantRequest request, QObject *parent)
    : QObject(parent), m_request(std::move(request)), m_parser(m_request.provider)
{
}

AssistantRun::~AssistantRun()
{
    releaseProcess();
}

qint64 AssistantRun::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void AssistantRun::start()
{
    if (m_started)
        return;
    m_started = true;

    try {
        FileMove::makeFolders(m_request.workspace);
    } catch (const Error &error) {
        send(AssistantEvent::failure(error.description()));
        finish();
        return;
    }

    m_process = new QProcess(this);
    m_process->setProgram(AssistantRunner::loginShell());
    m_process->setArguments(AssistantRunner::shellArguments(m_request));
    m_process->setWorkingDirectory(m_request.workspace);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &AssistantRun::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &AssistantRun::readErrors);
    connect(m_process, &QProcess::finished, this, &AssistantRun::processEnded);
    connect(m_process, &QProcess::errorOccurred, this, &AssistantRun::processError);

    // A tool that closes its input early must not end the application when the prompt is written.
    ::signal(SIGPIPE, SIG_IGN);
    m_process->start();
    if (m_finished)
        return;
    // Buffered by QProcess and written as the pipe takes it; the pipe closes once all is written.
    m_process->write(m_request.input().toUtf8());
    m_process->closeWriteChannel();
}

void AssistantRun::stop()
{
    if (m_finished)
        return;
    releaseProcess();
    finish();
}

void AssistantRun::releaseProcess()
{
    if (!m_process)
        return;
    QProcess *process = std::exchange(m_process, nullptr);
    letGo(process);
}

bool AssistantRun::send(const AssistantEvent &event)
{
    if (m_finished)
        return false;
    if (event.kind == AssistantEvent::Kind::failure)
        m_failureSent = true;
    Q_EMIT eventReceived(event);
    return !m_finished;
}

void AssistantRun::parseLine(const QByteArray &line)
{
    for (const AssistantEvent &event : m_parser.parse(line))
        if (!send(event))
            return;
}

void AssistantRun::readOutput()
{
    if (!m_process)
        return;
    for (const QByteArray &line : m_lines.append(m_process->readAllStandardOutput())) {
        parseLine(line);
        if (m_finished)
            return;
    }
}

void AssistantRun::readErrors()
{
    if (m_process)
        m_errors.append(m_process->readAllStandardError());
}

void AssistantRun::processEnded(int exitCode, QProcess::ExitStatus exitStatus)
{
    // What is still in the pipes, then a last line that has no line end.
    readOutput();
    readErrors();
    if (m_finished)
        return;
    const QByteArray last = m_lines.takePending();
    if (!last.isEmpty())
        parseLine(last);
    if (m_finished)
        return;

    if (!m_failureSent) {
        const QString name = m_request.provider.name();
        if (exitStatus == QProcess::CrashExit) {
            // Killed or crashed, and not by us: the answer may be cut short.
            send(AssistantEvent::failure(Catalog::fill(Catalog::tr("%@ stopped unexpectedly."), {name})));
        } else if (exitCode != 0) {
            const QString tail = m_errors.text();
            send(AssistantEvent::failure(tail.isEmpty() ? Catalog::fill(Catalog::tr("%@ exited with an error."), {name}) : tail));
        }
    }
    if (!m_finished)
        finish();
}

void AssistantRun::processError(QProcess::ProcessError error)
{
    // Crashes are reported when the process has ended; write and read errors end in the same way.
    if (error != QProcess::FailedToStart || m_finished)
        return;
    send(AssistantEvent::failure(m_process ? m_process->errorString() : QString()));
    if (!m_finished) {
        releaseProcess();
        finish();
    }
}

void AssistantRun::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished();
}

} // namespace zelk
