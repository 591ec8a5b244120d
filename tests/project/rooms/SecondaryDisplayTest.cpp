#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"
#include "project/rooms/SecondaryDisplay.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SecondaryDisplay, StartupInitialisesThePreview)
{
   EXPECT_FALSE(SecondaryDisplay::instance()->isInitialised());
   SecondaryDisplay::startup();
   EXPECT_TRUE(SecondaryDisplay::instance()->isInitialised());
   EXPECT_EQ(Journal::count("SecondaryDisplay::startup"), 1u);
}

TEST(SecondaryDisplay, ToggleFullScreenActsOnTheKeysReleaseOnly)
{
   SecondaryDisplay::registerCommands();
   CommandMapRec rec;
   ASSERT_TRUE(CommandMap::instance()->findCommand("ToggleFullScreen", rec));
   EXPECT_EQ(rec.scope_, 3u);
   ASSERT_EQ(rec.defaultKeys_.size(), 2u);
   EXPECT_EQ(rec.defaultKeys_[0].key_.key_, 0x08000045u) << "F11";
   EXPECT_EQ(rec.defaultKeys_[1].key_.key_, 0x08000046u) << "F12";
   EXPECT_TRUE(rec.defaultKeys_[0].inForce());

   SecondaryDisplay* display = SecondaryDisplay::instance();
   const struct
   {
      Cmd::eCallType call;
      bool visibleAfter;
   } cases[] = {{Cmd::eSingleCall, false}, {Cmd::eStartCall, false}, {Cmd::eEndCall, true}, {Cmd::eEndCall, false}};
   for (const auto& c : cases) {
      CommandMap::instance()->callCommand("ToggleFullScreen", Cmd::Context(c.call));
      EXPECT_EQ(display->isVisible(), c.visibleAfter) << "call type " << c.call;
   }

   ASSERT_TRUE(CommandMap::instance()->exists("ToggleFullScreenScale"));
   const bool scaled = display->isScaledToFit();
   CommandMap::instance()->callCommand("ToggleFullScreenScale", Cmd::Context());
   EXPECT_NE(display->isScaledToFit(), scaled);
}
