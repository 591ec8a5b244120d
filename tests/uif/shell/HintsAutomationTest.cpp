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
#include "outside/editing/Vob.h"
#include "outside/toolkit/Button.h"

#include "support/OnExit.h"
#include "support/Text.h"
#include "support/Widgets.h"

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

// The tour panel's counter and text: "2/6 The timeline shows..."; "none" without a panel.
std::string stageShown()
{
   const auto* panel = dynamic_cast<TourPanel*>(ZbTest::findWidget("TourPanel"));
   if (!panel)
      return "none";
   return ZbTest::narrow(panel->getTitle().getString()) + " " + ZbTest::narrow(panel->getStageText().getString());
}

void pressOnPanel(Button* (TourPanel::*button)() const)
{
   auto* panel = dynamic_cast<TourPanel*>(ZbTest::findWidget("TourPanel"));
   ASSERT_NE(panel, nullptr);
   ASSERT_NE((panel->*button)(), nullptr);
   ZbTest::click((panel->*button)());
   for (int turn = 0; turn < 3; ++turn)
      pump();
}

// The stages a tour shows, walked with Next to its end and then with Back to its start.
void walkTour(const std::vector<std::string>& expected)
{
   for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(stageShown(), expected[i]) << "Next, stage " << i + 1;
      if (i + 1 < expected.size())
         pressOnPanel(&TourPanel::getForwardButton);
   }
   for (size_t i = expected.size(); i-- > 1;) {
      pressOnPanel(&TourPanel::getBackButton);
      EXPECT_EQ(stageShown(), expected[i - 1]) << "Back, stage " << i;
   }
   // To the end again, and OK.
   for (size_t i = 1; i < expected.size(); ++i)
      pressOnPanel(&TourPanel::getForwardButton);
   EXPECT_EQ(stageShown(), expected.back());
   pressOnPanel(&TourPanel::getForwardButton);
   EXPECT_EQ(stageShown(), "none");
}

std::string stage(int index, int count, ResId text)
{
   return std::to_string(index) + "/" + std::to_string(count) + " " + ZbTest::narrow(resourceStrW(text));
}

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

TEST_F(HintsAutomation, TheToursOfTheFixedPagesWalkTheirStagesWithNextAndBack)
{
   Hint(UIString(), 36).setIssued(true);
   prefs().setPreference("UI : Window Arrangement", 1);
   const ZbTest::OnExit forget([] {
      prefs().setPreference("UI : Window Arrangement", 0);
      Vob::setRecordMachine(Zb::Ptr<Vob>());
      Vob::setSourceMachine(Zb::Ptr<Vob>());
   });
   UILauncher::instance().start();
   pump();
   as<iUIAutomation::iInvoke>(find(iUIAutomation::eButton, L"New project..."))->invoke();
   pump();
   ASSERT_TRUE(as<iUIAutomation::iValue>(find(iUIAutomation::eEditableText, L"Name"))->setValue(L"Docked"));
   pump();
   as<iUIAutomation::iInvoke>(find(iUIAutomation::eButton, L"Create"))->invoke();
   pump();
   ASSERT_FALSE(EditManager::inLobby());
   const Element strip = find(rootElement(), described(iUIAutomation::eTabbedDialogue, L"BannerTabs"));
   ASSERT_TRUE(strip);
   struct Row
   {
      const wchar_t* tab;
      ResId offer;
      std::vector<std::string> stages; // empty: not offered
   };
   const Row rows[] = {
      // The Log page's stages lie behind the Edit page; of the Edit page's own, this layout
      // has the record viewer, and the timeline lies below this root window.
      {L"EDIT", 14463, {stage(1, 1, 14464)}},
      // Neither the Log, VFX nor Audio page holds a widget of its tour.
      {L"LOG", 14462, {}},
      {L"VFX", 14470, {}},
      {L"AUDIO", 14471, {}},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(ZbTest::narrow(row.tab));
      as<iUIAutomation::iInvoke>(find(strip, named(iUIAutomation::eTab, row.tab)))->invoke();
      for (int turn = 0; turn < 3; ++turn)
         pump();
      const Element offer = find(iUIAutomation::eText, resourceStrW(row.offer).c_str());
      ASSERT_EQ(bool(offer), !row.stages.empty()) << "offered only with a stage to show";
      if (!offer)
         continue;
      as<iUIAutomation::iInvoke>(find(iUIAutomation::eButton, resourceStrW(10000).c_str()))->invoke();
      for (int turn = 0; turn < 3; ++turn)
         pump();
      walkTour(row.stages);
   }
}
