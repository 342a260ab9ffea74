#include "RunnerSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace zelk::test {

QString toolFolder()
{
    return QDir::homePath() + QStringLiteral("/.local/bin");
}

void installStandIns(const QStringList &tools)
{
    QDir().mkpath(toolFolder());
    for (const char *name : {"claude", "codex"}) {
        const QString path = toolFolder() + QLatin1Char('/') + QLatin1String(name);
        // QFile::copy does not overwrite, so the old entry has to go first; this also clears the
        // tools that were not asked for.
        QFile::remove(path);
        if (tools.contains(QLatin1String(name))) {
            ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("standin.sh")), path));
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
}

void installTools(const QString &binFolder)
{
    QDir().mkpath(toolFolder());
    for (const char *name : {"claude", "codex"}) {
        const QString path = toolFolder() + QLatin1Char('/') + QLatin1String(name);
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(binFolder + QLatin1Char('/') + QLatin1String(name), path));
    }
}

Scenario::Scenario()
{
    // The variable belongs to the whole process, so tools started from now on play the Scenario
    // made last.
    qputenv("ZELK_STANDIN", m_folder.path().toUtf8());
}

bool Scenario::has(const QString &name) const
{
    return QFile::exists(m_folder.file(name));
}

QStringList Scenario::argv() const
{
    QStringList out;
    QByteArray bytes = read(QStringLiteral("argv"));
    // Each argument ends with a zero byte: "a\0b\0" is cut to "a\0b" and gives two arguments, and
    // a lone zero byte gives one empty argument.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    else if (bytes.isEmpty())
        return out;
    for (const QByteArray &arg : bytes.split('\0'))
        out << QString::fromUtf8(arg);
    return out;
}

RunResult runToEnd(const AssistantRequest &request, std::chrono::milliseconds deadline,
                   const std::function<void(AssistantRun &, const AssistantEvent &)> &onEvent)
{
    RunResult result;
    AssistantRun run(request);
    QEventLoop loop;
    QObject::connect(&run, &AssistantRun::eventReceived, &run, [&](const AssistantEvent &event) {
        EXPECT_FALSE(result.finished) << "an event after the end of the run";
        result.events << event;
        if (onEvent)
            onEvent(run, event);
    });
    QObject::connect(&run, &AssistantRun::finished, &run, [&] {
        EXPECT_FALSE(result.finished) << "finished twice";
        result.finished = true;
        loop.quit();
    });
    QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
    run.start();
    // The run may end inside start(), and a quit() before exec() is lost, so the loop is entered
    // only while there is something to wait for.
    if (!result.finished)
        loop.exec();
    EXPECT_TRUE(result.finished) << "the run did not end in time";
    return result;
}

std::optional<AssistantStatus> statusOf(AssistantProvider provider, std::chrono::milliseconds timeLimit)
{
    std::optional<AssistantStatus> answer;
    QObject context;
    QEventLoop loop;
    AssistantRunner::status(provider, &context, [&](AssistantStatus status) {
        EXPECT_FALSE(answer) << "answered twice";
        answer = status;
        loop.quit();
    }, timeLimit);
    // Later than the probe's own limit, so that the probe can answer first.
    QTimer::singleShot(timeLimit + std::chrono::seconds(30), &loop, &QEventLoop::quit);
    if (!answer)
        loop.exec();
    return answer;
}

bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds deadline)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
    check.start(10);
    if (!done())
        loop.exec();
    // Asked once more, so a condition that came true after the last check still counts.
    return done();
}

} // namespace zelk::test
