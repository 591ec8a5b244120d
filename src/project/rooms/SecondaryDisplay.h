#pragma once

#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iCriticalSection.h"
#include "OS/iGPUImage.h"
#include "OS/iImageBase.h"
#include "OS/iSystemInfo.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "outside/media/iFullscreenPreview.h"
#include "outside/plugins/Surface.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Shutdown.h"

#include <list>
#include <vector>

namespace Cmd {
struct Context;
}
class FullscreenPreviewWindow;

// The full-screen preview of the editor's output on a monitor of the user's choice: one per
// process, made on the first instance() call and never deleted. It owns the monitor choice,
// the window's geometry, the last output picture and the commands, and keeps whether the
// preview was open for the next start ("monitorDisplayMode").
//
// Threads: output pictures arrive on the thread the output monitor reports from
// (handleOutputImage); everything else runs on the user-interface thread. lock_ (recursive)
// guards window_, lastImage_ and splashImage_; drawing takes it first, then the GPU effect
// resources' critical section, then the video window's back buffer.
class PROJECT_API SecondaryDisplay : public iFullscreenPreview
{
public:
   // The single instance; no lock (the first call is made at start-up on the UI thread).
   static SecondaryDisplay* instance();
   // instance()->init().
   static void startup();
   // Registers "ToggleFullScreen" (F11, F12; acts on the key's release) and
   // "ToggleFullScreenScale" with the command map.
   static void registerCommands();

   // The chosen monitor among those known now: 0 with fewer than two; else the preference
   // "Fullscreen preview monitor" (default the number of monitors, low 16 bits) when in
   // range, otherwise the first monitor that is not the main display (0 when every one is).
   unsigned short getMonitorIndex() const;
   // Stores the choice, computes the geometry again and moves an open preview there.
   void setMonitorIndex(unsigned short index);

   // iFullscreenPreview
   void toggleVisibility() override;
   bool isVisible() const override;
   // While open: the pointer is over the preview's window, or the preview covers the main
   // display.
   bool containsMouse() const override;
   // While open on the main display (always, with one monitor).
   bool obscuresUserInterface() const override;

   // Builds and shows a window for the geometry; whether one is now held.
   bool createWindow();
   // Closes the window, if one is held.
   void releaseWindow();
   // Whether the chosen monitor is the main display (always, with one monitor).
   bool coversMainDisplay() const;
   void init();
   void initGeometry();
   // Shows the last picture again (the splash picture when there is none).
   void onPaint();
   void toggleScaleToFit();
   // The black picture of the window's size with "logo.png" of the icon folder centred,
   // made once; null when no GPU picture can be made.
   Zb::Ptr<iGPUImage> getSplashScreenImage();
   // Whether the picture is no wider than a bin tile (a thumbnail, not worth showing).
   static bool isThumbnail(const Zb::Ptr<iImage>& image);

   // Notification handlers. handleOutputImage runs on the notifying thread; the others on the
   // user-interface thread.
   int handleOutputImage(const NotifyMsg& message);
   int handleProjectExit(const NotifyMsg& message);
   int handleFocusChange(const NotifyMsg& message);
   // Under the lock: whether a window is held; without one the stored picture is dropped.
   bool isEnabled(const NotifyMsg& message);
   // The shut-down callback (priority 100): no more notices, the window goes.
   void shutdown(Shutdown::eExitType type);

   // What the preview holds now (tests and the browser's menu read it).
   const Zb::Rectangle<int>& getGeometry() const { return geometry_; }
   const XY<int>& getSize() const { return size_; }
   bool isScaledToFit() const { return scaleToFit_; }
   Zb::Ptr<FullscreenPreviewWindow> getWindow() const;
   Zb::Image::Surface getLastImage() const;
   Zb::Ptr<iCriticalSection> getLock() const { return lock_; }

   SecondaryDisplay(const SecondaryDisplay&) = delete;
   SecondaryDisplay& operator=(const SecondaryDisplay&) = delete;

private:
   class MessageHandler;

   SecondaryDisplay();
   ~SecondaryDisplay() override;

   static void toggleFullScreen(const Cmd::Context& context);
   static void toggleFullScreenScale();
   // The still of the play machine's edit at its current time, for an empty or thumbnail
   // lastImage_.
   void renderStillIfNeeded();
   void writeDisplayMode();

   Zb::Ptr<FullscreenPreviewWindow> window_;
   Zb::Image::Surface lastImage_;
   Zb::Image::Polarity lastPolarity_ = Zb::Image::ePolarityUnknown;
   Zb::Rectangle<int> geometry_;
   XY<int> size_;
   bool cursorRestored_ = false;
   Zb::Ptr<iGPUImage> splashImage_;
   Zb::Ptr<iCriticalSection> lock_;
   std::vector<iSystemInfo::MonitorInfo> monitors_;
   std::list<Zb::Ptr<Zb::Guard>> guards_;
   PrefVal<bool> scaleToFit_;
};
