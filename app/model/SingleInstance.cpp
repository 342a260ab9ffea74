#include "model/SingleInstance.h"

#include "support/Json.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QThread>
#include <unistd.h>

namespace zelk {

namespace {

using namespace std::chrono_literals;

// A request is one line: {"folder":"..."}. Anything longer than this is no request of ours.
constexpr qint64 requestLimit = 64 * 1024;
const QByteArray answer = QByteArrayLiteral("raised\n");

} // namespace

QString SingleInstance::defaultName()
{
    const QString settings = QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).fileName();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(settings.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("zelk-") + key + QStringLiteral(".socket"));
    return QStringLiteral("zelk-%1-%2").arg(::getuid()).arg(key);
}

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
    // Quitting stops answering before the last windows and models are torn down; the lock
    // stays with the process.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SingleInstance::release);
}

SingleInstance::~SingleInstance()
{
    release();
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::handOver(const QString &name, const QString &folder, std::chrono::milliseconds wait)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(wait.count())))
        return false;
    QJsonObject request{{QStringLiteral("folder"), folder}};
    socket.write(Json::write(request, Json::compact) + '\n');
    if (!socket.waitForBytesWritten(int(wait.count())))
        return false;
    QByteArray reply;
    QElapsedTimer timer;
    timer.start();
    while (!reply.endsWith('\n') && timer.elapsed() < wait.count()) {
        if (!socket.waitForReadyRead(int(std::max<qint64>(1, wait.count() - timer.elapsed()))))
            break;
        reply += socket.readAll();
    }
    return reply == answer;
}

QString SingleInstance::lockPath(const QString &name)
{
    const QString file = name + QStringLiteral(".lock");
    return name.contains(QLatin1Char('/')) ? file : QDir::temp().filePath(file);
}

bool SingleInstance::lock()
{
    if (m_lock)
        return true;
    try {
        m_lock = FileSystem::LockedFile::tryLock(lockPath(m_name));
    } catch (const std::exception &) {
        // No lock can be had here at all: the socket alone decides, as it always did.
        return true;
    }
    return m_lock.has_value();
}

SingleInstance::Claim SingleInstance::claim(const QString &folder, std::chrono::milliseconds bound)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        if (handOver(m_name, folder, 1000ms))
            return Claim::handedOver;
        // A living instance holds the lock: it is starting or quitting, and it is waited for.
        const bool free = lock();
        if (free && listen())
            return Claim::first;
        if (timer.elapsed() >= bound.count()) {
            if (!free)
                return Claim::busy;
            break;
        }
        QThread::msleep(100);
    }
    // The name is held by something that never answers and no instance lives: it is taken
    // over, so this start still opens a window.
    QLocalServer::removeServer(m_name);
    listen();
    return Claim::first;
}

bool SingleInstance::listen()
{
    release();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (m_server->listen(m_name))
        return true;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // A socket file that nobody answers on, left by an instance that ended abruptly.
        QLocalSocket probe;
        probe.connectToServer(m_name);
        if (!probe.waitForConnected(200)) {
            QLocalServer::removeServer(m_name);
            if (m_server->listen(m_name))
                return true;
        }
    }
    delete m_server;
    m_server = nullptr;
    return false;
}

void SingleInstance::release()
{
    if (!m_server)
        return;
    m_server->close();
    m_server->deleteLater();
    m_server = nullptr;
}

void SingleInstance::accept()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > requestLimit && !socket->canReadLine()) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine(requestLimit).trimmed();
            const auto request = Json::parseObject(line);
            const auto folder = request ? Json::as<QString>(request->value(QStringLiteral("folder"))) : std::nullopt;
            if (!folder) {
                socket->abort();
                return;
            }
            socket->write(answer);
            socket->flush();
            socket->disconnectFromServer();
            Q_EMIT requested(*folder);
        });
    }
}

} // namespace zelk
