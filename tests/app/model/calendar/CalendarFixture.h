// What the calendar tests share: the other calendar program (peer.py) over the same calendar
// service, calendar texts, the fixed moment the tests live at, and a bus of their own without
// any calendar service.
#pragma once

#include "ModelFixture.h"
#include "support/Clock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

namespace zelk::test {

// Monday 11 January 2027, 09:00 in Berlin (the tests run under TZ=Europe/Berlin).
inline QDateTime testNow() { return QDateTime(QDate(2027, 1, 11), QTime(9, 0), QTimeZone("Europe/Berlin")); }
inline QDateTime berlin(const QDate &day, int hour, int minute)
{
    return QDateTime(day, QTime(hour, minute), QTimeZone("Europe/Berlin"));
}

// One command of the other calendar program; its JSON answer.
inline QJsonValue peer(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(ZELK_CALENDAR_PEER)} + arguments);
    EXPECT_TRUE(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QJsonDocument::fromJson("[" + process.readAllStandardOutput() + "]").array().at(0);
}

inline QJsonArray peerEvents(const QString &calendar = QStringLiteral("system-calendar"))
{
    return peer({QStringLiteral("events"), calendar}).toArray();
}

// Adds the events (and time zones) of a calendar text to a calendar; their UIDs.
inline QStringList peerAdd(const QString &components, const QString &calendar = QStringLiteral("system-calendar"))
{
    const QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\n") + components
                         + QStringLiteral("END:VCALENDAR\r\n");
    QStringList uids;
    for (const QJsonValue &uid : peer({QStringLiteral("add"), calendar}, text.toUtf8()).toArray())
        uids << uid.toString();
    return uids;
}

// A timed event in UTC.
inline QString vevent(const QString &uid, const QString &summary, const QDateTime &start, const QDateTime &end,
                      const QString &extra = {})
{
    const auto stamp = [](const QDateTime &time) { return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); };
    return QStringLiteral("BEGIN:VEVENT\r\nUID:%1\r\nSUMMARY:%2\r\nDTSTART:%3\r\nDTEND:%4\r\n%5END:VEVENT\r\n")
        .arg(uid, summary, stamp(start), stamp(end), extra);
}

inline bool calendarServiceRuns()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.gnome.evolution.dataserver.Calendar8"));
}

// A session bus of its own that offers no service at all.
class EmptyBus
{
public:
    EmptyBus()
    {
        m_config = m_folder.writeText(QStringLiteral("bus.conf"), QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
            "<allow own=\"*\"/></policy></busconfig>\n").arg(m_folder.path()));
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + m_config, QStringLiteral("--print-address"),
                                                      QStringLiteral("--nofork")});
        m_daemon.waitForStarted();
        while (m_address.isEmpty() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~EmptyBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
    QString address() const { return m_address; }

private:
    TempFolder m_folder;
    QString m_config;
    QProcess m_daemon;
    QString m_address;
};

} // namespace zelk::test
