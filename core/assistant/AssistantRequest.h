// Which command-line assistants exist and how one run of them is described: the argument
// vector of each tool, its inline server configuration, the tool allow and deny lists per mode,
// the system prompts and the text written on the tool's standard input.
// Plain values only: nothing here starts a process (AssistantRunner does) or checks a path.
#pragma once

#include "support/RawValue.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace zelk {

struct AssistantProvider : RawValueEnum<AssistantProvider>
{
    enum Value : quint8 { claude, codex };
    // Also the id, the command run and the logo's image name; read back exactly.
    static constexpr std::array<QStringView, 2> rawValues{u"claude", u"codex"};

    constexpr AssistantProvider(Value v = claude) : value(v) {}
    constexpr operator Value() const { return value; }

    QString id() const { return rawValue(); }
    QString command() const { return rawValue(); }
    QString logo() const { return rawValue(); }
    // "Claude" or "Codex".
    QString name() const;
    // What the user runs in a terminal to sign in: "claude auth login", "codex login".
    QString loginCommand() const;

    Value value;
};

inline size_t qHash(AssistantProvider provider, size_t seed = 0) { return ::qHash(int(provider.value), seed); }

enum class AssistantMode {
    chat,                  // answer from the vault, every server tool
    meeting,               // private meeting assistant: read-only tools and server, may only propose
    approvedMeetingAction, // carry out a meeting action the user approved
    mail,                  // next steps and replies from other people's mail: read-only tools and server
};

inline size_t qHash(AssistantMode mode, size_t seed = 0) { return ::qHash(int(mode), seed); }

struct AssistantRequest
{
    AssistantProvider provider;
    QString prompt;
    std::optional<QString> sessionID;
    // The zelk-mcp program the tool starts as its MCP server.
    QString serverPath;
    // The run's working folder (the runner creates it when missing).
    QString workspace;
    // Handed to the server as ZELK_SUPPORT_DIR; nothing = the server's default.
    std::optional<QString> serverSupportDirectory;
    AssistantMode mode = AssistantMode::chat;
    // Empty = the tool's own default.
    QString model;

    AssistantRequest() = default;
    // Stores everything as given except `model`, which is trimmed of white space and line breaks.
    AssistantRequest(AssistantProvider provider, QString prompt, std::optional<QString> sessionID,
                     QString serverPath, QString workspace, std::optional<QString> serverSupportDirectory,
                     AssistantMode mode, const QString &model);

    // The names of all server tools, in catalogue order.
    static const QStringList &zelkTools();

    // The text written on the tool's standard input.
    QString input() const;
    // The arguments after the command name `claude`, and after `codex`.
    QStringList claudeArguments() const;
    QStringList codexArguments() const;
    // The arguments for this request's provider.
    QStringList arguments() const;

    // The JSON string literal of `value` (quotes included, "/" and non-ASCII as they are), as
    // Codex's configuration overrides take it.
    static QString quoted(const QString &value);

    // The inline server configuration given to Claude after "--mcp-config".
    QString claudeServerConfiguration() const;
    // Meeting and mail runs read what other people said or wrote: their server is started
    // read-only (MCPServer::readOnlyVariable in its environment), whichever tool runs.
    bool serverReadsOnly() const;

    static const QString &chatPrompt();
    static const QString &meetingPrompt();
};

} // namespace zelk
