// A running zelk-mcp driven one request at a time through its standard input, for tests that
// change files between the calls of one server.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <optional>
#include <utility>

namespace zelk::test {

class ProgramSession
{
public:
    struct Options
    {
        // The program runs without root's power to read past file permissions.
        bool obeyPermissions = false;
        // Variables set in the program's environment besides ZELK_SUPPORT_DIR ("LANG", ...).
        QList<std::pair<QString, QString>> environment;
    };

    explicit ProgramSession(const QString &support) : ProgramSession(support, Options()) {}
    ProgramSession(const QString &support, Options options);
    // Ends the input and checks that the program ends by itself with nothing on standard error.
    ~ProgramSession();

    // Writes the line (a line feed is added) and returns the reply line without its line feed;
    // empty when none came within the time-out.
    QByteArray exchange(const QByteArray &line, int timeoutMs = 60000);
    QJsonObject request(const QByteArray &line);
    // tools/call: the text of the reply's first content item, and whether it is an error.
    QString call(const QString &name, const QJsonObject &arguments = {}, bool *isError = nullptr);
    // The "instructions" of initialize.
    QString instructions();
    // The program's resident memory, in kB.
    qint64 residentKilobytes() const;

    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_buffer;
    int m_next = 1;
};

} // namespace zelk::test
