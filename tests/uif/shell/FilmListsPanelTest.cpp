#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "support/FreshProcess.h"
#include "uif/shell/FilmListsPanel.h"

#include <gtest/gtest.h>

TEST(FilmListsPanel, TheShowCommandExistsByDefault)
{
   FilmListsPanel::registerCommands();
   CommandMapRec rec;
   ASSERT_TRUE(CommandMap::instance()->findCommand("ShowFilmListsPanel", rec));
   EXPECT_EQ(rec.scope_, 2u);
   EXPECT_EQ(rec.presentation_.name_, UIString(10630));
   ASSERT_EQ(rec.defaultKeys_.size(), 1u);
   EXPECT_FALSE(rec.defaultKeys_[0].inForce()) << "no default key";

   FilmListsPanel::registerTypes();
   GlobCreationInfo info;
   const GlobHandle<Glob> panel(GlobManager::create("filmbox", info), true);
   ASSERT_NE(panel.getTyped<FilmListsPanel>(), nullptr);
}

// Commands stay registered for the life of the process, and the program registers this one at
// its start-up: whether it is left out is seen in a fresh run of the test program.
TEST(FilmListsPanel, NoCommandWhenFilmBehaviourIsOff)
{
   ZbTest::inFreshProcess([] {
      prefs().setPreference("Behaviour : Film", false);
      FilmListsPanel::registerCommands();
      EXPECT_FALSE(CommandMap::instance()->exists("ShowFilmListsPanel"));
   });
}
