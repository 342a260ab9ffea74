// What the mail model's files share: an account's link (cancellation and the calls under way),
// a watcher thread, the connection that a cancellation closes, and the model's job runners.
#pragma once

#include "model/MailModel.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <condition_variable>
#include <mutex>

namespace zelk {

struct MailModel::AccountLink
{
    std::stop_source stop;
    // One sync or flush of the account at a time: a sync that listed the server before a flush
    // moved mail there would otherwise store that mail again after it.
    std::mutex serial;
    std::mutex lock;
    std::condition_variable idle;
    int running = 0;

    // Counts one call under way while alive.
    struct Use
    {
        explicit Use(AccountLink &link) : link(link)
        {
            std::lock_guard<std::mutex> guard(link.lock);
            ++link.running;
        }
        ~Use()
        {
            {
                std::lock_guard<std::mutex> guard(link.lock);
                --link.running;
            }
            link.idle.notify_all();
        }
        AccountLink &link;
    };
    // Returns once no call is under way.
    void waitUntilIdle()
    {
        std::unique_lock<std::mutex> guard(lock);
        idle.wait(guard, [this] { return running == 0; });
    }
};

struct MailModel::Watcher
{
    std::jthread thread;
};

// A connection that a stop request closes: every wait for bytes is cut into short slices, and
// the first slice after the request closes the connection and ends the call as cancelled.
class CancellableConnection final : public MailConnection
{
public:
    CancellableConnection(std::unique_ptr<MailConnection> inner, std::stop_token stop)
        : m_inner(std::move(inner)), m_stop(std::move(stop)) {}

    void send(const QByteArray &bytes) override
    {
        check();
        m_inner->send(bytes);
    }
    std::optional<QByteArray> receive(double timeoutSeconds) override
    {
        double left = timeoutSeconds;
        for (;;) {
            check();
            const double slice = std::min(left, 0.1);
            std::optional<QByteArray> bytes = m_inner->receive(slice);
            left -= slice;
            if (bytes || left <= 0)
                return bytes;
        }
    }
    void startTLS() override
    {
        check();
        m_inner->startTLS();
    }
    void close() noexcept override { m_inner->close(); }

private:
    void check()
    {
        if (!m_stop.stop_requested())
            return;
        m_inner->close();
        throw MailCancelled();
    }

    std::unique_ptr<MailConnection> m_inner;
    std::stop_token m_stop;
};

template<typename Work, typename Done>
void MailModel::storeJob(const QString &label, qint64 number, Work work, Done done)
{
    MailStore *store = m_store.get();
    if (!store)
        return;
    using Result = std::invoke_result_t<Work, MailStore &>;
    auto *watcher = new QFutureWatcher<Result>(this);
    QObject::connect(watcher, &QFutureWatcherBase::finished, this, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        done(watcher->result());
    });
    const auto gate = storeGate;
    watcher->setFuture(QtConcurrent::run(m_storePool, [store, gate, label, number, work = std::move(work)]() mutable {
        if (gate)
            gate(label, number);
        return work(*store);
    }));
}

template<typename Work, typename Done>
void MailModel::networkJob(Work work, Done done)
{
    using Result = std::invoke_result_t<Work>;
    auto *watcher = new QFutureWatcher<Result>(this);
    QObject::connect(watcher, &QFutureWatcherBase::finished, this, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(m_networkPool, std::move(work)));
}

} // namespace zelk
