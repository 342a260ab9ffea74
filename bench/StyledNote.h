// A note of a given size for the editor benchmarks: the styling fixture note (tables, callouts,
// tasks, links and tags) repeated and cut to the size.
#pragma once

#include <QFile>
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

} // namespace zelk::bench
