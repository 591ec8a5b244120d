#pragma once

// Helpers for the tests that drive the program through the UI automation tree as an outside
// client would: a lobby over a project space of the test's own, finding elements by role and
// name, and running what a client's action queued.

#include "automation/UIAutomationTestSupport.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/Glib.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "outside/toolkit/Event.h"
#include "project/lobby/UILauncher.h"
#include "uif/shell/MainEventHandler.h"
#include "uif/shell/automation/WidgetElementFactory.h"

#include "support/Files.h"
#include "support/KeptPreferences.h"
#include "support/Launcher.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace ShellTest {

using Element = Zb::Ptr<iUIAutomation::iWidget>;

inline Element rootElement()
{
   return WidgetWrapperFactory::instance()->getRootWidget();
}

// The first element of a role whose name (or, with `byDescription`, whose description: the
// widget's identifier) is `text`, depth first from `from`; null for none.
inline Element find(const Element& from, int role, const wchar_t* text, bool byDescription = false)
{
   if (!from)
      return {};
   if (from->getRole() == role &&
       (byDescription ? from->getDescription() : from->getName()) == LightweightString<wchar_t>(text))
      return from;
   for (const Element& child : from->getChildren())
      if (Element found = find(child, role, text, byDescription))
         return found;
   return {};
}

inline Element findDescribed(const Element& from, int role, const wchar_t* description)
{
   return find(from, role, description, true);
}

inline Element find(int role, const wchar_t* name)
{
   return find(rootElement(), role, name);
}

using Match = std::function<bool(const Element&)>;

// The first element that matches, depth first from `from`; null for none.
inline Element find(const Element& from, const Match& match)
{
   if (!from)
      return {};
   if (match(from))
      return from;
   for (const Element& child : from->getChildren())
      if (Element found = find(child, match))
         return found;
   return {};
}

inline Match named(int role, const wchar_t* name)
{
   return [=](const Element& e) { return e->getRole() == role && e->getName() == LightweightString<wchar_t>(name); };
}

// By the widget's identifier, which the element keeps as its description.
inline Match described(int role, const wchar_t* description)
{
   return [=](const Element& e) {
      return e->getRole() == role && e->getDescription() == LightweightString<wchar_t>(description);
   };
}

// Shown when neither it nor any element above it is hidden.
inline bool shown(const Element& e)
{
   if (!e)
      return false;
   for (Element at = e; at && at->getRole() != iUIAutomation::eRootWindow; at = at->getParent())
      if (at->getState() & iUIAutomation::eInvisible)
         return false;
   return true;
}

template <class Pattern>
Pattern* as(const Element& element)
{
   return dynamic_cast<Pattern*>(element.get());
}

// What a client's action queued: the clicks, the calls they posted, then the deletions
// those asked for.
inline void pump()
{
   Glib::runTurn();
   Glib::runPendingCalls();
   Glib::runTurn();
}

inline void invoke(const Element& element)
{
   ASSERT_TRUE(element);
   as<iUIAutomation::iInvoke>(element)->invoke();
   pump();
}

inline bool setValue(const Element& element, const LightweightString<wchar_t>& value)
{
   if (!element || !as<iUIAutomation::iValue>(element))
      return false;
   const bool accepted = as<iUIAutomation::iValue>(element)->setValue(value);
   pump();
   return accepted;
}

// The lobby of a project space of the test's own (so it lists only the test's projects), in
// the floating arrangement, with background tasks run by hand. The preferences are left as it
// found them.
class LobbyAutomationFixture : public ZbTest::AutomationFixture
{
protected:
   void SetUp() override
   {
      ZbTest::AutomationFixture::SetUp();
      space_ = ZbTest::homeFile(std::string("space-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/";
      // Empty also when the test runs again in the same process.
      std::filesystem::remove_all(space_);
      std::filesystem::create_directories(space_);
      ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(space_));
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      prefs().setPreference("UI : Window Arrangement", 0);
      UIBackgroundTasksQueue::instance()->setManualRun(true);
   }
   void TearDown() override
   {
      ZbTest::closeLauncher();
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      ZbTest::AutomationFixture::TearDown();
   }

   // A key pressed, on its way through the widgets to the key bindings.
   static void press(uint32_t key)
   {
      Event event(eKeyPress);
      event.keyboard_.key = key;
      processEvent(&event);
      pump();
   }

   // The lobby's new-project form, filled in with a name; the project opens.
   Cookie makeAndOpenProject(const wchar_t* name)
   {
      UILauncher::instance().start();
      invoke(find(iUIAutomation::eButton, L"New project..."));
      EXPECT_TRUE(setValue(find(iUIAutomation::eEditableText, L"Name"), name));
      invoke(find(iUIAutomation::eButton, L"Create"));
      EXPECT_FALSE(EditManager::inLobby()) << "the new project opens";
      return EditManager::getCurrentProjectID();
   }

   std::string space_;

private:
   // Put back once the fixture's tear-down is done.
   const ZbTest::KeptPreferences preferences_;
};

} // namespace ShellTest
