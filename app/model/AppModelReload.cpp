// Reloads: the open vault scanned on a pool thread, the newest scan's result applied while the
// same vault is still open.
#include "model/AppModel.h"
#include "model/Background.h"

namespace zelk {

void AppModel::reload(bool reportingErrors)
{
    if (!m_vault)
        return;
    const int scan = ++latestScan;
    struct Outcome
    {
        std::optional<VaultSnapshot> snapshot;
        std::optional<QString> failure;
    };
    Background::run(this, nullptr,
        [vault = *m_vault] {
            Outcome outcome;
            outcome.failure = Background::failureOf([&] { outcome.snapshot = vault.scan(); });
            return outcome;
        },
        [this, scan, root = m_vault->root(), reportingErrors](const Outcome &outcome) {
            if (scan != latestScan || !m_vault || m_vault->root() != root)
                return;
            if (outcome.snapshot)
                setSnapshot(*outcome.snapshot);
            else if (reportingErrors)
                setErrorMessage(outcome.failure);
        });
}

} // namespace zelk
