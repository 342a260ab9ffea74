// What the meeting tests share: a capture the test speaks through, waits the test fires by
// hand, the stand-in assistant of the runner tests on the login shell's path, an application
// model over a temporary vault, and speech made by espeak-ng and sox.
#pragma once

#include "../model/ModelFixture.h"
#include "model/AppModel.h"
#include "model/InterfaceLanguage.h"
#include "model/MeetingModel.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <mutex>

namespace zelk::test {

// Stands in for the microphone and the call: the test says what was heard.
class StandInCapture : public MeetingCapture
{
public:
    explicit StandInCapture(Callbacks callbacks) : callbacks(std::move(callbacks)) {}

    void start(const QLocale &) override
    {
        if (failure)
            throw MeetingCaptureError(*failure);
    }
    void stop() override { stopped = true; }
    // The stand-in's picture is of the primary screen.
    void grabScreen(std::function<void(ScreenPicture)> done) override
    {
        const QScreen *primary = QGuiApplication::primaryScreen();
        done({screen, primary ? primary->geometry() : QRect()});
    }

    void partial(MeetingSpeaker speaker, const QString &text) { callbacks.onPartial(speaker, text); }
    void line(MeetingSpeaker speaker, const QString &text) { callbacks.onLine(speaker, text); }

    Callbacks callbacks;
    std::optional<MeetingCaptureError::Kind> failure;
    QImage screen;
    std::atomic<bool> stopped{false};
};

// Waits that pass only when the test says so.
class HandWaits : public Waits
{
public:
    void after(std::chrono::milliseconds wait, QObject *context, std::function<void()> then) override
    {
        pending.append({wait, QPointer<QObject>(context), std::move(then)});
    }
    // Ends every wait of that length asked for so far (not those asked meanwhile).
    int pass(std::chrono::milliseconds wait)
    {
        QList<Pending> due, rest;
        for (Pending &entry : pending)
            (entry.wait == wait ? due : rest).append(std::move(entry));
        pending = rest;
        for (Pending &entry : due)
            if (entry.context)
                entry.then();
        return int(due.size());
    }
    int waiting(std::chrono::milliseconds wait) const
    {
        return int(std::count_if(pending.begin(), pending.end(), [&](const Pending &entry) { return entry.wait == wait; }));
    }

private:
    struct Pending
    {
        std::chrono::milliseconds wait;
        QPointer<QObject> context;
        std::function<void()> then;
    };
    QList<Pending> pending;
};

// The runner tests' stand-in `claude`, playing the scenario folder $ZELK_STANDIN.
class StandInClaude
{
public:
    StandInClaude()
    {
        const QString bin = QDir::homePath() + QStringLiteral("/.local/bin");
        QDir().mkpath(bin);
        for (const char *name : {"claude", "codex"})
            QFile::remove(bin + QLatin1Char('/') + QLatin1String(name));
        const QString path = bin + QStringLiteral("/claude");
        EXPECT_TRUE(QFile::copy(QStringLiteral(ZELK_STANDIN_SCRIPT), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("ZELK_STANDIN", m_folder.path().toUtf8());
        set(QStringLiteral("status"), "0");
    }
    void set(const QString &name, const QByteArray &bytes) const { m_folder.write(name, bytes); }
    void remove(const QString &name) const { QFile::remove(m_folder.file(name)); }
    bool has(const QString &name) const { return QFile::exists(m_folder.file(name)); }
    QByteArray read(const QString &name) const { return m_folder.read(name); }
    QStringList argv() const
    {
        QStringList out;
        for (const QByteArray &arg : read(QStringLiteral("argv")).split('\0'))
            if (!arg.isEmpty())
                out << QString::fromUtf8(arg);
        return out;
    }
    // A stream of one session with the given answer text, and a failure after it when given.
    void answer(const QString &session, const QString &text, const QString &failure = QString()) const
    {
        const QJsonObject init{{u"type"_s, u"system"_s}, {u"subtype"_s, u"init"_s}, {u"session_id"_s, session}};
        const QJsonObject delta{{u"type"_s, u"stream_event"_s}, {u"session_id"_s, session},
                                {u"event"_s, QJsonObject{{u"type"_s, u"content_block_delta"_s}, {u"index"_s, 0},
                                                        {u"delta"_s, QJsonObject{{u"type"_s, u"text_delta"_s},
                                                                                 {u"text"_s, text}}}}}};
        QByteArray stream = QJsonDocument(init).toJson(QJsonDocument::Compact) + '\n';
        if (!text.isEmpty())
            stream += QJsonDocument(delta).toJson(QJsonDocument::Compact) + '\n';
        if (!failure.isEmpty())
            stream += QJsonDocument(QJsonObject{{u"type"_s, u"result"_s}, {u"is_error"_s, true}, {u"result"_s, failure}})
                          .toJson(QJsonDocument::Compact) + '\n';
        set(QStringLiteral("stdout"), stream);
    }

private:
    TempFolder m_folder;
};

// An application model over the fixture vault, whose meeting model hears a stand-in capture
// and waits by hand.
class MeetingTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        InterfaceLanguage::start(); // the English words of keys that name another system's parts
        QSettings settings = userDefaults();
        settings.setValue(u"vaultPath"_s, vault.path());
        settings.sync();
        AIAccess access = AIAccess::load(AIAccess::defaultDirectory());
        access.allowsClaude = true;
        access.save(AIAccess::defaultDirectory());
        claude = std::make_unique<StandInClaude>();
        app = std::make_unique<AppModel>();
        app->mcpServerPath = QStringLiteral(ZELK_MCP_PROGRAM);
        meetings = app->meetings();
        meetings->captureAvailable = [] { return true; };
        meetings->waits = &waits;
        meetings->makeCapture = [this](MeetingCapture::Callbacks callbacks) {
            auto made = std::make_shared<StandInCapture>(std::move(callbacks));
            if (nextFailure)
                made->failure = nextFailure;
            made->screen = screen;
            capture = made;
            return made;
        };
    }
    void TearDown() override
    {
        app.reset();
        ModelTest::TearDown();
    }

