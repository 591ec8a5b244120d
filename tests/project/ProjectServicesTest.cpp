#include "outside/toolkit/GlobManager.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"
#include "project/HintManager.h"
#include "project/ProjectCard.h"
#include "project/ProjectVersion.h"
#include "project/SecondaryDisplay.h"
#include "project/StartupWizard.h"
#include "project/TutorialViewerPanel.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ProjectServices, LibraryReportsTheBuildVersion)
{
   EXPECT_STREQ(projectDllVersionStr(), ZB_BUILD_VERSION);
}

TEST(ProjectServices, SingletonsAreMadeOnce)
{
   EXPECT_EQ(HintManager::instance(), HintManager::instance());
   EXPECT_EQ(SecondaryDisplay::instance(), SecondaryDisplay::instance());
}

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

TEST(StartupWizard, RegistersOneCreatorThatMakesTheWizard)
{
   StartupWizard::registerUITypes();
   ASSERT_TRUE(GlobManager::canCreate("StartupWizard"));
   GlobCreationInfo info;
   Glob* wizard = GlobManager::create("StartupWizard", info);
   ASSERT_NE(wizard, nullptr);
   EXPECT_NE(dynamic_cast<StartupWizard*>(wizard), nullptr);
   delete wizard;
}

TEST(TutorialViewerPanel, CreatesAViewerOnlyForAKnownTutorial)
{
   TutorialsManager::addTutorial(Zb::Ptr<Tutorial>(new Tutorial(L"intro", L"Introduction")));

   GlobCreationInfo unknown;
   unknown.config.set("TutorialID", "missing");
   EXPECT_EQ(TutorialViewerPanel::create(&unknown), nullptr);
   GlobCreationInfo none;
   EXPECT_EQ(TutorialViewerPanel::create(&none), nullptr) << "no id, no tutorial";

   GlobCreationInfo known;
   known.config.set("TutorialID", "intro");
   known.config.set("Admin", "1");
   Glob* glob = TutorialViewerPanel::create(&known);
   auto* panel = dynamic_cast<TutorialViewerPanel*>(glob);
   ASSERT_NE(panel, nullptr);
   ASSERT_TRUE(panel->getTutorial());
   EXPECT_EQ(panel->getTutorial()->getID(), LightweightString<wchar_t>(L"intro"));
   EXPECT_EQ(panel->creationInfo().config.read<LightweightString<char>>("Admin"), LightweightString<char>("1"))
      << "the record's settings are kept";
   delete glob;
}

TEST(ProjectCard, RegisterTypesIsAStartUpHook)
{
   EXPECT_TRUE(ProjectCard::registerTypes());
   EXPECT_EQ(Journal::lines(), std::vector<std::string>{"ProjectCard::registerTypes"});
}
