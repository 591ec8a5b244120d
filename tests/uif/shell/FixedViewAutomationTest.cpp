// A project open in the docked arrangement, through the UI automation tree as an outside
// client sees the editor: the tab strip and the pages, page switches by choosing tabs, the
// split values each page starts with, the machines, and the arrangement's keys.
#include "LobbyAutomationSupport.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/Event.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "project/layouts/FixedLayoutProjectView.h"
#include "uif/shell/MainEventHandler.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace ShellTest;

namespace {

using Page = FixedLayoutProjectView::eViewType;

class FixedViewAutomation : public LobbyAutomationFixture
{
protected:
   void SetUp() override
   {
      LobbyAutomationFixture::SetUp();
      prefs().setPreference("UI : Window Arrangement", 1);
   }
   void TearDown() override
   {
      LobbyAutomationFixture::TearDown();
      // The fixed layout sets up the machines for its page; they outlive the view.
      Vob::setRecordMachine(Zb::Ptr<Vob>());
      Vob::setSourceMachine(Zb::Ptr<Vob>());
   }

   static Element tabStrip() { return find(rootElement(), described(iUIAutomation::eTabbedDialogue, L"BannerTabs")); }
   static Element tab(const wchar_t* name) { return find(tabStrip(), named(iUIAutomation::eTab, name)); }
   static bool has(const wchar_t* description)
   {
      return bool(find(rootElement(), [description](const Element& e) { return e->getDescription() == LightweightString<wchar_t>(description); }));
   }
   static bool journalHas(const std::string& call)
   {
      for (const std::string& line : Journal::lines())
         if (line.find(call) != std::string::npos)
            return true;
      return false;
   }
};

TEST_F(FixedViewAutomation, TheTabsShowThePagesAndSwitchThem)
{
   makeAndOpenProject(L"Docked");
   ASSERT_NE(FixedLayoutProjectView::instance_, nullptr) << "arrangement 1 gives the docked view";
   const Element strip = tabStrip();
   ASSERT_TRUE(strip);
   for (const wchar_t* name : {L"LOG", L"EDIT", L"VFX", L"AUDIO"})
      EXPECT_TRUE(tab(name)) << ZbTest::narrow(name);
   EXPECT_EQ(ZbTest::narrow(as<iUIAutomation::iValue>(strip)->getValue()), "EDIT") << "the default page";
   EXPECT_TRUE(has(L"SourceRecordViewerPanel"));
   EXPECT_TRUE(has(L"FixedEditTimeLine"));
   EXPECT_TRUE(Vob::getRecordMachine()) << "the Edit page sets up the record machine";
   EXPECT_TRUE(Vob::getSourceMachine());

   struct Step
   {
      const wchar_t* tab;
      Page page;
      const wchar_t* component;
   };
   for (const Step& step : {Step{L"VFX", Page::eVFX, L"FixedVFXTimeLine"}, Step{L"AUDIO", Page::eAudio, L"FixedAudioViewer"},
                            Step{L"LOG", Page::eLog, L"FixedContentViewer"}, Step{L"EDIT", Page::eEdit, L"FixedContentManager"}}) {
      Journal::clear();
      invoke(tab(step.tab));
      EXPECT_TRUE(journalHas("TransitStatus::viewChanged(" + std::to_string(int(step.page)) + ")")) << "the transport is told";
      ASSERT_NE(FixedLayoutProjectView::instance_, nullptr);
      EXPECT_EQ(FixedLayoutProjectView::instance_->getCurrentView(), step.page) << ZbTest::narrow(step.tab);
      EXPECT_TRUE(has(step.component)) << ZbTest::narrow(step.component);
   }
   // Every page left was saved under its name.
   for (const wchar_t* name : {L"Log.txt", L"Edit.txt", L"VFX.txt", L"Audio.txt"})
      EXPECT_TRUE(std::filesystem::exists(ZbTest::narrow(FixedLayoutProjectView::stateFilePath(name)))) << ZbTest::narrow(name);
}

TEST_F(FixedViewAutomation, TheArrangementsKeysRunItsCommands)
{
   makeAndOpenProject(L"Keys");
   ASSERT_NE(FixedLayoutProjectView::instance_, nullptr);
   const uint32_t f1 = 0x0800003B;
   Journal::clear();
   press(f1); // Import
   EXPECT_TRUE(journalHas("ContentManager::revealLocalFiles"));
   press(f1 + 2); // Searchcard
   EXPECT_TRUE(journalHas("ContentManager::revealSearchPanel"));
   press(f1 + 3); // ShowFileCard: the pair asks the viewer of the play machine
   EXPECT_EQ(FixedLayoutProjectView::instance_->getCurrentView(), Page::eEdit);
   for (uint32_t key : {f1 + 5, f1 + 6, f1 + 8}) { // effect settings, routing, authoring: the VFX page
      ASSERT_TRUE(FixedLayoutProjectView::instance_->setView(Page::eEdit));
      press(key);
      EXPECT_NE(FixedLayoutProjectView::instance_->getCurrentView(), Page::eEdit) << std::hex << key;
   }
}

} // namespace
