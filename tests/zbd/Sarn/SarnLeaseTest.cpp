/*
 * Feeds a lease hand-made event times and checks when a renewal falls due, with the sign-in placed
 * so that the 32-bit millisecond clock wraps within the first half lease.
 */
#include "zbd/Sarn/server/SarnLease.h"

#include "zbd/Sarn/server/SarnServer.h"

#include <gtest/gtest.h>

namespace {

// Time events carry the millisecond clock cut to 32 bits.
uint32_t eventTime(double ms)
{
   // The double goes through 64 bits first, because converting one of 4294967296 or more straight
   // to uint32_t is undefined; the second cast then wraps, so 4294967296 gives 0.
   return uint32_t(uint64_t(ms));
}

TEST(SarnLease, FallsDueEveryHalfLeaseAlsoWhereTheEventClockWraps)
{
   ZbSarn::Server server;
   ZbSarn::Lease lease(server);
   const double half = ZbSarn::Lease::getLeaseTimeSecs() * 500.0;
   const double start = 4294967296.0 - 1000; // the events' clock wraps a second after the sign-in
   lease.start(start);

   EXPECT_FALSE(lease.isDue(eventTime(start + 500))) << "an event before the wrap is early";
   EXPECT_FALSE(lease.isDue(eventTime(start + half - 1))) << "an event after the wrap, still early";
   EXPECT_TRUE(lease.isDue(eventTime(start + half + 100)));
   EXPECT_FALSE(lease.isDue(eventTime(start + half + 100))) << "one renewal per event time";
   EXPECT_FALSE(lease.isDue(eventTime(start + 2 * half + 99))) << "the next falls half a lease after the event";
   EXPECT_TRUE(lease.isDue(eventTime(start + 2 * half + 100)));
}

} // namespace
