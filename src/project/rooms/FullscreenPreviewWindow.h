#pragma once

// The full-screen preview's window; private to the preview (SecondaryDisplay).

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/Rectangle.h"
#include "OS/iEventHandler.h"
#include "OS/iVideoWindow.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "outside/plugins/Surface.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/CanvasClient.h"
#include "outside/toolkit/ViewportBase.h"
#include "outside/utility/Cookie.h"

#include <atomic>
#include <list>
#include <vector>

class Glob;

// The preview window: draws output pictures into an OS full-screen video window, with black
// bars where the picture leaves the window, and composites the overlay widgets of its own
// root canvas over them (drawn off screen by the toolkit, faded in while the pointer is over
// the window).
//
// Threads: showImage (and so addOverlays) runs on the thread that reports output pictures,
// under the preview's lock; the rest on the user-interface thread. Whatever draws into the
// overlays' off-screen buffers or shows and hides them holds the preview's lock too, so the
// compositing sees whole pictures. Widgets join and leave the overlays outside the lock (they
// join and leave notifiers whose notices take it): meanwhile the compositing leaves the
// overlays out. The two opacities are atomics, read while compositing.
class PROJECT_API FullscreenPreviewWindow : public ViewportBase, public CanvasClient
{
public:
   // Configuration read once per process, when the first window is made (the settings of
   // the run are in place by then): "fullscreen_preview_overlays" (default 1) and
   // "fullscreen_preview_overlays_fade" (default 0).
   static bool kOverlaysEnabled;
   static bool kOverlayFade;

   // Joins the toolkit's time events and listens for play states and mouse moves.
   FullscreenPreviewWindow();
   // Bins may reveal logs again; leaves the time events; deletes the overlays, the canvas and
   // the video window.
   ~FullscreenPreviewWindow() override;

   // ViewportBase: letterbox bars, then the overlays.
   void addOverlays(Zb::Ptr<iGraphicPrimitivesRenderer> renderer, const Zb::Rectangle<int>& imageRect,
                    const Zb::Ptr<EffectContextRep>* context) override;
   // EventHandler: fade ticks (time events) and the mouse wheel (always taken); 0 for others.
   int handleEvent(Event& event) override;
   // CanvasClient: the pointer came into the window or left it.
   void handleMouseContainment(bool inside) override;

   // Makes the video window on rect's screen with handler, its root canvas and the overlays;
   // over the main display the overlays show from the start.
   void realize(const Zb::Ptr<iEventHandler>& handler, const Zb::Rectangle<int>& rect, bool overMainDisplay);
   // Draws the picture into the video window: the preview's lock is held by the caller; this
   // takes the GPU effect resources' critical section, then the back buffer.
   void showImage(const Zb::Image::Surface& surface, Zb::Image::Polarity polarity);
   bool containsMouse() const { return containsMouse_.load(); }
   // Shows the control panel for a view's cookie, hides it for the invalid cookie.
   void setViewID(const Cookie& cookie);
   // The window keeps the geometry it was made with.
   void setGeometry(const Zb::Rectangle<int>& rect);

   int handlePlayStateChange(const NotifyMsg& message);
   int handleMouseMove(const NotifyMsg& message);
   void setOverlaysVisible(bool visible);
   // Removes one overlay and deletes it; one not in the list is ignored.
   void deleteWidget(Glob* widget);
   int handleClose(const NotifyMsg& message);

   // What tests and the preview read back.
   Zb::Ptr<iRootVideoWindow> getVideoWindow() const { return videoWindow_; }
   // The video window's event handler (the toolkit's root window handler of its canvas).
   Zb::Ptr<iEventHandler> getEventHandler() const { return handler_; }
   Canvas* getCanvas() const { return canvas_; }
   float getOpacity() const { return opacity_.load(); }
   float getTargetOpacity() const { return targetOpacity_.load(); }
   const std::vector<Glob*>& getOverlays() const { return overlays_; }
   Glob* getControls() const { return controls_; }
   Glob* getThumbStrip() const { return thumbStrip_; }
   const Zb::Rectangle<int>& getArea() const { return area_; }

   FullscreenPreviewWindow(const FullscreenPreviewWindow&) = delete;
   FullscreenPreviewWindow& operator=(const FullscreenPreviewWindow&) = delete;

private:
   class RootCanvas;
   class TreeChange;

   // Step 5 of realize: the control panel, the close button, and their first visibility.
   void createOverlays(const Zb::Rectangle<int>& rect);
   // Asks the video window to repaint the whole of its canvas.
   void requestFullRepaint() const;
   // The height of the thumbnail strip (a bin tile row).
   static int thumbStripHeight();

   Zb::Ptr<iRootVideoWindow> videoWindow_;
   std::atomic<float> opacity_{0.0f};
   std::atomic<float> targetOpacity_{0.0f};
   Canvas* canvas_ = nullptr;
   std::vector<Glob*> overlays_;
   Glob* controls_ = nullptr;
   Glob* thumbStrip_ = nullptr;
   // Changes of the overlay widgets under way; under the preview's lock.
   int treeChanges_ = 0;
   std::list<Zb::Ptr<Zb::Guard>> guards_;
   std::atomic<bool> containsMouse_{false};
   Zb::Rectangle<int> area_{0, 0, 0, 0};
   Zb::Ptr<iEventHandler> handler_;
};
