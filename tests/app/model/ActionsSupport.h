// The model's actions over a real temporary vault; waiting as the other model tests do.
#pragma once

#include "ModelFixture.h"
#include "model/AppModel.h"

#include <QSignalSpy>

namespace zelk::test {

// Opens `folder` in the model and applies its first scan.
inline void openVault(AppModel &model, const QString &folder)
{
    const Vault vault(folder);
    model.setVault(vault);
    model.setSnapshot(vault.scan());
}

} // namespace zelk::test
