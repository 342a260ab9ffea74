// The console reporter of the benchmarks that compare with a peer tool in the same run: it
// keeps each benchmark's mean real time so the program can print the ratios at the end.
#pragma once

#include <QMap>
#include <QString>
#include <benchmark/benchmark.h>

namespace zelk::bench {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times[QString::fromStdString(run.benchmark_name()).remove(QStringLiteral("/real_time"))] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    // Mean real time of `ours` over that of `theirs`; 0 when either did not run.
    double ratio(const QString &ours, const QString &theirs) const
    {
        const double a = times.value(ours);
        const double b = times.value(theirs);
        return a > 0 && b > 0 ? a / b : 0.0;
    }

    QMap<QString, double> times;
};

} // namespace zelk::bench
