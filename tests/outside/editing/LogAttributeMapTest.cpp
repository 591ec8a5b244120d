#include "outside/editing/LogAttributeMap.h"

#include <gtest/gtest.h>

TEST(LogAttributeMap, AttributesAreKnownByTheirTypeAlone)
{
   LogAttributeMap map;
   map.add(LogAttribute(LogAttribute::eType(7), UIString(L"Comment"), "comment"), "first");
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

   map.add(other);

   EXPECT_EQ(map.size(), 3u);
   EXPECT_STREQ(map.find(LogAttribute(LogAttribute::eType(1))).c_str(), "name");
   EXPECT_STREQ(map.find(LogAttribute(LogAttribute::eType(4))).c_str(), "scene 2");
   EXPECT_STREQ(map.find(LogAttribute(LogAttribute::eType(51))).c_str(), "take 3");
}
