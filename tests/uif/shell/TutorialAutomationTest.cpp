// The tutorial viewer driven through the automation tree, as a user would: a tutorial picked
// in the tree, the play button, and the close button taking the builder with the viewer.
#include "LobbyAutomationSupport.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/tutorials/TutorialsManager.h"
#include "outside/utility/KeybindingManager.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/SystemUtils.h"
#include "project/guide/TutorialViewerPanel.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ShellTest;

namespace {

class TutorialAutomation : public ZbTest::AutomationFixture
{
protected:
   void SetUp() override
   {
      AutomationFixture::SetUp();
      std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
      store().reload();
      first_ = store().createTutorial(L"First steps", L"Basics");
      second_ = store().createTutorial(L"Second steps", L"Basics");
      ASSERT_TRUE(first_ && second_);
      for (const auto& t : {first_, second_}) {
         for (int i = 0; i < 2; ++i) {
            Zb::Ptr<Tutorial::Phase> phase(new Tutorial::Phase);
            phase->duration = 1.0f;
            t->addPhase(phase);
         }
         ASSERT_TRUE(store().save(t));
      }
      GlobCreationInfo info;
      info.config.set("TutorialID", toUTF8(first_->getID()));
      viewer_.set(dynamic_cast<TutorialViewerPanel*>(TutorialViewerPanel::create(&info)));
      pump();
      ASSERT_TRUE(viewer_.valid());
   }
   void TearDown() override
   {
      viewer_.deleteGlob();
      pump();
      std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
      store().reload();
      AutomationFixture::TearDown();
   }
   static TutorialsManager& store() { return TutorialsManager::instance(); }

   Zb::Ptr<Tutorial> first_, second_;
   GlobHandle<TutorialViewerPanel> viewer_;
};

} // namespace

TEST_F(TutorialAutomation, ATutorialPickedInTheTreeIsShownAndPlays)
{
   const Element tree = findDescribed(rootElement(), iUIAutomation::eTreeView, L"TutorialTree");
   ASSERT_TRUE(tree);
   std::vector<std::wstring> rows;
   for (const Element& item : tree->getChildren())
      rows.emplace_back(item->getName().c_str());
   EXPECT_EQ(rows, (std::vector<std::wstring>{L"Basics", L"First steps", L"Second steps"}));

   invoke(find(tree, [](const Element& e) { return e->getName() == LightweightString<wchar_t>(L"Second steps"); }));
   EXPECT_EQ(viewer_->getTutorial(), second_);

   const Element play = findDescribed(rootElement(), iUIAutomation::eButton, L"TutorialPlay");
   invoke(play);
   EXPECT_TRUE(viewer_->isPlaying());
   invoke(play);
   EXPECT_FALSE(viewer_->isPlaying());

   invoke(find(tree, [](const Element& e) { return e->getName() == LightweightString<wchar_t>(L"Basics"); }));
   EXPECT_EQ(viewer_->getTutorial(), second_) << "a category row keeps the tutorial shown";
}

TEST_F(TutorialAutomation, TheCloseButtonTakesTheBuilderWithTheViewer)
{
   viewer_->handleEditRequest(NotifyMsg());
   const GlobHandle<Glob> builder(viewer_->getBuilder());
   ASSERT_TRUE(builder.valid());
   const Element viewerElement = findDescribed(rootElement(), iUIAutomation::eGeneric, L"TutorialViewerPanel");
   const Element close = find(viewerElement ? viewerElement : rootElement(),
                              [&](const Element& e) {
                                 return e->getRole() == iUIAutomation::eButton &&
                                        e->getDescription() == LightweightString<wchar_t>(L"Poot");
                              });
   ASSERT_TRUE(close);
   invoke(close);
   EXPECT_FALSE(viewer_.valid());
   EXPECT_FALSE(builder.valid());
}

TEST_F(TutorialAutomation, KeysThroughTheProgramsEventHandlingControlPlayback)
{
   KeybindingManager::instance()->bindKey(ComplexKeyboardEvent(0, 'p'), "TogglePlay");
   KeybindingManager::instance()->bindKey(ComplexKeyboardEvent(0, 'b'), "Jump back");
   const auto press = [](uint32_t key) {
      Event event(eKeyPress);
      event.keyboard_.key = key;
      processEvent(&event);
      pump();
   };
   press('p');
   EXPECT_TRUE(viewer_->isPlaying());
   viewer_->handleTimerEvent(msecsNow() + 500.0);
   EXPECT_GT(viewer_->getElapsed(), 0.4f);
   EXPECT_TRUE(viewer_->isPlaying());
   press('b');
   EXPECT_FALSE(viewer_->isPlaying());
   EXPECT_EQ(viewer_->getElapsed(), 0.0f) << "jump back returns to the start";
   KeybindingManager::instance()->resetToDefault();
}
