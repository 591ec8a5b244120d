// The tutorial shipped with the program ("resources/Tutorials"): made by the builder, as an
// author makes one, and played over the sandbox it names.
//
// After an intended change of the shipped tutorial, write it again through the builder and
// commit it:
//   ZB_TUTORIAL_WRITE=$PWD/resources/Tutorials/1.json build/tests/project/projectTest --gtest_filter='ShippedTutorial.*'
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/MenuData.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/TitleTextBox.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "outside/tutorials/TutorialsManager.h"
#include "outside/utility/StringConversion.h"
#include "project/guide/PhaseWidgets.h"
#include "project/guide/TutorialBuilderPanel.h"
#include "project/guide/TutorialViewerPanel.h"
#include "support/Files.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

const fs::path kShipped = fs::path(ZB_TEST_RESOURCES_W) / "Tutorials" / "1.json";

class ShippedTutorial : public ZbTest::ToolkitFixture
{
protected:
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      fs::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
      store().reload();
   }
   void TearDown() override
   {
      ToolkitFixture::TearDown();
      fs::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
      store().reload();
   }
   static TutorialsManager& store() { return TutorialsManager::instance(); }

   static TutorialViewerPanel* open(const Zb::Ptr<Tutorial>& t)
   {
      GlobCreationInfo info;
      info.config.set("TutorialID", toUTF8(t->getID()));
      return dynamic_cast<TutorialViewerPanel*>(TutorialViewerPanel::create(&info));
   }
};

// One phase as its author makes it in the builder: the kind added, then what is chosen in
// its editor (menu items by their text).
struct Step
{
   const wchar_t* kind; // an item of the add menu
   const wchar_t* text = L"";     // a message's text
   const wchar_t* location = L""; // a message's "Location"
   const wchar_t* target = L"";   // a message's "Target" or a pointer move's "Move pointer to"
   const wchar_t* pause = L"";    // a pause's length
   const wchar_t* click = L"";    // an action's click
};

// A place of the sandbox, by the name of its region: the record viewer's undo button. The
// sandbox media are not shipped, so the sandbox timeline holds no clip: the tutorial points
// at nothing on it.
constexpr const wchar_t* kUndo = L"FixedViewer:Undo";

const Step kSteps[] = {
   {L"Message",
    L"This is the record viewer: it shows the sequence you are cutting. The timeline under it shows the tracks of the sequence.",
    L"TopLeft"},
   {L"Pointer move", L"", L"", kUndo},
   {L"Message", L"Undo takes back your last change to the sequence, and redo beside it makes the change again.", L"Below",
    kUndo},
   {L"Action", L"", L"", L"", L"", L"Left click"},
   {L"Pause", L"", L"", L"", L"1.00"},
   {L"Message", L"That is all it takes. Open this tutorial in the builder to see how it is made, and make one of your own.",
    L"Centre"},
};

// Chooses the item of that text in a menu button; false when it has none.
bool choose(TitleMenuButton* button, const wchar_t* text)
{
   const unsigned short index = button->getBtn()->getMenuData().findItem(text);
   if (index == MenuData::kNoItem)
      return false;
   button->chooseItem(index);
   Glib::runPendingCalls();
   return true;
}

} // namespace

