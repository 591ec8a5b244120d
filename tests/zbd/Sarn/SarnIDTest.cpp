/*
 * Checks how ids are read, printed, ordered and joined into text such as id=12|asset=40, and how
 * that text is searched. The last of these matters most, since a cookie's Sarn id is found by
 * looking up its external id and reading one component of it as a number. Folder paths are checked
 * at the end.
 */
#include "zbd/Sarn/server/SarnID.h"

#include "outside/editing/CurrentProject.h"
#include "outside/editing/ExtIDMgr.h"
#include "zbd/Sarn/assets/SarnFolder.h"

#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <set>

using namespace ZbSarn;

namespace {

// Keeps the pairs in the order written, which the tests need because generate is expected to keep
// it too.
LightweightVector<Zb::AttribValuePair> pairsOf(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> pairs)
{
   LightweightVector<Zb::AttribValuePair> result;
   for (const auto& [key, value] : pairs)
      result.push_back(Zb::AttribValuePair(LightweightString<wchar_t>(key), LightweightString<wchar_t>(value), '='));
   return result;
}

} // namespace

// The value -1 stands both for a stored -1 and for text that cannot be read. 4294967295 is past
// the 32-bit signed range and becomes -1, while 2147483647, the largest that fits, is kept.
TEST(SarnID, DatabaseIdsReadDecimalTextAndRefuseEverythingElse)
{
   const struct
   {
      const wchar_t* text;
      int32_t id;
      const wchar_t* printed;
   } cases[] = {
      {L"12", 12, L"12"},
      {L"-1", -1, L"-1"},
      {L"abc", -1, L"-1"},
      {L"", -1, L"-1"},
      {L"4294967295", -1, L"-1"}, // an unsigned -1 of a persistable id reads back as -1
      {L"2147483647", 2147483647, L"2147483647"},
   };
   for (const auto& c : cases) {
      const DatabaseID id{LightweightString<wchar_t>(c.text)};
      EXPECT_EQ(id.id_, c.id) << ZbTest::narrow(c.text);
      EXPECT_EQ(id.asWString(), c.printed);
      EXPECT_EQ(id.asString(), ZbTest::narrow(c.printed).c_str());
   }
}

// A std::set shows the order: the four entries come out as (1, 3), (1, 5) and (2, 1), the repeated
// (1, 5) having been dropped.
TEST(SarnID, TypedIdsOrderByTypeThenIdIgnoringTheirStamps)
{
   std::set<TypedAssetID> ids{{2, 1}, {1, 5}, {1, 3}, {1, 5}};
   ASSERT_EQ(ids.size(), 3u) << "equal type and id are one key";
   auto it = ids.begin();
   EXPECT_EQ(it->type(), 1);
   EXPECT_EQ(it->dbID().id_, 3);
   EXPECT_EQ((++it)->dbID().id_, 5);
   EXPECT_EQ((++it)->type(), 2);
   const TypedAssetID unset;
   EXPECT_EQ(unset.type(), 0);
   EXPECT_EQ(unset.dbID().id_, -1);
}

// A value holding | or = makes generate return an empty id. Otherwise 1|asset=2 given as one value
// would read back as two components.
TEST(SarnID, CompoundIdsKeepTheOrderGivenAndRefuseDelimitersInComponents)
{
   EXPECT_EQ(CompoundID::generate(pairsOf({{L"id", L"12"}, {L"capture", L"-1"}, {L"asset", L"40"}, {L"md", L"3"}})),
             L"id=12|capture=-1|asset=40|md=3");
   EXPECT_EQ(CompoundID::generate(L"fid", L"7"), L"fid=7");
   EXPECT_EQ(CompoundID::generate(pairsOf({{L"id", L"0c6f1d2e-5b1a-4c39-9d0e-2b5f4d3c2a10"}})),
             L"id=0c6f1d2e-5b1a-4c39-9d0e-2b5f4d3c2a10");
   for (const wchar_t* value : {L"1|asset=2", L"a=b", L"|"})
      EXPECT_TRUE(CompoundID::generate(pairsOf({{L"id", L"1"}, {L"asset", value}})).empty()) << ZbTest::narrow(value);
   EXPECT_TRUE(CompoundID::generate(L"a|b", L"1").empty()) << "keys are confined too";

   const LightweightVector<Zb::AttribValuePair> parts = CompoundID::getComponents(L"id=12|asset=40");
   ASSERT_EQ(parts.size(), 2u);
   EXPECT_EQ(parts[1].getName(), "asset");
   EXPECT_EQ(parts[1].getValue(), "40");
}

