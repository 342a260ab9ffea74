// Runs the user's own Claude Code or Codex as a child process, through the user's login shell so
// that their profile is read, and turns its output into events; probes whether a tool is
// installed and signed in. Asynchronous only: QProcess's signals on the owning thread drive
// everything, so the application's main thread never waits on a tool.
#pragma once

#include "assistant/AssistantRequest.h"
#include "assistant/AssistantStream.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace zelk {

enum class AssistantStatus {
    unknown,
    ready,
    notInstalled,
    notSignedIn,
    turnedOff, // set by the screens when the user's AI permissions forbid the assistant
};

// Cuts a byte stream into lines at LF; a CR before the LF stays in the line.
class LineBuffer
{
public:
    // The lines completed by `data`, in order.
    QList<QByteArray> append(const QByteArray &data);
    // What came after the last LF; the buffer is empty afterwards.
    QByteArray takePending();

private:
    QByteArray m_pending;
};

// The end of a tool's error output, for the failure message.
class ErrorTail
{
public:
    static constexpr qsizetype limit = 600;

    void append(const QByteArray &chunk);
    // Decoded as UTF-8 (invalid bytes replaced), trimmed of white space and line breaks.
    QString text() const;

private:
    QByteArray m_data;
};

namespace AssistantRunner {

// The shell the tools run through: the user's own login shell when it takes POSIX shell
// syntax, else /bin/bash.
QString loginShell();
// The same choice for an account's shell: an executable sh, bash, zsh, dash, ksh, mksh or yash
// given by its absolute path; anything else (fish, nologin, a missing file) gives /bin/bash.
QString loginShellFor(const QString &accountShell);
// `command` after the common installation folders were put first on the search path: where the
// tools are looked up, by every script run through the login shell.
QString withToolFolders(const QString &command);
// Puts the common installation folders first on the search path, drops the API-key variables and
// replaces itself with the tool, which gets the run's arguments as "$@", never as shell text.
QString script(AssistantProvider provider);
// Exits 127 when the tool is not found, else with the tool's own status answer.
QString probeScript(AssistantProvider provider);
// What the shell is started with: "-lc", the script, "zelk" ($0), then the tool's arguments.
QStringList shellArguments(const AssistantRequest &request);

inline constexpr std::chrono::milliseconds statusTimeLimit{15000};

// Runs `script` in the login shell with nothing in or out (in `environment`, or the
// application's own when it is empty) and calls `done` once on `context`'s thread with the
// exit status, unless `context` is gone by then. A script past `timeLimit` is ended with all it
// started; one that cannot start, is ended by a signal or runs out of time answers nothing.
void runQuietly(const QString &script, const QProcessEnvironment &environment, QObject *context,
                std::function<void(std::optional<int>)> done, std::chrono::milliseconds timeLimit);

// Probes the tool and calls `done` once on `context`'s thread, unless `context` is gone by then.
// A probe past `timeLimit`, or one that cannot start or is ended by a signal, answers unknown.
void status(AssistantProvider provider, QObject *context, std::function<void(AssistantStatus)> done,
            std::chrono::milliseconds timeLimit = statusTimeLimit);

} // namespace AssistantRunner

// One run of an assistant. Connect to the signals, then start(); events arrive in output order
// from the owning thread's event loop, then finished() exactly once. A run never throws: every
// failure is one failure event. Delete a run with deleteLater() (not from inside its signals).
class AssistantRun : public QObject
{
    Q_OBJECT

public:
    explicit AssistantRun(AssistantRequest request, QObject *parent = nullptr);
    // A tool still running is asked to terminate, and killed if it has not ended a while later.
    ~AssistantRun() override;

    const AssistantRequest &request() const { return m_request; }

    // Creates the workspace and starts the tool. A workspace that cannot be made, or a tool
    // that cannot be started, gives one failure event and finished() before this returns.
    void start();
    // Ends the run now, without a failure: finished() is emitted before this returns, the tool is
    // asked to terminate and whatever it still writes is dropped.
    void stop();

    bool isFinished() const { return m_finished; }
    // The child's process id while it runs, else 0.
    qint64 processId() const;

Q_SIGNALS:
    void eventReceived(const zelk::AssistantEvent &event);
    void finished();

private:
    void readOutput();
    void readErrors();
    void processEnded(int exitCode, QProcess::ExitStatus exitStatus);
    void processError(QProcess::ProcessError error);
    // False once the run has finished (a consumer may stop it from inside a signal).
    bool send(const AssistantEvent &event);
    void parseLine(const QByteArray &line);
    void finish();
    void releaseProcess();

    AssistantRequest m_request;
    AssistantStreamParser m_parser;
    LineBuffer m_lines;
    ErrorTail m_errors;
    QProcess *m_process = nullptr;
    bool m_started = false;
    bool m_failureSent = false;
    bool m_finished = false;
};

} // namespace zelk
