// Claude Desktop's settings file: registering zelk-mcp under "mcpServers" → "zelk", reading the
// registered command back, removing the entry. Every other key of the file stays as it was, and
// the user's file is copied once, before the first change, to "<file>.zelk-backup".
#pragma once

#include "support/Errors.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace zelk {

class ClaudeConfigError : public Error
{
public:
    enum class Kind { unreadable };

    explicit ClaudeConfigError(Kind kind) : Error(message(kind)), m_kind(kind) {}
    Kind kind() const { return m_kind; }
    static QString message(Kind kind);

private:
    Kind m_kind;
};

struct ClaudeDesktopConfig
{
    QString url;

    explicit ClaudeDesktopConfig(QString url) : url(std::move(url)) {}

    // Claude/claude_desktop_config.json in the user's configuration folder ($XDG_CONFIG_HOME,
    // else ~/.config, as the desktop application finds it), found once per process.
    static const ClaudeDesktopConfig &standard();
    // The same place as the environment names it now.
    static ClaudeDesktopConfig located();
    static constexpr QStringView serverName = u"zelk";
    static constexpr QStringView backupExtension = u"zelk-backup";

    // {"mcpServers": {"zelk": {"args": [], "command": command}}}, pretty, slashes unescaped.
    static QString snippet(const QString &command);

    QString backupUrl() const;
    // True when the folder that holds the settings file exists.
    bool isClientInstalled() const;
    // The registered command; nothing when anything on the way is missing or of another kind.
    std::optional<QString> installedCommand() const;

    // The whole settings object; empty when the file is missing or empty. Throws
    // ClaudeConfigError when the file is no JSON object, FileError when it cannot be read.
    QJsonObject read() const;
    // Sets the "zelk" entry, replacing an earlier one whole.
    void install(const QString &command) const;
    // Deletes the "zelk" entry; writes nothing when there is none.
    void remove() const;
    // Writes the settings whole and atomically, after making the backup if there is none yet.
    // The file and the backup have the old file's mode before they appear.
    void write(const QJsonObject &settings) const;
};

} // namespace zelk
