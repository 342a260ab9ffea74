// The diagram editor tests' fixture: a .canvas file as another tool writes it, with a group and
// a file node, an elbow connection, drawings (one point of three numbers) and keys of its own.
#pragma once

#include "diagram/CanvasFormat.h"

#include <QFile>
#include <gtest/gtest.h>

namespace zelk::test {

inline Diagram diagramFixture()
{
    QFile file(QStringLiteral(ZELK_TEST_DATA "/diagram/editor.canvas"));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "the fixture can't be read";
    return CanvasFormat::parse(QString::fromUtf8(file.readAll()));
}

} // namespace zelk::test
