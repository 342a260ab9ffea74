// The console reporter of the benchmarks that compare with a peer tool in the same run: it
// keeps each benchmark's mean real time so the program can print the ratios at the end.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <benchmark/benchmark.h>

namespace zelk::bench {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            // A benchmark run several times counts by its median (a shared machine's load
            // comes and goes).
            if (run.run_type == Run::RT_Iteration)
                times[QString::fromStdString(run.benchmark_name()).remove(QStringLiteral("/real_time"))] = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "median")
                times[QString::fromStdString(run.run_name.str())
                          .remove(QRegularExpression(QStringLiteral("/repeats:[0-9]+")))
                          .remove(QStringLiteral("/real_time"))] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Mean real time of `ours` over that of `theirs`; 0 when either did not run.
    double ratio(const QString &ours, const QString &theirs) const
    {
        const double a = times.value(ours);
        const double b = times.value(theirs);
        return a > 0 && b > 0 ? a / b : 0.0;
    }

    // The same for the first benchmarks whose names begin with `ours` and `theirs` (names that
    // go on with "/iterations:N").
    double ratioStartingWith(const QString &ours, const QString &theirs) const
    {
        auto first = [this](const QString &prefix) {
            for (auto it = times.cbegin(); it != times.cend(); ++it)
                if (it.key().startsWith(prefix))
                    return it.value();
            return 0.0;
        };
        const double a = first(ours);
        const double b = first(theirs);
        return a > 0 && b > 0 ? a / b : 0.0;
    }

    QMap<QString, double> times;
};

// The resident memory of this process in KiB, -1 when it cannot be read.
inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Runs this program again with "--memory=WHICH" and reads the number it prints: memory is
// measured in a child of its own, so nothing measured before counts.
inline long memoryOf(const QString &which)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory=") + which});
    child.waitForFinished(120000);
    return child.readAllStandardOutput().trimmed().toLong();
}

} // namespace zelk::bench
