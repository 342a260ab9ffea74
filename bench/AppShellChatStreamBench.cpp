// An answer of 20,000 characters streamed in 2,000 pieces into the chat screen by a scripted
// claude (tests/app/model/data/chat-tool.sh), beside the same pieces appended one by one to a
// plain QPlainTextEdit in the same run: the longest stall of the main thread (the widest gap
// between the ticks of a 1 ms timer) and the time from the first piece to the last one painted.
// Goal: no stall over 50 ms.
#include "ai/AIAccess.h"
#include "model/AppModel.h"
#include "views/chat/ChatMessageView.h"
#include "views/chat/ChatView.h"
#include "views/shell/RootView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace zelk;

namespace {

constexpr int pieces = 2000;
constexpr int pieceLength = 10;

// "Piece 0001" ... with a paragraph break now and then, ten characters each.
QString piece(int i)
{
    QString text = QStringLiteral("w%1 ").arg(i, 4, 10, QLatin1Char('0'));
    text += i % 50 == 49 ? QStringLiteral("\n\n   ") : QStringLiteral("     ");
    return text.left(pieceLength);
}

QString wholeText()
{
    QString text;
    for (int i = 0; i < pieces; ++i)
        text += piece(i);
    return text;
}

// The widest gap between the ticks of a 1 ms timer on the main thread.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_worst = std::max(m_worst, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double worstMs() const { return double(m_worst) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

struct Figures
{
    double stallMs = 0;
    double lastPaintMs = 0;
};

Figures worst;

void report(benchmark::State &state, const Figures &figures)
{
    state.counters["stall_ms"] = figures.stallMs;
    state.counters["last_paint_ms"] = figures.lastPaintMs;
}

QString streamFile()
{
    QByteArray lines = R"({"type":"system","subtype":"init","session_id":"bench"})" "\n";
    for (int i = 0; i < pieces; ++i) {
        QString escaped = piece(i);
        escaped.replace(QLatin1String("\n"), QLatin1String("\\n"));
        lines += R"({"type":"stream_event","event":{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":")"
                 + escaped.toUtf8() + "\"}}}\n";
    }
    return QString::fromLatin1(lines);
}

void chatScreen(benchmark::State &state)
{
    const QString text = wholeText();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir vault;
        AppModel model;
        model.setVault(Vault(vault.path()));
        model.rescan();
        model.mcpServerPath = QStringLiteral(ZELK_BINARY_DIR "/mcp/zelk-mcp");
        model.setRoute(Route::chat);
        RootView root(&model);
        root.resize(1280, 800);
        root.show();
        bool probed = false;
        model.chat()->refreshStatus([&] { probed = true; });
        const bool answered = QTest::qWaitFor([&] { return probed; }, 60000);
        auto *screen = root.findChild<ChatView *>();
        if (!answered || !screen || model.chat()->status(AssistantProvider::claude) != AssistantStatus::ready) {
            state.SkipWithError("the scripted claude is not ready");
            return;
        }
        state.ResumeTiming();
        QElapsedTimer clock;
        StallMeter meter;
        clock.start();
        screen->submit(QStringLiteral("Write a long answer."));
        const bool done = QTest::qWaitFor([&] {
            const QList<ChatMessageView *> views = screen->messageViews();
            return !views.isEmpty() && views.last()->blocks() && views.last()->blocks()->text() == text;
        }, 120000);
        root.repaint();
        const Figures figures{meter.worstMs(), double(clock.nsecsElapsed()) / 1e6};
        state.PauseTiming();
        if (!done)
            state.SkipWithError("the answer did not arrive whole");
        if (!QTest::qWaitFor([&] { return !model.chat()->isRunning(); }, 60000))
            state.SkipWithError("the run did not end");
        report(state, figures);
        worst.stallMs = std::max(worst.stallMs, figures.stallMs);
        worst.lastPaintMs = std::max(worst.lastPaintMs, figures.lastPaintMs);
        state.ResumeTiming();
    }
}

void plainEdit(benchmark::State &state)
{
    for (auto _ : state) {
        QPlainTextEdit edit;
        edit.resize(700, 600);
        edit.show();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        StallMeter meter;
        clock.start();
        // As fast as they come, the event loop turning between pieces as it does for the chat.
        for (int next = 0; next < pieces; ++next) {
            edit.moveCursor(QTextCursor::End);
            edit.insertPlainText(piece(next));
            QCoreApplication::processEvents();
        }
        edit.repaint();
        report(state, {meter.worstMs(), double(clock.nsecsElapsed()) / 1e6});
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A home of its own, with the scripted claude where the login shell looks first.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    QTemporaryDir scenario;
    qputenv("ZELK_CHAT", scenario.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir().mkpath(home.path() + QStringLiteral("/.local/bin"));
    const QString tool = home.path() + QStringLiteral("/.local/bin/claude");
    QFile::copy(QStringLiteral(ZELK_SOURCE_DIR "/tests/app/model/data/chat-tool.sh"), tool);
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile stream(scenario.filePath(QStringLiteral("stream")));
    stream.open(QIODevice::WriteOnly);
    stream.write(streamFile().toLatin1());
    stream.close();
    AIAccess().save(AIAccess::defaultDirectory());
    ChatView::registerScreen();

    benchmark::RegisterBenchmark("ChatStream/ChatScreen", chatScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("ChatStream/PlainTextEdit", plainEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nChat screen, worst of the runs: longest stall %.1f ms (goal: at most 50), last piece painted after %.1f ms\n",
                worst.stallMs, worst.lastPaintMs);
    return worst.stallMs <= 50 ? 0 : 1;
}
