// The lesson's painted motion left idle for 10 s each: the `cycle` scene (which repeats for
// ever) and the confetti (which stops after 2.6 s), beside a bare widget repainted by the same
// 25 ms timer, in the same run. Counters: CPU seconds used and frames painted; the ratios to
// the bare widget are printed at the end.
#include "design/Motion.h"
#include "views/guides/GuideScenes.h"
#include "views/guides/LessonConfetti.h"

#include <QApplication>
#include <QEventLoop>
#include <QEvent>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>

using namespace zelk;

namespace {

constexpr int idleMs = 10000;

std::map<std::string, std::pair<double, double>> figures;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class PaintCounter : public QObject
{
public:
    int frames = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++frames;
        return false;
    }
};

// A widget that paints its background on every tick of a 25 ms timer.
class Bare : public QWidget
{
public:
    Bare()
    {
        timer.setInterval(Motion::frameMs);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { update(); });
        timer.start();
    }

protected:
    void paintEvent(QPaintEvent *) override {}

private:
    QTimer timer;
};

void idle(benchmark::State &state, const char *name, const std::function<QWidget *()> &make)
{
    for (auto _ : state) {
        std::unique_ptr<QWidget> widget(make());
        PaintCounter counter;
        widget->installEventFilter(&counter);
        widget->resize(400, 340);
        widget->show();
        const double before = cpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(idleMs, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = cpuSeconds() - before;
        state.counters["cpu_s"] = cpu;
        state.counters["frames"] = counter.frames;
        figures[name] = {cpu, double(counter.frames)};
    }
}

void bareWidget(benchmark::State &state)
{
    idle(state, "bare", [] { return new Bare; });
}

void cycleScene(benchmark::State &state)
{
    idle(state, "cycle", [] { return new GuideSceneView({GuideScene::cycle}, Mascot::Pose::idea, std::nullopt, {}); });
}

void confetti(benchmark::State &state)
{
    idle(state, "confetti", [] { return new GuideConfetti; });
}

BENCHMARK(bareWidget)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(cycleScene)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(confetti)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Motion::setReducedOverride(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto [bareCpu, bareFrames] = figures["bare"];
    for (const char *name : {"cycle", "confetti"}) {
        const auto [cpu, frames] = figures[name];
        std::printf("%s: CPU %.2fx the bare widget's, frames %.2fx\n", name, bareCpu > 0 ? cpu / bareCpu : 0.0,
                    bareFrames > 0 ? frames / bareFrames : 0.0);
    }
    return 0;
}