// The two lookups treat a match inside a longer key differently. getComponent accepts it, so id
// finds 7 in fid=7.
TEST(SarnID, ComponentLookupsFollowTheFirstPlainTextMatch)
{
   const struct
   {
      const wchar_t* id;
      const wchar_t* key;
      const wchar_t* value;
   } components[] = {
      {L"id=12|asset=40", L"asset", L"40"},
      {L"id=12|asset=40", L"md", L""},
      {L"fid=7", L"id", L"7"}, // not anchored at a component's start
      {L"id=12|asset=40", L"id", L"12"},
      {L"id=|asset=40", L"id", L""},
   };
   for (const auto& c : components)
      EXPECT_EQ(CompoundID::getComponent(c.id, c.key), c.value) << ZbTest::narrow(c.id) << " " << ZbTest::narrow(c.key);

   // A match must be a whole component: asset=4 is not found in asset=40. In xid=1|id=1 the first
   // id=1 lies inside xid=1, and the search does not go on to the real one.
   const struct
   {
      const wchar_t* id;
      const wchar_t* component;
      bool contained;
   } contains[] = {
      {L"id=12|asset=4", L"asset=4", true},
      {L"id=12|asset=40", L"asset=4", false},
      {L"xid=1|id=1", L"id=1", false}, // only the first occurrence counts
      {L"id=1", L"id=1", true},
      {L"id=1", L"", false},
   };
   for (const auto& c : contains)
      EXPECT_EQ(CompoundID::contains(c.id, c.component), c.contained)
         << ZbTest::narrow(c.id) << " " << ZbTest::narrow(c.component);
   EXPECT_TRUE(CompoundID::contains(L"id=12|asset=40", L"asset", DatabaseID(40)));
   EXPECT_FALSE(CompoundID::contains(L"id=12|asset=40", L"asset", DatabaseID(4)));
}

// Absent ids, text that is not a number and a stored -1 all give -1, so a caller cannot tell them
// apart. The 'I' cookie is given an id on purpose, to show that the lookup itself refuses it.
TEST(SarnID, SarnIdsComeFromTheCookiesExternalId)
{
   const ZbTest::CurrentProjectGuard project;
   ASSERT_TRUE(Zb::CurrentProject::setFolder(ZbTest::wide(ZbTest::homeFile("ids"))));
   const Cookie clip('E', 1);
   ASSERT_TRUE(ExtIDMgr::associate(clip, L"Sarn", L"id=12|capture=-1|asset=40|md=x"));
   ASSERT_TRUE(ExtIDMgr::associate(Cookie('I', 1), L"Sarn", L"id=5"));

   EXPECT_EQ(CompoundID::getSarnID(clip, L"asset"), 40);
   EXPECT_EQ(CompoundID::getSarnID(clip, L"capture"), -1);
   EXPECT_EQ(CompoundID::getSarnID(clip, L"md"), -1) << "not a number";
   EXPECT_EQ(CompoundID::getSarnID(clip, L"fid"), -1) << "absent";
   EXPECT_EQ(CompoundID::getSarnID(Cookie('E', 2), L"id"), -1) << "no external id";
   EXPECT_EQ(CompoundID::getSarnID(Cookie('I', 1), L"id"), -1) << "an invalid cookie is never looked up";
}

// Backslashes in the parent become slashes, a missing leading slash is added, and an empty parent
// or a lone slash gives one slash, not two: both /C and /D.
TEST(SarnFolder, PathsUseForwardSlashesFromTheSpaceRoot)
{
   const MountPointInfo space;
   const struct
   {
      const wchar_t* parent;
      const wchar_t* name;
      const wchar_t* path;
   } cases[] = {
      {L"Media\\Day1", L"A", L"/Media/Day1/A"},
      {L"/Media", L"B", L"/Media/B"},
      {L"", L"C", L"/C"},
      {L"/", L"D", L"/D"},
   };
   for (const auto& c : cases) {
      const Folder folder(space, c.parent, c.name);
      EXPECT_EQ(folder.path, c.path) << ZbTest::narrow(c.parent);
      EXPECT_EQ(folder.name, c.name);
   }
}
