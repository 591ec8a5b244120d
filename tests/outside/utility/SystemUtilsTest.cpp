/*
 * Checks byte-size formatting, product names in resource texts, the journalled floating-point
 * check and the millisecond clock. The tests are independent, though two of them touch shared
 * state: the resource table and the journal.
 */
#include "outside/utility/SystemUtils.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>

using ZbTest::narrow;

TEST(SystemUtils, BytesAsStringPicksTheLargestFittingUnit)
{
   // The flag only adds the terabyte step: TB prints as 1024.0 GB without it and 1.0 TB with it.
   // MB - 1 is 1023.999 KB, which one decimal would show as 1024.0, so it moves up a unit.
   constexpr uint64_t KB = 1024, MB = KB * 1024, GB = MB * 1024, TB = GB * 1024;
   const struct
   {
      uint64_t bytes;
      bool largeSizes;
      const char* expected;
   } cases[] = {
      {0, false, "0 bytes"},
      {1023, false, "1023 bytes"},
      {1024, false, "1.0 KB"},
      {1536, false, "1.5 KB"},
      {MB - 1, false, "1.0 MB"}, // rounds up to the next unit rather than "1024.0 KB"
      {8 * GB + GB / 2, true, "8.5 GB"},
      {TB, false, "1024.0 GB"},
      {TB, true, "1.0 TB"},
      {3 * TB, true, "3.0 TB"},
      {2048 * TB, true, "2048.0 TB"}, // no unit beyond terabytes
   };
   for (const auto& c : cases)
      EXPECT_EQ(narrow(bytesAsString(c.bytes, c.largeSizes)), c.expected) << c.bytes << " bytes, large " << c.largeSizes;
}

TEST(SystemUtils, MakeProductSpecificPutsInTheApplicationDescription)
{
   addResourceString(990001, L"$PRODUCT$ cannot write to $FOLDER$ ($PRODUCT$)");
   const std::string app = narrow(OS()->fileMgr()->getAppDescription());
   // Both product marks are replaced, while $FOLDER$ stays for the caller to fill in.
   EXPECT_EQ(narrow(makeProductSpecific(990001)), app + " cannot write to $FOLDER$ (" + app + ")");
   EXPECT_EQ(narrow(makeProductSpecific(990002)), "<res 990002>") << "a missing text stays visible";
}

TEST(SystemUtils, FloatPrecisionCheckIsJournalled)
{
   // Emptied first so that the count below covers just this call.
   Journal::clear();
   EXPECT_FALSE(checkAndFixFloatPrecision()) << "nothing to fix on this platform";
   EXPECT_EQ(Journal::count("checkAndFixFloatPrecision"), 1u);
}

TEST(SystemUtils, MsecsNowIsTheMonotonicMillisecondClock)
{
   const double first = msecsNow();
   // Two reads can give the same value, so this waits for a change in either direction; the check
   // after it shows the change was forward.
   double second = first;
   while (second == first)
      second = msecsNow();
   EXPECT_GT(second, first);
   EXPECT_LT(second - first, 2000.0) << "milliseconds, not finer units";
}
