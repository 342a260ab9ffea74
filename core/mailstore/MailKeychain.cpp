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

std::optional<QString> password(const QString &accountID)
{
    QKeychain::ReadPasswordJob job(QString::fromUtf16(service));
    runToEnd(job, accountID);
    if (job.error() != QKeychain::NoError)
        return std::nullopt;
    const QByteArray bytes = job.binaryData();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

void remove(const QString &accountID)
{
    QKeychain::DeletePasswordJob job(QString::fromUtf16(service));
    runToEnd(job, accountID);
}

} // namespace zelk::MailKeychain
