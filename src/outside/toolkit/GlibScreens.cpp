/*
 * Answers questions about the root window and the screens, and passes title-bar and minimise
 * requests on, by asking the OS layer anew at each call; nothing is kept here. The window is
 * reached through the root canvas, and each function that uses it tests for null first: without a
 * window sizes read 0, the title bar reads false and requests do nothing.
 */
#include "OS/iOperatingSystem.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"

namespace {

iRootWindow* rootWindow()
{
   return glib_rootcanvas()->getWindow();
}

} // namespace

int glib_getRootWindowWidth()
{
   const iRootWindow* window = rootWindow();
   return window ? window->getUserArea().width() : 0;
}

int glib_getRootWindowHeight()
{
   const iRootWindow* window = rootWindow();
   return window ? window->getUserArea().height() : 0;
}

bool glib_rootWindowHasTitleBar()
{
   const iRootWindow* window = rootWindow();
   return window && window->isTitleBarEnabled();
}

NormalisedRGB glib_rootColour()
{
   // The root window's content is black until something draws there.
   return NormalisedRGB(0.0f, 0.0f, 0.0f, 1.0f);
}

void glib_setUseWindowsTitleBar(bool use)
{
   if (iRootWindow* window = rootWindow())
      window->enableTitleBar(use);
}

void glib_setRootWindowMinimised(bool minimised)
{
   if (iRootWindow* window = rootWindow(); window && minimised)
      window->minimise();
}

int glib_getNumMonitors()
{
   return int(Glib::getMonitors().size());
}

std::vector<iSystemInfo::MonitorInfo> Glib::getMonitors()
{
   std::vector<iSystemInfo::MonitorInfo> monitors;
   OS()->systemInfo()->getMonitorInfo(monitors);
   return monitors;
}
