// zelk-mcp: the MCP server program. Chooses the support directory, then moves JSON-RPC lines
// between standard input, the server object and standard output until the input ends.
// It reads no arguments and never writes to standard error.
#include "ai/AIAccess.h"
#include "mcp/MCPServer.h"
#include "support/FileSystem.h"

#include <QDir>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

QString supportDirectory()
{
    // Presence decides, even with an empty value.
    if (qEnvironmentVariableIsSet("ZELK_SUPPORT_DIR"))
        return QDir::current().absoluteFilePath(qEnvironmentVariable("ZELK_SUPPORT_DIR"));
    return zelk::AIAccess::defaultDirectory();
}

bool writeAll(const QByteArray &bytes)
{
    return zelk::FileSystem::tryWriteAll(STDOUT_FILENO, bytes.constData(), bytes.size());
}

// Hands one line (its LF or CR LF already cut) to the server; false when the client is gone.
bool answer(const zelk::MCPServer &server, QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    // Bytes that are not UTF-8 become U+FFFD here.
    const std::optional<QByteArray> reply = server.handle(QString::fromUtf8(line));
    if (!reply)
        return true;
    return writeAll(*reply + '\n');
}

} // namespace

int main()
{
    // The protocol owns standard output and standard error stays silent: Qt's own warnings go nowhere.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    std::signal(SIGPIPE, SIG_IGN);

    const zelk::MCPServer server(supportDirectory());

    QByteArray pending;
    // How much of `pending` is known to hold no LF, so a long line is not searched again per read.
    qsizetype searched = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (count == 0)
            break;
        pending.append(buffer, count);
        qsizetype start = 0;
        for (qsizetype end = pending.indexOf('\n', searched); end >= 0; end = pending.indexOf('\n', start)) {
            if (!answer(server, pending.mid(start, end - start)))
                return 0;
            start = end + 1;
        }
        pending.remove(0, start);
        searched = pending.size();
    }
    // A last line without a line end is answered as well.
    if (!pending.isEmpty())
        answer(server, pending);
    return 0;
}
