/*
 * Checks that a gremoteStationRef moves its one use between stations as it is assigned, copied and
 * destroyed, and that it keeps the generations it saw until refresh is called.
 */
#include <gtest/gtest.h>

#include <thread>

#include "network/gremoteStation.h"
#include "network/gremoteStationRef.h"

namespace {
int32_t uses(gremoteStation& s) { return s.useCount(); }
}

TEST(gremoteStationRef, HoldsOneUseOfARemoteStationWhileItRefersToIt)
{
    gremoteStation a, b;
    {
        gremoteStationRef ref(&a);
        EXPECT_EQ(1, uses(a));
        ref = &a; // the same station: no change
        EXPECT_EQ(1, uses(a));
        gremoteStationRef copy(ref);
        EXPECT_EQ(2, uses(a));
        // ref gives up its use of a, but copy still holds one until the block ends, so a goes from
        // 2 to 1.
        ref = &b;
        EXPECT_EQ(1, uses(a));
        EXPECT_EQ(1, uses(b));
        ref = localStation;
        EXPECT_EQ(0, uses(b));
        EXPECT_EQ(0, uses(*localStation)) << "this computer's station is never counted";
        ref = &b; // from this computer: only the new station counts
        EXPECT_EQ(1, uses(a));
        EXPECT_EQ(1, uses(b));
        ref = nullptr;
        EXPECT_EQ(0, uses(b));
    }
    EXPECT_EQ(0, uses(a));
    EXPECT_TRUE(a.waitUntilUnused(gtimeout(0)));
}

TEST(gremoteStationRef, GenerationsTellThatTheStationChanged)
{
    gremoteStation remote;
    remote.noteLinkEstablished();
    gremoteStationRef ref(&remote);
    EXPECT_EQ(1, ref.linkGeneration);
    EXPECT_EQ(1, ref.modelGeneration);
    remote.noteLinkEstablished();
    EXPECT_EQ(1, ref.modelGeneration);
    // Only refresh takes over the new generations, 1 to 2 here, and it adds no second use.
    ref.refresh();
    EXPECT_EQ(2, ref.linkGeneration);
    EXPECT_EQ(2, ref.modelGeneration);
    EXPECT_EQ(1, uses(remote));

    gremoteStationRef local(localStation);
    // The local generation belongs to the whole process, so the test compares with the value seen,
    // not a fixed number.
    int32_t seen = local.modelGeneration;
    EXPECT_EQ(getLocalStationGeneration(), seen);
    advanceLocalStationGeneration();
    local.refresh();
    EXPECT_EQ(seen + 1, local.modelGeneration);
}
