/*
 * Stores, reads and deletes one secret per account through QtKeychain jobs, in a waiting form and
 * a callback form. The waiting calls put a job on the stack and give it to runToEnd, which spins a
 * local event loop until the job has finished; the callback ones allocate a job that frees itself
 * and answers through its finished signal. Both saves delete the old item before writing, and both
 * lookups turn the finished job into text with textOf. Error codes come out of the saves only.
 */
#include "mailstore/MailKeychain.h"

#include "mail/MailError.h"

#include <QEventLoop>
#include <QStringDecoder>
#include <qt6keychain/keychain.h>

namespace zelk::MailKeychain {

namespace {

// QtKeychain's jobs answer through the event loop of the thread that starts them; the callers
// (the sync engine's thread, the server's request thread) wait for the answer.
void runToEnd(QKeychain::Job &job, const QString &accountID)
{
    // The job lives on the caller's stack, so it must not delete itself after finishing.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(accountID);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    // If the job finished inside start(), quit() has already been called on a loop that was not
    // running and had no effect; exec() would then wait for good.
    if (!finished)
        loop.exec();
}

} // namespace

void save(const QString &password, const QString &accountID)
{
    remove(accountID);
    QKeychain::WritePasswordJob job(QString::fromUtf16(service));
    job.setTextData(password);
    runToEnd(job, accountID);
    if (job.error() != QKeychain::NoError)
        throw MailError::refused(QStringLiteral("Keychain ") + QString::number(int(job.error())));
}

static std::optional<QString> textOf(const QKeychain::ReadPasswordJob &job)
{
    if (job.error() != QKeychain::NoError)
        return std::nullopt;
    // Decoded here so that hasError can tell malformed UTF-8, which gives nothing instead of a
    // password with replacement characters in it.
    const QByteArray bytes = job.binaryData();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> password(const QString &accountID)
{
    QKeychain::ReadPasswordJob job(QString::fromUtf16(service));
    runToEnd(job, accountID);
    return textOf(job);
}

void remove(const QString &accountID)
{
    QKeychain::DeletePasswordJob job(QString::fromUtf16(service));
    // The job's error is not looked at: a missing item and a refusing store look the same to the
    // caller.
    runToEnd(job, accountID);
}

void startRemove(const QString &accountID, QObject *context, std::function<void()> done)
{
    auto *job = new QKeychain::DeletePasswordJob(QString::fromUtf16(service));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(accountID);
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done)] {
        if (done)
            done();
    });
    job->start();
}

void startSave(const QString &password, const QString &accountID, QObject *context,
          std::function<void(const std::optional<MailError> &)> done)
{
    // As the blocking save: the old item goes first. The next job starts from the event loop,
    // not inside the first one's signal, which QtKeychain's queue is still handling.
    startRemove(accountID, context, [password, accountID, context, done = std::move(done)]() mutable {
        QMetaObject::invokeMethod(context, [password, accountID, context, done = std::move(done)]() mutable {
        auto *job = new QKeychain::WritePasswordJob(QString::fromUtf16(service));
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(accountID);
        job->setTextData(password);
        // The captured pointer is still valid in this slot: QtKeychain deletes a finished job only
        // after the signal has been delivered.
        QObject::connect(job, &QKeychain::Job::finished, context, [job, done = std::move(done)] {
            std::optional<MailError> refused;
            if (job->error() != QKeychain::NoError)
                refused = MailError::refused(QStringLiteral("Keychain ") + QString::number(int(job->error())));
            if (done)
                done(refused);
        });
        job->start();
        }, Qt::QueuedConnection);
    });
}

void startLookup(const QString &accountID, QObject *context, std::function<void(const std::optional<QString> &)> done)
{
    auto *job = new QKeychain::ReadPasswordJob(QString::fromUtf16(service));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(accountID);
    QObject::connect(job, &QKeychain::Job::finished, context, [job, done = std::move(done)] {
        if (done)
            done(textOf(*job));
    });
    job->start();
}

} // namespace zelk::MailKeychain
