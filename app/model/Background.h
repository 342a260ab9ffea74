// Work that must not hold up the main thread: it runs on a pool thread and its result comes
// back to a callback on the context object's thread, which is dropped with the context.
#pragma once

#include "support/Errors.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <utility>

namespace zelk::Background {

// Runs `work` (which must hold no pointer to the context) and hands its result to `done`. The
// result is moved out of the future, so `done` may take it by value and keep the only copy.
template<typename Work, typename Done>
void run(QObject *context, QThreadPool *pool, Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        QFuture<Result> future = watcher->future();
        done(future.takeResult());
    });
    watcher->setFuture(pool ? QtConcurrent::run(pool, std::move(work)) : QtConcurrent::run(std::move(work)));
}

// Lets go of a large value (a snapshot, a list of every note) on a pool thread: freeing it would
// cost the main thread as much as building it did.
template<typename T>
void release(T &&value)
{
    QThreadPool::globalInstance()->start([held = std::forward<T>(value)]() mutable { T gone = std::move(held); });
}

// A failure's user-facing text: the description of our own errors, else the library's.
inline QString describe(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return own->description();
    return QString::fromLocal8Bit(error.what());
}

// Runs `attempt` and returns nothing, or the text of what it threw.
template<typename Attempt>
std::optional<QString> failureOf(Attempt attempt)
{
    try {
        attempt();
        return std::nullopt;
    } catch (const std::exception &error) {
        return describe(error);
    }
}

} // namespace zelk::Background
