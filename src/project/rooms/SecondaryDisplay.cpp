#include "project/rooms/SecondaryDisplay.h"

#include "OS/iOperatingSystem.h"
#include "OS/iWindowManager.h"

#include "outside/toolkit/Glib.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"

#include <algorithm>

SecondaryDisplay* SecondaryDisplay::instance()
{
   static SecondaryDisplay display;
   return &display;
}

void SecondaryDisplay::startup()
{
   Journal::record("SecondaryDisplay::startup");
   instance()->init();
}

void SecondaryDisplay::init()
{
   initGeometry();
   initialised_ = true;
}

unsigned short SecondaryDisplay::monitorIndexOf(const std::vector<iSystemInfo::MonitorInfo>& monitors)
{
   if (monitors.size() < 2)
      return 0;
   const auto stored =
      static_cast<unsigned short>(prefs().getPreference("Fullscreen preview monitor", int(monitors.size())) & 0xFFFF);
   if (stored < monitors.size())
      return stored;
   for (size_t i = 0; i < monitors.size(); ++i)
      if (!monitors[i].primary)
         return static_cast<unsigned short>(i);
   return stored;
}

unsigned short SecondaryDisplay::getMonitorIndex() const
{
   return monitorIndexOf(Glib::getMonitors());
}

void SecondaryDisplay::setMonitorIndex(unsigned short index)
{
   prefs().setPreference("Fullscreen preview monitor", int(index));
   initGeometry();
   if (visible_) {
      toggleVisibility();
      toggleVisibility();
   }
}

void SecondaryDisplay::initGeometry()
{
   monitors_ = Glib::getMonitors();
   const unsigned short index = monitorIndexOf(monitors_);
   geometry_ = index < monitors_.size() ? monitors_[index].monitor : iSystemInfo::Rect{};
}

void SecondaryDisplay::registerCommands()
{
   Journal::record("SecondaryDisplay::registerCommands");
   CommandMap* map = CommandMap::instance();
   // F11 and F12.
   map->registerCommand(CommandMapRec("ToggleFullScreen", Cmd::Function(&SecondaryDisplay::toggleFullScreen),
                                      Cmd::Presentation(UIString(11706), UIString(11707), UIString(11935)),
                                      eCmdScopeNudge, {MapItem(0, 0, 0x08000045), MapItem(0, 0, 0x08000046)}));
   map->registerCommand(CommandMapRec("ToggleFullScreenScale", Cmd::Function(&SecondaryDisplay::toggleFullScreenScale)));
}

void SecondaryDisplay::toggleVisibility()
{
   visible_ = !visible_;
   if (visible_)
      ++openings_;
}

bool SecondaryDisplay::containsMouse() const
{
   if (!visible_)
      return false;
   const auto main = std::find_if(monitors_.begin(), monitors_.end(), [](const iSystemInfo::MonitorInfo& m) { return m.primary; });
   if (main == monitors_.end())
      return false;
   // The pointer comes bottom-up; monitor rectangles count down from the main display's top.
   const XY<int> at = OS()->windowMgr()->getMousePosition();
   const int y = main->monitor.bottom - at.y;
   return at.x >= geometry_.left && at.x < geometry_.right && y >= geometry_.top && y < geometry_.bottom;
}

void SecondaryDisplay::toggleScaleToFit()
{
   scaleToFit_ = !scaleToFit_;
}

void SecondaryDisplay::toggleFullScreen(const Cmd::Context& context)
{
   if (context.callType_ == Cmd::eEndCall)
      instance()->toggleVisibility();
}

void SecondaryDisplay::toggleFullScreenScale()
{
   instance()->toggleScaleToFit();
}
