/*
 * Hands out UUIDs from a per-thread optional sequence: while empty they are random, while set each
 * is a version 5 hash of seed and running count.
 */
#include "support/FreshID.h"

#include <QByteArray>
#include <optional>

namespace zelk::FreshID {

namespace {

struct Sequence
{
    QUuid seed;
    quint64 count = 0;
};

thread_local std::optional<Sequence> sequence;

} // namespace

QUuid uuid()
{
    if (!sequence)
        return QUuid::createUuid();
    return QUuid::createUuidV5(sequence->seed, QByteArray::number(sequence->count++));
}

Seeded::Seeded(const QUuid &seed)
{
    sequence = Sequence{seed, 0};
}

Seeded::~Seeded()
{
    sequence.reset();
}

} // namespace zelk::FreshID
