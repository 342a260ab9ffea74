// Running assistants in tests: stand-in tools on the login shell's search path ($HOME/.local/bin,
// which the runner's script puts first), a scenario folder they play, and runs driven to their end
// by an event loop with a deadline, so that no test can hang.
#pragma once

#include "TestSupport.h"

#include "assistant/AssistantRunner.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <ostream>

namespace zelk {

// Events as gtest prints them in a failure.
inline void PrintTo(const AssistantEvent &event, std::ostream *out)
{
    static const char *const kinds[] = {"session", "text", "tool", "failure"};
    *out << kinds[int(event.kind)] << '(';
    if (event.kind == AssistantEvent::Kind::tool)
        *out << event.tool.name.toStdString() << ", " << event.tool.detail.value_or(QStringLiteral("-")).toStdString();
    else
        *out << '"' << event.value.toStdString() << '"';
    *out << ')';
}

} // namespace zelk

namespace zelk::test {

// The folder the login shell searches first for the tools.
QString toolFolder();
// Puts the stand-in in place of the given tools (and removes any other tool there).
void installStandIns(const QStringList &tools);
// Links the real command lines in place of the stand-ins.
void installTools(const QString &binFolder);

class Scenario
{
public:
    // Sets ZELK_STANDIN to a fresh scenario folder.
    Scenario();
    void set(const QString &name, const QByteArray &bytes) const { m_folder.write(name, bytes); }
    bool has(const QString &name) const;
    QByteArray read(const QString &name) const { return m_folder.read(name); }
    // The arguments the stand-in was started with.
    QStringList argv() const;
    QString path() const { return m_folder.path(); }
    QString file(const QString &name) const { return m_folder.file(name); }

private:
    TempFolder m_folder;
};

struct RunResult
{
    QList<AssistantEvent> events;
    bool finished = false;
};

// Starts the run and waits for finished(); `onEvent` may stop it.
RunResult runToEnd(const AssistantRequest &request, std::chrono::milliseconds deadline = std::chrono::seconds(60),
                   const std::function<void(AssistantRun &, const AssistantEvent &)> &onEvent = {});
std::optional<AssistantStatus> statusOf(AssistantProvider provider,
                                        std::chrono::milliseconds timeLimit = AssistantRunner::statusTimeLimit);
// Runs the event loop until `done` holds, at most `deadline`.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds deadline = std::chrono::seconds(30));

} // namespace zelk::test
