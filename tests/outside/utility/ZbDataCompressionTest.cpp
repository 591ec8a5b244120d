/*
 * Packs byte strings with zlib and checks that they come back unchanged, and that damaged, foreign
 * or oversized input gives a null block.
 */
#include "outside/utility/ZbDataCompression.h"

#include "OS/LightweightString.h"
#include "OS/Ptr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A null block becomes "<null>", so a failed call shows as a readable mismatch.
std::string text(const Zb::Ptr<iMemHolder>& block)
{
   return block ? std::string(static_cast<const char*>(block->getBuffer()), block->getUsed()) : std::string("<null>");
}

Zb::Ptr<iMemHolder> pack(const std::string& bytes, int level = 5)
{
   return ZbDataCompression::zlibCompress(bytes.data(), unsigned(bytes.size()), level);
}

} // namespace

TEST(ZbDataCompression, ABlockComesBackAsItWasAtEveryLevel)
{
   // The trailing zero bytes are data: text() copies by length, so a result cut at the first zero
   // fails.
   const std::string data = std::string(10000, 'a') + "{\"id\":\"s1\"}" + std::string(3, '\0');
   // 42 lies outside zlib's levels, yet must still give a block that unpacks.
   for (int level : {0, 1, 5, 9, -1, 42}) {
      const Zb::Ptr<iMemHolder> packed = pack(data, level);
      ASSERT_TRUE(packed) << level;
      EXPECT_EQ(text(ZbDataCompression::zlibUncompress(packed)), data) << level;
   }
   EXPECT_FALSE(pack("")) << "nothing to compress";
}

TEST(ZbDataCompression, OnlyOneWholeStreamWithinTheLimitIsRestored)
{
   const Zb::Ptr<iMemHolder> packed = pack(std::string(100000, 'x'));
   const std::string whole = text(packed);
   // A zlib stream ends in a four-byte checksum, so cutting three bytes spoils only that, and the
   // block is still refused.
   struct Case
   {
      const char* name;
      std::string bytes;
      unsigned limit;
      bool restored;
   } const cases[] = {
      {"whole", whole, 100000, true},
      {"over the limit", whole, 99999, false},
      {"cut short", whole.substr(0, whole.size() - 3), 100000, false},
      {"trailing bytes", whole + "junk", 100000, false},
      {"not zlib", "plain text", 100000, false},
      {"empty", "", 100000, false},
   };
   for (const Case& c : cases)
      EXPECT_EQ(bool(ZbDataCompression::zlibUncompress(c.bytes.data(), unsigned(c.bytes.size()), c.limit)), c.restored) << c.name;
}