// The shipped file is what the builder saves for the steps above, byte for byte: a tutorial
// made by the creator, given the sandbox's widgets, its phases added and set through the
// builder's add menu and editors and saved through the builder's menu.
TEST_F(ShippedTutorial, IsWhatTheBuilderSavesForItsSteps)
{
   const Zb::Ptr<Tutorial> made = store().createTutorial(L"A first look at the viewer", L"Getting started");
   ASSERT_TRUE(made);
   ASSERT_EQ(ZbTest::wstring(made->getID()), L"1");
   made->description_ = L"The record viewer, the timeline under it and the undo button.";
   // The builder edits no components: they are the tutorial's own.
   made->components_ = {
      {"RecordViewer", XY<double>(0.04, 0.32), XY<double>(0.04, 0.32), XY<double>(0.62, 0.64)},
      {"RecordTimeLine", XY<double>(0.04, 0.04), XY<double>(0.04, 0.04), XY<double>(0.92, 0.24)},
      {"Record viewer", XY<double>(0.7, 0.88), XY<double>(0.7, 0.88), XY<double>(0.26, 0.06)},
   };
   TutorialViewerPanel* viewer = open(made);
   ASSERT_TRUE(viewer);
   viewer->handleEditRequest(NotifyMsg());
   TutorialBuilderPanel* builder = viewer->getBuilder();
   ASSERT_TRUE(builder);

   auto* add = builder->getAddButton();
   for (const Step& step : kSteps) {
      SCOPED_TRACE(ZbTest::narrow(step.kind));
      ASSERT_TRUE(add->displayDropDown() || add->getDropDown());
      const auto& kinds = add->getDropDown()->getItems();
      unsigned short index = 0;
      while (index < kinds.size() && kinds[index].getText().getString() != LightweightString<wchar_t>(step.kind))
         ++index;
      ASSERT_LT(index, kinds.size());
      add->getDropDown()->choose(index, -1);
      Glib::runPendingCalls();
      Glob* editor = builder->getPhaseList()->getManagedWidgets().back();
      if (auto* message = dynamic_cast<MessageWidget*>(editor)) {
         message->getTextBox()->setString(step.text);
         message->handleNameEntry(NotifyMsg());
         ASSERT_TRUE(choose(message->getLocationButton(), step.location));
         if (*step.target) {
            ASSERT_TRUE(choose(message->getTargetButton(), step.target)) << ZbTest::narrow(step.target);
         }
      } else if (auto* move = dynamic_cast<PointerMoveWidget*>(editor)) {
         ASSERT_TRUE(choose(move->getTargetButton(), step.target)) << ZbTest::narrow(step.target);
      } else if (auto* pause = dynamic_cast<PauseWidget*>(editor)) {
         ASSERT_TRUE(choose(pause->getDurationButton(), step.pause));
      } else if (auto* action = dynamic_cast<ActionWidget*>(editor)) {
         ASSERT_TRUE(choose(action->getActionButton(), step.click));
      } else {
         FAIL() << "no editor";
      }
   }

   Event press(eMouseRightPress);
   press.mouse_.root = XY<int>(builder->getTabs()->getX() + 5, builder->getTabs()->getY() + 5);
   MenuGlob* menu = builder->openMenu(press);
   ASSERT_EQ(menu->getItems().size(), 1u);
   menu->choose(0, -1);
   Glib::runPendingCalls();

   const std::string saved = ZbTest::readFile(toUTF8(TutorialsManager::getLocation()).c_str() + std::string("1.json"));
   ASSERT_FALSE(saved.empty()) << "the builder's save wrote the file";
   if (const char* write = std::getenv("ZB_TUTORIAL_WRITE")) {
      std::ofstream(write, std::ios::binary) << saved;
      GTEST_SKIP() << "written to " << write;
   }
   EXPECT_EQ(ZbTest::readFile(kShipped.string()), saved)
      << "the shipped tutorial is the builder's; write it again (see the top of this file) after an intended change";
}

// Installed into a new store, the shipped tutorial plays over its sandbox: every region its
// phases name is one the sandbox has, each phase is on show in its turn, and at the end the
// viewer stops and shows the first phase again.
TEST_F(ShippedTutorial, PlaysOverItsSandboxToItsEnd)
{
   ASSERT_EQ(store().install(ZB_TEST_RESOURCES_W L"Tutorials/"), 1u);
   const Zb::Ptr<Tutorial> shipped = store().getTutorial(L"1");
   ASSERT_TRUE(shipped);
   GlobHandle<TutorialViewerPanel> viewer(open(shipped), true);
   ASSERT_TRUE(viewer.valid());

   std::set<std::wstring> regions;
   for (const iActiveRegion::Region& region : viewer->getRegions())
      regions.insert(ZbTest::wstring(region.name));
   for (const auto& phase : shipped->phases_) {
      for (const LightweightString<wchar_t>& target : {phase->pointer.target, phase->message.target})
         if (!target.empty()) {
            EXPECT_TRUE(regions.count(ZbTest::wstring(target))) << "the sandbox has " << ZbTest::narrow(target);
         }
   }

   // Without the sandbox media the timeline's segments are empty: the tutorial neither points
   // at one nor speaks of one.
   ASSERT_TRUE(viewer->getSandboxClips().empty()) << "no sandbox media installed";
   for (const auto& phase : shipped->phases_) {
      for (const LightweightString<wchar_t>& target : {phase->pointer.target, phase->message.target})
         EXPECT_EQ(ZbTest::wstring(target).find(L":Seg"), std::wstring::npos) << ZbTest::narrow(target);
      EXPECT_EQ(ZbTest::wstring(phase->message.text).find(L"segment"), std::wstring::npos)
         << ZbTest::narrow(phase->message.text);
   }

   // Played on the viewer's own clock, a tenth of a second at a time.
   double now = 1000.0;
   viewer->startPlayback(now);
   ASSERT_TRUE(viewer->isPlaying());
   const float total = viewer->getTotalDuration();
   EXPECT_GT(total, 10.0f);
   EXPECT_LT(total, 30.0f);
   std::set<const Tutorial::Phase*> shown;
   for (int tick = 0; tick < 400 && viewer->isPlaying(); ++tick) {
      shown.insert(viewer->getCurrentPhase().get());
      if (viewer->getCurrentPhase()->message.valid()) {
         EXPECT_TRUE(viewer->getMessageWidget()) << "its message shows";
      }
      now += 100.0;
      viewer->handleTimerEvent(now);
   }
   EXPECT_FALSE(viewer->isPlaying()) << "it ends";
   EXPECT_EQ(shown.size(), shipped->phases_.size()) << "every phase had its turn";
   EXPECT_EQ(viewer->getCurrentPhase(), shipped->phases_.front()) << "and the first shows again";
   EXPECT_EQ(viewer->getElapsed(), 0.0f);
}
