/*
 * Checks the two-way table between local cookies and the ids that outside providers give them, for
 * the project folder that is current. The first test walks one table through adding, replacing,
 * moving and removing an id, so each step depends on the state the one before it left. The second
 * switches folders to show that ids belong to a project and are found again on return.
 */
#include "outside/editing/ExtIDMgr.h"

#include "outside/editing/CurrentProject.h"
#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

LightweightString<wchar_t> projectFolder(const char* name)
{
   return ZbTest::wide(ZbTest::homeFile(name));
}

} // namespace

TEST(ExtIDMgr, AssociatesEachLocalItemWithOneIdPerProvider)
{
   const ZbTest::CurrentProjectGuard project;
   ASSERT_TRUE(Zb::CurrentProject::setFolder(projectFolder("ids")));
   const Cookie clip('E', 1);
   EXPECT_TRUE(ExtIDMgr::getAssociatedID(clip, L"MDT").empty());

   ASSERT_TRUE(ExtIDMgr::associate(clip, L"MDT", L"cue-17"));
   ASSERT_TRUE(ExtIDMgr::associate(clip, L"Sarn", L"id=4"));
   EXPECT_EQ(ExtIDMgr::getAssociatedID(clip, L"MDT"), L"cue-17");
   EXPECT_EQ(ExtIDMgr::getAssociatedID(clip, L"Sarn"), L"id=4") << "providers keep their own ids";
   EXPECT_EQ(ExtIDMgr::getAssociatedCookie(L"MDT", L"cue-17"), clip);
   // The reverse lookup needs provider and id to match: cue-17 is known, but to MDT and not to
   // Sarn, so the result is the null cookie.
   EXPECT_TRUE(ExtIDMgr::getAssociatedCookie(L"Sarn", L"cue-17").isNull());

   ASSERT_TRUE(ExtIDMgr::associate(clip, L"MDT", L"cue-18"));
   EXPECT_EQ(ExtIDMgr::getAssociatedID(clip, L"MDT"), L"cue-18") << "a new id replaces the old";
   EXPECT_TRUE(ExtIDMgr::getAssociatedCookie(L"MDT", L"cue-17").isNull());

   const Cookie other('E', 2);
   // Taking over cue-18 must also drop it from clip; otherwise clip would still map to an id that
   // leads back to other.
   ASSERT_TRUE(ExtIDMgr::associate(other, L"MDT", L"cue-18"));
   EXPECT_EQ(ExtIDMgr::getAssociatedCookie(L"MDT", L"cue-18"), other) << "one local item per provider id";
   EXPECT_TRUE(ExtIDMgr::getAssociatedID(clip, L"MDT").empty());

   ASSERT_TRUE(ExtIDMgr::associate(other, L"MDT", L""));
   EXPECT_TRUE(ExtIDMgr::getAssociatedCookie(L"MDT", L"cue-18").isNull()) << "an empty id removes it";
   EXPECT_FALSE(ExtIDMgr::associate(Cookie(), L"MDT", L"cue-1")) << "the null cookie is no item";
}

TEST(ExtIDMgr, EachProjectKeepsItsIdsInItsFolder)
{
   const ZbTest::CurrentProjectGuard project;
   ASSERT_TRUE(Zb::CurrentProject::setFolder(projectFolder("first")));
   ASSERT_TRUE(ExtIDMgr::associate(Cookie('E', 9), L"MDT", L"cue-9"));

   ASSERT_TRUE(Zb::CurrentProject::setFolder(projectFolder("second")));
   EXPECT_TRUE(ExtIDMgr::getAssociatedID(Cookie('E', 9), L"MDT").empty()) << "another project, other ids";

   ASSERT_TRUE(Zb::CurrentProject::setFolder(projectFolder("first")));
   EXPECT_EQ(ExtIDMgr::getAssociatedID(Cookie('E', 9), L"MDT"), L"cue-9") << "read back from the file";
}
