/*
 * Registers a command in Claude Desktop's settings file, reads it back and removes it. Both
 * changes follow one path: read() loads the whole object, one entry under "mcpServers" is altered
 * in memory, and write() stores everything again. read() throws on content it can't parse, and
 * this happens before any writing, so such a file is never replaced. Nothing is locked between
 * reading and writing, so a change made by another program in that moment is lost.
 */
#include "ai/ClaudeDesktopConfig.h"

#include "support/Catalog.h"
#include "support/FileMove.h"
#include "support/Json.h"
#include "support/TextFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>

namespace zelk {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QLatin1StringView serversKey("mcpServers");

QJsonObject entry(const QString &command)
{
    return QJsonObject{{u"command"_s, command}, {u"args"_s, QJsonArray()}};
}

} // namespace

QString ClaudeConfigError::message(Kind kind)
{
    switch (kind) {
    case Kind::unreadable:
        return Catalog::tr("Claude's settings file couldn't be read, so Zelk left it alone.");
    }
    return QString();
}

const ClaudeDesktopConfig &ClaudeDesktopConfig::standard()
{
    static const ClaudeDesktopConfig config = located();
    return config;
}

ClaudeDesktopConfig ClaudeDesktopConfig::located()
{
    return ClaudeDesktopConfig(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                               + u"/Claude/claude_desktop_config.json"_s);
}

QString ClaudeDesktopConfig::snippet(const QString &command)
{
    const QJsonObject servers{{serverName.toString(), entry(command)}};
    return QString::fromUtf8(Json::write(QJsonObject{{serversKey, servers}}, Json::pretty));
}

QString ClaudeDesktopConfig::backupUrl() const
{
    return url + u'.' + backupExtension.toString();
}

bool ClaudeDesktopConfig::isClientInstalled() const
{
    return QFileInfo(QFileInfo(url).absolutePath()).isDir();
}

std::optional<QString> ClaudeDesktopConfig::installedCommand() const
{
    try {
        const QJsonObject servers = Json::member<QJsonObject>(read(), serversKey).value_or(QJsonObject());
        const auto zelk = Json::member<QJsonObject>(servers, serverName.toString());
        if (!zelk)
            return std::nullopt;
        return Json::member<QString>(*zelk, u"command"_s);
    } catch (const Error &) {
        // Content that makes read() throw counts as "not registered" here, while install() and
        // remove() pass the exception on to their caller.
        return std::nullopt;
    }
}

QJsonObject ClaudeDesktopConfig::read() const
{
    // A missing file reads as empty settings, which lets install() create the first one.
    if (!FileMove::exists(url))
        return {};
    const QByteArray bytes = TextFile::readBytes(url);
    // Zero bytes are no valid JSON; without this test an empty file would be refused as
    // unreadable.
    if (bytes.isEmpty())
        return {};
    // Strict: text Qt's lenient reader would take differently from Claude is left alone.
    const auto settings = Json::parseObject(bytes);
    if (!settings)
        throw ClaudeConfigError(ClaudeConfigError::Kind::unreadable);
    return *settings;
}

void ClaudeDesktopConfig::install(const QString &command) const
{
    QJsonObject settings = read();
    QJsonObject servers = Json::member<QJsonObject>(settings, serversKey).value_or(QJsonObject());
    servers.insert(serverName.toString(), entry(command));
    // servers is a copy, so the change reaches the settings only when it is put back.
    settings.insert(serversKey, servers);
    write(settings);
}

void ClaudeDesktopConfig::remove() const
{
    QJsonObject settings = read();
    auto servers = Json::member<QJsonObject>(settings, serversKey);
    // Leaving before write() means that no backup is made and the file isn't reformatted when
    // there is nothing to remove.
    if (!servers || !servers->contains(serverName.toString()))
        return;
    servers->remove(serverName.toString());
    // The "mcpServers" key stays even when its last entry is gone, then as an empty object.
    settings.insert(serversKey, *servers);
    write(settings);
}

void ClaudeDesktopConfig::write(const QJsonObject &settings) const
{
    FileMove::makeFolders(QFileInfo(url).absolutePath());
    // The file may hold other servers' tokens: the backup and the new file have the old file's
    // mode before they appear.
    std::optional<QFileDevice::Permissions> mode;
    if (FileMove::exists(url)) {
        mode = TextFile::modeOf(url);
        // Only the first write makes the backup. A later one would replace the user's own file
        // with a copy that already holds our entry. It comes before the settings are written, so
        // if it throws, they are still untouched.
        if (!FileMove::exists(backupUrl()))
            TextFile::writeBytes(backupUrl(), TextFile::readBytes(url), mode);
    }
    TextFile::writeBytes(url, Json::write(settings, Json::pretty), mode, TextFile::ModeFor::anyFile);
}

} // namespace zelk
