/*
 * Exercises the static state of ProjectSpacesManager: the current space with its kind, the network
 * mode and the lobby name. Both tests clear the journal, make their calls and then compare its
 * lines exactly, so the journal shows which calls are recorded and in what order.
 */
#include "outside/editing/ProjectSpacesManager.h"

#include "outside/utility/Journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Spaces = ProjectSpacesManager;

TEST(ProjectSpacesManager, TheCurrentSpaceIsTheLastFolderSetWithItsKind)
{
   Journal::clear();
   EXPECT_TRUE(Spaces::setCurrentProjectSpace(L"/srv/sarn/", Spaces::eRemote));
   EXPECT_EQ(Spaces::getCurrentProjectSpaceType(), Spaces::eRemote);
   EXPECT_EQ(Spaces::getCurrentProjectSpace(), LightweightString<wchar_t>(L"/srv/sarn/"));

   EXPECT_TRUE(Spaces::setCurrentProjectSpace(L"/home/u/Projects/"));
   EXPECT_EQ(Spaces::getCurrentProjectSpaceType(), Spaces::eLocal) << "a folder without a kind is local";

   // The refused call is journalled all the same: the third line below has an empty folder and
   // kind 1, although folder and kind stay as they were.
   EXPECT_FALSE(Spaces::setCurrentProjectSpace(L"", Spaces::eShared));
   EXPECT_EQ(Spaces::getCurrentProjectSpace(), LightweightString<wchar_t>(L"/home/u/Projects/")) << "unchanged";
   EXPECT_EQ(Spaces::getCurrentProjectSpaceType(), Spaces::eLocal);

   EXPECT_EQ(Journal::lines(), (std::vector<std::string>{
                                  "ProjectSpacesManager::setCurrentProjectSpace(/srv/sarn/, 2)",
                                  "ProjectSpacesManager::setCurrentProjectSpace(/home/u/Projects/, 0)",
                                  "ProjectSpacesManager::setCurrentProjectSpace(, 1)",
                               }));
}

TEST(ProjectSpacesManager, NetworkStateIsSettableAndTheActionsAreRecorded)
{
   // Both values are read before the test sets them, so it relies on no earlier code in the
   // process having changed them.
   EXPECT_FALSE(Spaces::machineIsInNetworkMode());
   EXPECT_TRUE(Spaces::getCurrentNetworkLobbyName().empty());

   Journal::clear();
   Spaces::init();
   Spaces::setNetworkMode(true);
   Spaces::setCurrentNetworkLobbyName(L"Lobby A");
   Spaces::mountUserMaterialDrives(L"");
   Spaces::netLogout();

   EXPECT_TRUE(Spaces::machineIsInNetworkMode()) << "logging out leaves the machine's mode";
   EXPECT_EQ(Spaces::getCurrentNetworkLobbyName(), LightweightString<wchar_t>(L"Lobby A"));
   // Five calls give three lines: setting the mode and the lobby name leaves no trace in the
   // journal.
   EXPECT_EQ(Journal::lines(),
             (std::vector<std::string>{"ProjectSpacesManager::init", "ProjectSpacesManager::mountUserMaterialDrives()",
                                       "ProjectSpacesManager::netLogout"}));
}