    void startApp()
    {
        app->start();
        ASSERT_TRUE(waitFor([&] { return app->snapshot().notes.size() > 0; }));
    }
    // Starts a meeting and waits until it listens with the assistant's status probed.
    void listen(const QString &title = u"Weekly sync"_s)
    {
        const int loops = waits.waiting(MeetingModel::watchInterval);
        meetings->start(title, QLocale(u"en_US"_s));
        ASSERT_TRUE(waitFor([&] { return meetings->phase() == MeetingModel::Phase::listening; }));
        ASSERT_TRUE(waitFor([&] { return waits.waiting(MeetingModel::watchInterval) == loops + 1; }));
    }
    // Says a line and waits until the model has it.
    void say(MeetingSpeaker speaker, const QString &text)
    {
        const qsizetype before = meetings->live()->lines.size();
        capture->line(speaker, text);
        ASSERT_TRUE(waitFor([&] { return meetings->live() && meetings->live()->lines.size() == before + 1; }));
    }
    // Ends the meeting and waits until it is idle again and its transcript is saved.
    void end()
    {
        meetings->stop();
        ASSERT_TRUE(waitFor([&] { return waits.waiting(MeetingModel::settleTime) == 1; }));
        waits.pass(MeetingModel::settleTime);
        ASSERT_EQ(meetings->phase(), MeetingModel::Phase::idle);
        settle(); // the transcript note is written off the main thread
    }
    QString livePath() const { return LiveMeeting::path(AIAccess::defaultDirectory()); }

    HandWaits waits;
    std::unique_ptr<StandInClaude> claude;
    std::unique_ptr<AppModel> app;
    MeetingModel *meetings = nullptr;
    std::shared_ptr<StandInCapture> capture;
    std::optional<MeetingCaptureError::Kind> nextFailure;
    QImage screen;
};

// Speech made by espeak-ng, laid out by sox.
class Speech
{
public:
    // A WAV of the sentence, as espeak-ng speaks it (22 050 Hz mono).
    QString sentence(const QString &name, const QString &text) const
    {
        const QString path = m_folder.file(name);
        run(u"espeak-ng"_s, {u"-w"_s, path, text});
        return path;
    }
    QString silence(const QString &name, double seconds) const
    {
        const QString path = m_folder.file(name);
        run(u"sox"_s, {u"-n"_s, u"-r"_s, u"22050"_s, u"-c"_s, u"1"_s, u"-b"_s, u"16"_s, path, u"trim"_s, u"0"_s,
                       QString::number(seconds)});
        return path;
    }
    QString join(const QString &name, const QStringList &parts) const
    {
        const QString path = m_folder.file(name);
        run(u"sox"_s, parts + QStringList{path});
        return path;
    }
    // The file's length in milliseconds.
    static qint64 millisecondsOf(const QString &path)
    {
        QProcess sox;
        sox.start(u"soxi"_s, {u"-D"_s, path});
        sox.waitForFinished(30000);
        return qint64(sox.readAllStandardOutput().trimmed().toDouble() * 1000);
    }
    static void run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        ASSERT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    }
    QString file(const QString &name) const { return m_folder.file(name); }

private:
    TempFolder m_folder;
};

} // namespace zelk::test
