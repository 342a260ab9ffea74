// The sqlite3 program as the peer of the mail benchmarks: one run of a query, timed whole.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <algorithm>

namespace zelk::bench {

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values[values.size() / 2];
}

// Milliseconds of one sqlite3 program run of `sql` on the file, start-up included.
inline double sqliteRun(const QString &file, const QString &sql)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    process.waitForFinished(120000);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    process.readAllStandardOutput();
    return elapsed;
}

} // namespace zelk::bench
