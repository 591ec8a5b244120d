/*
 * Tests which lobby names are accepted, what blocks deleting a lobby, and that creating one stays
 * inside the network root. The name test needs no fixture; the other two build real folders under
 * space_, which is named after the running test.
 */
#include "project/lobby/LobbyChecks.h"

#include "LobbyFixture.h"
#include "outside/editing/ProjectSpacesManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ZbTest::wide;

class LobbyChecksTest : public ZbTest::LobbyFixture
{};

TEST(LobbyChecks, ALobbyNameIsOneFolderName)
{
   for (const wchar_t* good : {L"Studio", L"a.b", L"..x"})
      EXPECT_TRUE(LobbyChecks::isValidLobbyName(good)) << ZbTest::narrow(good);
   for (const wchar_t* bad : {L"", L".", L"..", L"a/b", L"..\\up", L"/abs"})
      EXPECT_FALSE(LobbyChecks::isValidLobbyName(bad)) << ZbTest::narrow(bad);
}

TEST_F(LobbyChecksTest, DeletionTable)
{
   // Every row is checked for user ann. Her own file gives 0 in either case, while bob.cli gives
   // 11971; with U2 beside bob.CLI the result is 11972, so the project entry takes precedence.
   struct Case
   {
      std::vector<std::string> entries;
      ResId expected;
   } cases[] = {
      {{}, 0},
      {{"ann.CLI"}, 0},
      {{"ANN.cli", ".login.lock"}, 0},
      {{"P1000"}, 0}, // the lobby project itself
      {{"u1a2b"}, 11972},
      {{"P00042/"}, 11972},
      {{"U1.txt"}, 11972},
      {{"bob.cli"}, 11971},
      {{"ann.CLI", "bob.CLI"}, 11971},
      {{"U2", "bob.CLI"}, 11972},
      {{"notes.txt", "Ux"}, 0},
   };
   int n = 0;
   for (const Case& c : cases) {
      // A new number per row keeps one row's entries from affecting the next result.
      const std::string folder = space_ + "lobby" + std::to_string(n++) + "/";
      std::filesystem::create_directories(folder);
      ZbTest::makeEntries(folder, c.entries);
      EXPECT_EQ(LobbyChecks::checkLobbyDeletion(wide(folder), wide("ann")), c.expected) << folder;
   }
}

TEST_F(LobbyChecksTest, CreateNewLobbyRefusesNamesThatLeaveTheRoot)
{
   const std::string root = space_ + "network/";
   std::filesystem::create_directories(root);
   ProjectSpacesManager::setNetworkProjectsRoot(wide(root));
   EXPECT_FALSE(ProjectSpacesManager::createNewLobby(wide("../escape")));
   EXPECT_FALSE(ProjectSpacesManager::createNewLobby(wide("..")));
   // From network/, the name ../escape would resolve to this sibling folder, so the refusal must
   // also leave nothing on disk.
   EXPECT_FALSE(std::filesystem::exists(space_ + "escape"));
   EXPECT_TRUE(ProjectSpacesManager::createNewLobby(wide("Studio")));
   EXPECT_TRUE(std::filesystem::is_directory(root + "Studio"));
}

} // namespace
