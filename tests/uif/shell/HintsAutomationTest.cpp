// Context hints and tour offers as an outside automation client sees them: a new user's
// lobby points at "New project...", and an empty project in the floating arrangement offers
// a tour.
#include "LobbyAutomationSupport.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/toolkit/Hint.h"
#include "outside/toolkit/HintWindow.h"
#include "outside/utility/EditorPreferences.h"
#include "project/guide/HintManager.h"
#include "project/guide/TourGuide.h"
#include "project/lobby/UILauncher.h"

#include <gtest/gtest.h>

using namespace ShellTest;

namespace {

class HintsAutomation : public LobbyAutomationFixture
{
protected:
   void SetUp() override
   {
      LobbyAutomationFixture::SetUp();
      HintManager::instance()->setHintsEnabled(true, true);
   }
   void TearDown() override
   {
      HintWindow::shutdown();
      // Later tests find the preferences as a new user has them.
      HintManager::instance()->setHintsEnabled(true, true);
      prefs().removePreference("UI : Show hints");
      LobbyAutomationFixture::TearDown();
   }
};

} // namespace

TEST_F(HintsAutomation, ANewUsersLobbyPointsAtNewProjectOnce)
{
   UILauncher::instance().start();
   pump();
   const Element hint = find(iUIAutomation::eText, resourceStrW(13441).c_str());
   ASSERT_TRUE(hint) << "the hint beside New project...";
   EXPECT_TRUE(Hint(UIString(), 36).hasBeenIssued());
   as<iUIAutomation::iInvoke>(hint)->invoke();
   pump();
   EXPECT_FALSE(find(iUIAutomation::eText, resourceStrW(13441).c_str())) << "a click closes it";
}

TEST_F(HintsAutomation, AnEmptyProjectInTheFloatingArrangementOffersTheTourAndNoLeadsToTheImportHint)
{
   Hint(UIString(), 36).setIssued(true);
   UILauncher::instance().start();
   pump();
   as<iUIAutomation::iInvoke>(find(iUIAutomation::eButton, L"New project..."))->invoke();
   pump();
   ASSERT_TRUE(as<iUIAutomation::iValue>(find(iUIAutomation::eEditableText, L"Name"))->setValue(L"Empty"));
   pump();
   as<iUIAutomation::iInvoke>(find(iUIAutomation::eButton, L"Create"))->invoke();
   pump();
   ASSERT_FALSE(EditManager::inLobby());

   const Element offer = find(iUIAutomation::eText, resourceStrW(14496).c_str());
   ASSERT_TRUE(offer) << "the floating tour is offered";
   const Element no = find(iUIAutomation::eButton, resourceStrW(10001).c_str());
   ASSERT_TRUE(no);
   as<iUIAutomation::iInvoke>(no)->invoke();
   // The press, the answer and the dialogue's deletion each wait for a turn.
   for (int turn = 0; turn < 3; ++turn)
      pump();
   EXPECT_FALSE(find(iUIAutomation::eText, resourceStrW(14496).c_str())) << "answered, the offer goes";
   EXPECT_TRUE(Hint(UIString(), fourCC("PCFX")).hasBeenIssued());
   EXPECT_FALSE(TourGuide::instance()->isRunning());
}
