/*
 * Exercises a map from log attributes to text values in which an attribute's type number alone is
 * its key. The tests cover lookup, replacement, merging of two maps, removal and iteration, which
 * runs in rising type order. Replacing a value, singly or by merging, leaves the attribute record
 * that was stored first, with its names, in place.
 */
#include "outside/editing/LogAttributeMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(LogAttributeMap, AttributesAreKnownByTheirTypeAlone)
{
   LogAttributeMap map;
   map.add(LogAttribute(LogAttribute::eType(7), UIString(L"Comment"), "comment"), "first");
   // This key has no names, yet it meets the entry added above, since both are of type 7; the size
   // stays 1.
   map.add(LogAttribute(LogAttribute::eType(7)), "second");

   EXPECT_EQ(map.size(), 1u);
   EXPECT_STREQ(map.find(LogAttribute(LogAttribute::eType(7))).c_str(), "second") << "a later value replaces";
   EXPECT_TRUE(map.find(LogAttribute(LogAttribute::eType(1))).empty());
   EXPECT_FALSE(map.contains(LogAttribute(LogAttribute::eType(1))));
}

TEST(LogAttributeMap, AddingAMapReplacesSharedAttributesAndKeepsTheRest)
{
   LogAttributeMap map;
   map.add(LogAttribute(LogAttribute::eType(1)), "name");
   map.add(LogAttribute(LogAttribute::eType(4)), "scene 1");
   LogAttributeMap other;
   other.add(LogAttribute(LogAttribute::eType(4)), "scene 2");
   other.add(LogAttribute(LogAttribute::eType(51)), "take 3");

   // Type 1 is in map alone, 4 in both and 51 in other alone, so the merge gives three entries and
   // 4 takes other's value.
   map.add(other);

   EXPECT_EQ(map.size(), 3u);
   EXPECT_STREQ(map.find(LogAttribute(LogAttribute::eType(1))).c_str(), "name");
   EXPECT_STREQ(map.find(LogAttribute(LogAttribute::eType(4))).c_str(), "scene 2");
   EXPECT_STREQ(map.find(LogAttribute(LogAttribute::eType(51))).c_str(), "take 3");
}

TEST(LogAttributeMap, EntriesFollowTheirTypesWhateverTheOrderOfAdding)
{
   const LogAttribute comment(LogAttribute::eType(7), UIString(L"Comment"), "comment");
   LogAttributeMap map;
   map.reserve(2);
   // The types are given out of order, and there are five of them against the two reserved, so
   // reserve sets no upper limit.
   for (int32_t type : {59, 1, 1003, 7, 23})
      map.add(type == 7 ? comment : LogAttribute(LogAttribute::eType(type)), std::to_string(type).c_str());
   map.add(LogAttribute(LogAttribute::eType(7)), "again");

   std::vector<int32_t> types;
   for (const auto& [attribute, value] : map)
      types.push_back(attribute.getType());
   EXPECT_EQ(types, (std::vector<int32_t>{1, 7, 23, 59, 1003}));
   EXPECT_STREQ(map.find(comment).c_str(), "again");
   // begin() + 1 is type 7, since only type 1 sorts before it.
   EXPECT_STREQ((map.begin() + 1)->first.getInternalName().c_str(), "comment") << "a replaced value keeps its record";

   EXPECT_TRUE(map.remove(LogAttribute(LogAttribute::eType(23))));
   EXPECT_FALSE(map.remove(LogAttribute(LogAttribute::eType(23))));
   EXPECT_FALSE(map.contains(LogAttribute(LogAttribute::eType(23))));
   EXPECT_EQ(map.size(), 4u);

   LogAttributeMap other;
   other.add(LogAttribute(LogAttribute::eType(7), UIString(L"Note"), "note"), "merged");
   other.add(LogAttribute(LogAttribute::eType(2000)), "last");
   map.add(other);
   types.clear();
   for (const auto& [attribute, value] : map)
      types.push_back(attribute.getType());
   EXPECT_EQ(types, (std::vector<int32_t>{1, 7, 59, 1003, 2000}));
   EXPECT_STREQ(map.find(comment).c_str(), "merged");
   EXPECT_STREQ((map.begin() + 1)->first.getInternalName().c_str(), "comment") << "merging keeps this map's record";
}
