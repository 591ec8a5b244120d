/*
 * Checks that the start-up wizard can be made by name through GlobManager, and that the tutorial
 * viewer is made only when its creation record names an existing tutorial.
 */
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/WizardPanel.h"
#include "project/guide/StartupWizard.h"
#include "outside/utility/StringConversion.h"
#include "project/guide/TutorialViewerPanel.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(StartupWizard, RegistersOneCreatorThatMakesTheWizard)
{
   // Registration has to come first, since GlobManager makes widgets by the names registered with
   // it.
   StartupWizard::registerUITypes();
   ASSERT_TRUE(GlobManager::canCreate("StartupWizard"));
   GlobCreationInfo info;
   const GlobHandle<Glob> wizard(GlobManager::create("StartupWizard", info), true);
   ASSERT_NE(wizard.get(), nullptr);
   EXPECT_NE(wizard.getTyped<WizardPanel>(), nullptr);
}

TEST(TutorialViewerPanel, CreatesAViewerOnlyForAKnownTutorial)
{
   // The tutorial goes into a manager shared by the whole process, which is why the test deletes
   // it at the end.
   const Zb::Ptr<Tutorial> intro = TutorialsManager::instance().createTutorial(L"Introduction", L"Basics");
   ASSERT_TRUE(intro);
   const LightweightString<char> introId = toUTF8(intro->getID());

   // Two ways to fail, an id that matches no tutorial and no id at all, and both must give null
   // instead of an empty panel.
   GlobCreationInfo unknown;
   unknown.config.set("TutorialID", "missing");
   EXPECT_EQ(TutorialViewerPanel::create(&unknown), nullptr);
   GlobCreationInfo none;
   EXPECT_EQ(TutorialViewerPanel::create(&none), nullptr) << "no id, no tutorial";

   GlobCreationInfo known;
   known.config.set("TutorialID", introId);
   known.config.set("Admin", "1");
   const GlobHandle<Glob> glob(TutorialViewerPanel::create(&known), true);
   auto* panel = glob.getTyped<TutorialViewerPanel>();
   ASSERT_NE(panel, nullptr);
   ASSERT_TRUE(panel->getTutorial());
   EXPECT_EQ(panel->getTutorial(), intro);
   EXPECT_EQ(panel->creationInfo().config.read<LightweightString<char>>("Admin"), LightweightString<char>("1"))
      << "the record's settings are kept";
   TutorialsManager::instance().deleteTutorial(intro);
}
