// Whole-file reading and writing. Reads are strict UTF-8 (a file in another encoding is a
// failure, never silently repaired, so a later save cannot corrupt it); writes replace the
// target atomically through a temporary file.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

namespace zelk::TextFile {

// The text of valid UTF-8 bytes; nothing otherwise. A leading BOM is dropped, as from a file's
// text, unless `keepInitialBom` (file names, where U+FEFF is part of the name).
std::optional<QString> decode(const QByteArray &bytes, bool keepInitialBom = false);
// The same (a leading BOM dropped) into `text`, whose storage is reused where it is large enough
// and not shared: a reader of many files keeps one. False, with `text` emptied, for bytes that
// are not UTF-8.
bool decodeInto(const QByteArray &bytes, QString &text);

// Regular files only, opened without blocking, at most FileSystem::noteLimit bytes (files inside
// the vault are read through FileSystem::Tree instead).
// Throws FileError when the file cannot be read or is not valid UTF-8.
QString read(const QString &path);
// Nothing when the file is missing, unreadable or not UTF-8.
std::optional<QString> tryRead(const QString &path);
QByteArray readBytes(const QString &path);

// Which file a write's mode is for.
enum class ModeFor { newFile, anyFile };

// Atomic replace. A new file gets `mode` when given (e.g. 0600 for secrets) before it becomes
// visible; an existing file keeps its mode unless the mode is `ModeFor::anyFile`, and then gets
// it before it replaces the old one. Throws FileError.
void write(const QString &path, const QString &text,
           std::optional<QFileDevice::Permissions> mode = std::nullopt, ModeFor modeFor = ModeFor::newFile);
void writeBytes(const QString &path, const QByteArray &bytes,
                std::optional<QFileDevice::Permissions> mode = std::nullopt, ModeFor modeFor = ModeFor::newFile);

// The permission bits of the file (owner, group, others; symbolic links followed). Unlike
// QFileInfo's, they never stand for what the calling user may do. Throws FileError.
QFileDevice::Permissions modeOf(const QString &path);

// Owner-only permissions (0600), for files that hold private text.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace zelk::TextFile
