// A note of a given size for the editor benchmarks: the styling fixture note (tables, callouts,
// tasks, links and tags) repeated and cut to the size; and the setting they all run in.
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QString>

namespace zelk::bench {

inline QString styledNote(qsizetype size)
{
    QFile file(QStringLiteral(ZELK_SOURCE_DIR "/tests/app/views/editor/data/vault/Notes/Styled note.md"));
    file.open(QIODevice::ReadOnly);
    const QString one = QString::fromUtf8(file.readAll());
    QString text;
    while (text.size() < size)
        text += one + u'\n';
    return text.left(size);
}

// Before the application object: the offscreen platform unless one is named, HOME and the
// settings in `home`.
inline void useOwnHome(const QTemporaryDir &home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")).toUtf8());
}

} // namespace zelk::bench
