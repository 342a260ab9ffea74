// New identifiers for new things: a diagram's node, connection or drawing, a task's calendar
// block. Each is cut from a random UUID, except inside a Seeded scope, where the UUIDs follow
// from the seed and their count, so work done twice under one seed makes the same ids: a
// change shown to the user before it is carried out writes the ids it showed.
#pragma once

#include <QUuid>

namespace zelk::FreshID {

// A random UUID, or within a Seeded scope on this thread the next one of its seed.
QUuid uuid();

// One scope at a time on a thread.
class Seeded
{
public:
    explicit Seeded(const QUuid &seed);
    ~Seeded();
    Seeded(const Seeded &) = delete;
    Seeded &operator=(const Seeded &) = delete;
};

} // namespace zelk::FreshID
