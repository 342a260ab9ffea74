/*
 * Checks that ids drawn while a seeded scope lives repeat for the same seed, differ for another,
 * and are random again afterwards. The helper is passed no seed, so the braces around each scope
 * object decide what it draws.
 */
#include "support/FreshID.h"

#include <QList>
#include <QSet>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

// A braced list is evaluated left to right, so positions match the order drawn.
QList<QUuid> three()
{
    return {FreshID::uuid(), FreshID::uuid(), FreshID::uuid()};
}

} // namespace

TEST(FreshID, OneSeedMakesTheSameIdsEachTimeAndOthersDiffer)
{
    const QUuid seed = QUuid::createUuid();
    QList<QUuid> first;
    QList<QUuid> again;
    QList<QUuid> other;
    {
        const FreshID::Seeded seeded(seed);
        first = three();
    }
    {
        const FreshID::Seeded seeded(seed);
        again = three();
    }
    {
        const FreshID::Seeded seeded(QUuid::createUuid());
        other = three();
    }
    EXPECT_EQ(first, again);
    const QSet<QUuid> distinct(first.begin(), first.end());
    EXPECT_EQ(distinct.size(), 3);
    for (const QUuid &id : other)
        EXPECT_FALSE(first.contains(id));

    // Outside a scope they are random again.
    const QList<QUuid> random = three();
    for (const QUuid &id : random) {
        EXPECT_FALSE(first.contains(id));
        EXPECT_EQ(id.version(), QUuid::Random);
    }
}
