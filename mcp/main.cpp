// zelk-mcp: the MCP server program. Chooses the support directory and whether it only reads
// (ZELK_MCP_READ_ONLY present), then moves JSON-RPC lines between standard input, the server
// object and standard output until the input ends.
// It reads no arguments and never writes to standard error.
#include "ai/AIAccess.h"
#include "mcp/MCPServer.h"
#include "support/FileSystem.h"
#include "support/Memory.h"

#include <QDir>
#include <QtGlobal>

#include <csignal>
#include <cstring>
#include <new>
#include <utility>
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
    std::optional<QByteArray> reply;
    try {
        if (line.endsWith('\r'))
            line.chop(1);
        // Bytes that are not UTF-8 become U+FFFD here; valid lines go on as they are, uncopied.
        reply = QByteArrayView(line).isValidUtf8() ? server.handle(line) : server.handle(QString::fromUtf8(line));
    } catch (const std::bad_alloc &) {
        line = QByteArray();
        reply = zelk::MCPServer::outOfMemoryReply();
    }
    if (!reply)
        return true;
    reply->append('\n');
    return writeAll(*reply);
}

} // namespace

int main()
{
    // The protocol owns standard output and standard error stays silent: Qt's own warnings go nowhere.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    std::signal(SIGPIPE, SIG_IGN);
    zelk::Memory::settleForLongRun();
    // Memory freed by a call's scan goes back once its answer is written, not before.
    zelk::Memory::deferReturns();

    // A process that lives for a whole session: it keeps a watch on the vault.
    // Presence decides, as for the support directory: a run fed other people's text sets it.
    const auto mode = qEnvironmentVariableIsSet(zelk::MCPServer::readOnlyVariable) ? zelk::MCPServer::Mode::readOnly
                                                                                   : zelk::MCPServer::Mode::full;
    const zelk::MCPServer server(supportDirectory(), zelk::ToolRegistry::builtIn(), zelk::MCPServer::Scans::watched, mode);

    // The line read so far; each byte read is searched for a line end once.
    QByteArray pending;
    // Past the limit (or past the memory left) a line is read on to its end and refused.
    std::optional<QByteArray> refusal;
    char buffer[65536];
    for (;;) {
        const ssize_t count = zelk::FileSystem::readSome(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0)
            break;
        for (qsizetype from = 0; from < count;) {
            const char *end = static_cast<const char *>(std::memchr(buffer + from, '\n', size_t(count - from)));
            const qsizetype piece = end ? end - (buffer + from) : count - from;
            if (!refusal) {
                if (pending.size() + piece > zelk::MCPServer::lineLimit) {
                    pending = QByteArray();
                    refusal = zelk::MCPServer::lineTooLongReply();
                } else {
                    try {
                        pending.append(buffer + from, piece);
                    } catch (const std::bad_alloc &) {
                        pending = QByteArray();
                        refusal = zelk::MCPServer::outOfMemoryReply();
                    }
                }
            }
            from += piece;
            if (!end)
                break;
            ++from;
            const bool open = refusal ? writeAll(*std::exchange(refusal, std::nullopt) + '\n')
                                      : answer(server, std::exchange(pending, QByteArray()));
            if (!open)
                ::_exit(0);
            // Before the next line is read, so that its answer comes after it.
            zelk::Memory::returnOwed();
        }
    }
    // A last line without a line end is answered as well.
    if (refusal)
        writeAll(*refusal + '\n');
    else if (!pending.isEmpty())
        answer(server, std::move(pending));
    // Every reply is written (straight to the descriptor) and nothing is buffered: the kernel
    // takes back the parse cache and the snapshot at once, rather than piece by piece.
    ::_exit(0);
}
