#pragma once

#include "outside/toolkit/Glob.h"
#include "outside/toolkit/WidgetLocator.h"
#include "outside/toolkit/HintWindow.h"
#include "outside/utility/ConfigurationManager.h"
#include "outside/utility/EditorPreferences.h"
#include "project/guide/HintManager.h"

#include "support/KeptPreferences.h"
#include "support/ToolkitFixture.h"
#include "support/Widgets.h"

#include <string>

// A widget that names one part of itself, as a scroll bar names its thumb.
class Parted : public Glob, public iNamedRegions
{
public:
   Parted(const char* name, const wchar_t* part) : Glob(200, 20), part_(part) { setIdString(name); }
   bool getNamedRegion(const LightweightString<wchar_t>& name, Zb::Rectangle<int>& area) const override
   {
      if (name != part_.c_str())
         return false;
      area = Zb::Rectangle<int>(20, 0, 60, 20);
      return true;
   }

private:
   std::wstring part_;
};

// Every hint test starts with hints on, none issued, the floating arrangement, no widgets
// and no hint window.
class HintFixture : public ::testing::Test
{
protected:
   void SetUp() override
   {
      ZbTest::beginToolkitTest();
      HintWindow::shutdown();
      manager()->setHintsEnabled(true, true);
      prefs().setPreference("UI : Window Arrangement", 0);
      theConfigurationManager().setMachineFlag(false);
   }
   void TearDown() override
   {
      HintWindow::shutdown();
      ZbTest::endToolkitTest();
   }

   static HintManager* manager() { return HintManager::instance(); }

   // The hint window on screen; null for none.
   static HintWindow* shownHint() { return dynamic_cast<HintWindow*>(ZbTest::findWidget("HintWindow")); }

   // A top-level widget (parent null) or a child, named, of that size.
   static Glob* widget(const char* name, Glob* parent = nullptr, int x = 0, int y = 0, int w = 40, int h = 20)
   {
      auto* glob = new Glob(w, h, parent);
      glob->setIdString(name);
      glob->setPos(x, y);
      return glob;
   }

private:
   // Put back once the fixture's tear-down is done.
   const ZbTest::KeptPreferences preferences_;
};
