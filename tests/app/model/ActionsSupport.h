// A model over a real temporary vault, and waiting for what its actions do off the main thread.
#pragma once

#include "TestSupport.h"
#include "model/AppModel.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace zelk::test {

// Opens `folder` in the model and applies its first scan.
inline void openVault(AppModel &model, const QString &folder)
{
    const Vault vault(folder);
    model.setVault(vault);
    model.setSnapshot(vault.scan());
}

// Runs the event loop until `done` holds (at most a minute, then the test fails).
template<typename Condition>
bool waitFor(Condition done)
{
    return QTest::qWaitFor(done, 60000);
}

// Runs the event loop until the model has applied a new snapshot.
inline bool waitForRescan(AppModel &model, QSignalSpy &snapshots, qsizetype before)
{
    return waitFor([&] { return snapshots.size() > before; });
}

} // namespace zelk::test
