#include "model/AppModel.h"

#include "design/DisplayText.h"

namespace zelk {

namespace {

// Days of tasks and events a pass covers: today and the next 89.
constexpr int blockDays = 90;

} // namespace

void AppModel::syncBlocks()
{
    if (!m_vault || m_agenda->status() != CalendarAgenda::Status::fullAccess)
        return;
    // One pass at a time: an unfinished write must never read as a change in the calendar.
    if (m_blockPass.running) {
        m_blockPass.due = true;
        return;
    }
    const QString root = m_vault->root();
    if (blocksVault != root) {
        blocksVault = root;
        knownBlocks.clear();
        m_blockErrors.clear();
    }
    const QDate today = m_agenda->today();
    const QDateTime from = today.startOfDay();
    const QDateTime to = today.addDays(blockDays).startOfDay();
    const QList<TaskBlock> wanted = Planner::blocks(m_tasks, TaskDay::string(from), TaskDay::string(today.addDays(blockDays - 1).startOfDay()));
    m_blockPass = {true, false, 0, -1};
    m_agenda->blocks(from, to, {}, [this, root, wanted, from, to](const QList<TaskBlock> &read, const CalendarAgenda::Failure &failure) {
        if (failure) {
            endBlockPass();
            return;
        }
        QList<TaskBlock> existing;
        QSet<QString> found;
        for (const TaskBlock &block : read) {
            if (block.start >= from && block.start < to) {
                existing << block;
                found.insert(block.id);
            }
        }
        // A block whose event was moved out of the window is still that event while it keeps
        // the marker: looked up by its last event id instead of read as deleted.
        QStringList away;
        for (const TaskBlock &block : wanted) {
            const auto known = knownBlocks.constFind(block.id);
            if (!found.contains(block.id) && known != knownBlocks.cend() && known->eventID && !away.contains(*known->eventID))
                away << *known->eventID;
        }
        if (away.isEmpty()) {
            reconcileBlocks(root, wanted, existing);
            return;
        }
        m_agenda->blocks({}, {}, away, [this, root, wanted, existing](const QList<TaskBlock> &moved, const CalendarAgenda::Failure &failure) {
            if (failure) {
                endBlockPass();
                return;
            }
            QList<TaskBlock> all = existing;
            for (const TaskBlock &block : moved) {
                const auto known = knownBlocks.constFind(block.id);
                if (known != knownBlocks.cend() && known->eventID == block.eventID)
                    all << block;
            }
            reconcileBlocks(root, wanted, all);
        });
    });
}

void AppModel::reconcileBlocks(const QString &root, const QList<TaskBlock> &wanted, const QList<TaskBlock> &existing)
{
    if (!m_vault || m_vault->root() != root || blocksVault != root) {
        endBlockPass();
        return;
    }
    const QList<BlockChange> changes = Planner::reconcile(wanted, existing, knownBlocks);
    const QHash<QString, TaskBlock> before = knownBlocks;
    QHash<QString, QString> eventOfBlock;
    QHash<QString, QString> blockOfEvent;
    for (const TaskBlock &block : existing) {
        if (block.eventID) {
            blockOfEvent.insert(*block.eventID, block.id);
            if (!eventOfBlock.contains(block.id))
                eventOfBlock.insert(block.id, *block.eventID);
        }
    }
    // What the tasks want now, the first block of an id winning, each with its event.
    knownBlocks.clear();
    QSet<QString> wantedIDs;
    for (const TaskBlock &block : wanted) {
        if (wantedIDs.contains(block.id))
            continue;
        wantedIDs.insert(block.id);
        TaskBlock known = block;
        if (const auto event = eventOfBlock.constFind(block.id); event != eventOfBlock.cend())
            known.eventID = *event;
        knownBlocks.insert(block.id, known);
    }
    m_blockPass.changes = int(changes.size());
    for (const BlockChange &change : changes)
        apply(change, before, blockOfEvent, wantedIDs);
    if (m_blockPass.writes == 0)
        endBlockPass();
}

void AppModel::apply(const BlockChange &change, const QHash<QString, TaskBlock> &before,
                     const QHash<QString, QString> &blockOfEvent, const QSet<QString> &wantedIDs)
{
    const auto firstTask = [this](const QString &id) -> std::optional<TaskItem> {
        for (const TaskItem &task : m_tasks)
            if (task.block == id)
                return task;
        return std::nullopt;
    };
    // A write that fails leaves the id as it was before the pass, so the next pass neither
    // releases the task's time, nor adopts the old time over an edit, nor orphans the event.
    const auto restore = [this, before](const QString &id) {
        if (const auto previous = before.constFind(id); previous != before.cend())
            knownBlocks.insert(id, *previous);
        else
            knownBlocks.remove(id);
    };
    std::visit(
        [&](const auto &step) {
            using Step = std::decay_t<decltype(step)>;
            if constexpr (std::is_same_v<Step, BlockChange::Create>) {
                ++m_blockPass.writes;
                const QString id = step.block.id;
                m_agenda->create(step.block, [this, id, restore](const std::optional<QString> &eventID, const CalendarAgenda::Failure &failure) {
                    if (failure)
                        knownBlocks.remove(id);
                    else if (auto known = knownBlocks.find(id); known != knownBlocks.end())
                        known->eventID = eventID;
                    blockWriteAnswered(id, failure);
                });
            } else if constexpr (std::is_same_v<Step, BlockChange::Update>) {
                ++m_blockPass.writes;
                const QString id = step.block.id;
                m_agenda->update(step.eventID, step.block, [this, id, restore](const CalendarAgenda::Failure &failure) {
                    if (failure)
                        restore(id);
                    blockWriteAnswered(id, failure);
                });
            } else if constexpr (std::is_same_v<Step, BlockChange::Remove>) {
                ++m_blockPass.writes;
                const QString id = blockOfEvent.value(step.eventID);
                const bool stillWanted = wantedIDs.contains(id);
                m_agenda->remove(step.eventID, [this, id, stillWanted, restore](const CalendarAgenda::Failure &failure) {
                    // A duplicate's id is still wanted: its entry is this pass's.
                    if (failure && !stillWanted)
                        restore(id);
                    blockWriteAnswered(id, failure);
                });
            } else if constexpr (std::is_same_v<Step, BlockChange::Adopt>) {
                knownBlocks.insert(step.block.id, step.block);
                if (const auto task = firstTask(step.block.id)) {
                    const QString day = TaskDay::string(step.block.start);
                    const QString clock = DisplayText::clock(step.block.start);
                    const qint64 minutes = step.block.minutes;
                    ++m_blockPass.writes;
                    update(
                        *task,
                        [day, clock, minutes](TaskEdit &edit) {
                            edit.due = day;
                            edit.start = clock;
                            edit.duration = minutes;
                        },
                        [this] { taskWriteEnded(); });
                }
            } else if constexpr (std::is_same_v<Step, BlockChange::Release>) {
                knownBlocks.remove(step.id);
                if (const auto task = firstTask(step.id)) {
                    ++m_blockPass.writes;
                    update(*task, [](TaskEdit &edit) { edit.start = std::nullopt; }, [this] { taskWriteEnded(); });
                }
            }
        },
        change.change);
}

void AppModel::blockWriteAnswered(const QString &id, const std::optional<QString> &failure)
{
    if (failure) {
        if (!m_blockErrors.contains(id)) {
            m_blockErrors.insert(id);
            setErrorMessage(*failure);
        }
    } else {
        m_blockErrors.remove(id);
        m_blockPass.wroteCalendar = true;
    }
    if (--m_blockPass.writes == 0)
        endBlockPass();
}

// A task line the pass rewrote is in the snapshot (or failed): until then a pass would still
// see the old time and move the event back.
void AppModel::taskWriteEnded()
{
    if (--m_blockPass.writes == 0)
        endBlockPass();
}

void AppModel::endBlockPass()
{
    const bool due = m_blockPass.due;
    const int changes = m_blockPass.changes;
    const bool wrote = m_blockPass.wroteCalendar;
    m_blockPass = {};
    Q_EMIT blocksSynced(changes);
    // The screens see the calendar's new state now, not only once its change notification
    // comes (a modification can take a third of a second to be announced).
    if (wrote)
        m_agenda->refresh();
    if (due)
        QMetaObject::invokeMethod(this, &AppModel::syncBlocks, Qt::QueuedConnection);
}

} // namespace zelk
