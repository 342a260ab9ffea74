// The scripted claude and codex of the chat's tests (model/data/chat-tool.sh, installed under
// both names where the login shell looks first) and the stream lines they replay.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace zelk::test {

inline QString chatToolScript()
{
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("model/data/chat-tool.sh"));
}

// Installs the script as `name` (or links `target` there instead); false when that failed.
inline bool installChatTool(const QString &name, const QString &target = chatToolScript(), bool link = false)
{
    const QString bin = QDir::homePath() + QStringLiteral("/.local/bin");
    QDir().mkpath(bin);
    const QString path = bin + QLatin1Char('/') + name;
    QFile::remove(path);
    if (link)
        return QFile::link(target, path);
    return QFile::copy(target, path)
           && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

inline QByteArray claudeSession(const char *id)
{
    return QByteArray(R"({"type":"system","subtype":"init","session_id":")") + id + "\"}\n";
}

inline QByteArray claudeText(const QByteArray &text)
{
    return QByteArray(R"({"type":"stream_event","event":{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":")")
           + text + "\"}}}\n";
}

inline QByteArray claudeTool(const char *name, const char *input)
{
    return QByteArray(R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"mcp__zelk__)") + name
           + R"(","input":)" + input + "}]}}\n";
}

inline QByteArray claudeFailure(const char *text)
{
    return QByteArray(R"({"type":"result","subtype":"error","is_error":true,"result":")") + text + "\"}\n";
}

} // namespace zelk::test
