/*
 * Runs a full-screen preview window: pictures are drawn into a video window's back buffer, and
 * widgets living on a root canvas are composited over them. realize creates the video window, the
 * canvas and the overlay widgets; showImage then draws a picture, and addOverlays adds black bars
 * and the widgets' offscreen buffers. A widget change reaches the screen through a repaint
 * request, and pointer and play-state handlers show, hide or fade the overlays, which are left out
 * while the transport runs. State shared with the compositing is protected by the SecondaryDisplay
 * lock, the treeChanges_ count and the atomically read opacities.
 */
#include "project/rooms/FullscreenPreviewWindow.h"

#include "OS/GraphicPrimitives.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iOperatingSystem.h"
#include "OS/iRegion.h"
#include "OS/iRootWindow.h"
#include "OS/iWindowManager.h"
#include "Zb/Callback.h"
#include "misc/TaskRecorder.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/Bins.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/media/FxResources.h"
#include "outside/media/PlayStateServer.h"
#include "outside/media/TransitStatus.h"
#include "outside/editing/BinData.h"
#include "outside/editing/VobManager.h"
#include "outside/editorpanels/TileView.h"
#include "outside/editorpanels/TilesView.h"
#include "outside/media/SourceImageGrabber.h"
#include "outside/toolkit/Drawable.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/RootWindowProgress.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WidgetCallback.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/TimedTaskManager.h"
#include "project/rooms/PreviewOverlays.h"
#include "project/rooms/SecondaryDisplay.h"

#include <algorithm>

namespace {

// State 1 alone counts as running. While it holds, overlays are not composited, repaints are not
// requested and the wheel is ignored.
bool transportRunning()
{
   return TransitStatus::manager()->getState() == 1;
}

// One step of the frame's timing: the previous one ends, this one begins.
void step(const Zb::Ptr<TimedTaskBase>& task, const char* name)
{
   task->endSection();
   task->beginSection(name);
}

} // namespace

// These values hold until the first window is constructed, which replaces them from the global
// configuration.
bool FullscreenPreviewWindow::kOverlaysEnabled = true;
bool FullscreenPreviewWindow::kOverlayFade = false;

// RootCanvas ---------------------------------------------------------------------------------------

// The preview window's root canvas. Its overlays reach the screen only with the preview's next
// picture: a change asks the video window for one repaint instead of being presented.
class FullscreenPreviewWindow::RootCanvas : public Canvas
{
public:
   RootCanvas(iRootVideoWindow* window, FullscreenPreviewWindow* client) : Canvas(nullptr)
   {
      setWindow(window);
      setClient(client);
   }

   void presentUpdatedRegions(Canvas* canvas) override
   {
      // A null canvas means the whole tree, starting at this root.
      Canvas* top = canvas ? canvas : this;
      int updated = 0;
      {
         // The buffers change under the preview's lock: a picture may be composited meanwhile.
         CriticalSectionLock hold(SecondaryDisplay::instance()->getLock());
         canvas_walk_postorder_oldest_first(top, [&](Canvas* c) {
            // The root itself is not counted as an update; changes to the widgets' canvases are.
            // Marking them clean here keeps the same change from asking for another repaint next
            // time.
            if (c != this && c->hasUpdatedRegions()) {
               canvupd_mark_clean(c);
               ++updated;
            }
            c->releaseRenderers();
         });
      }
      // However many canvases changed, one repaint is asked for, after the lock has been released.
      // While the transport runs none is needed, as the overlays are not composited then.
      if (updated > 0 && !transportRunning()) {
         const Zb::Rectangle<int> area = getWindow()->getUserArea();
         // The region is relative to the window, so the area's origin is taken off: a user area
         // from (100, 50) to (2020, 1130) gives 0, 0, 1920, 1080.
         getWindow()->requestRepaint(region_mkrect(0, 0, area.x1 - area.x0, area.y1 - area.y0));
      }
   }
};

// While it lasts, widgets may join or leave the overlays: the compositing leaves them out.
class FullscreenPreviewWindow::TreeChange
{
public:
   explicit TreeChange(FullscreenPreviewWindow& window) : window_(window)
   {
      // Taking the lock waits for whoever holds it to finish. After that the raised count, not the
      // lock, keeps addOverlays away from the tree, so the lock need not be held while widgets are
      // built or deleted.
      CriticalSectionLock hold(SecondaryDisplay::instance()->getLock());
      // A count rather than a flag, so that scopes may nest and compositing resumes when the last
      // one ends.
      ++window_.treeChanges_;
   }
   ~TreeChange()
   {
      CriticalSectionLock hold(SecondaryDisplay::instance()->getLock());
      --window_.treeChanges_;
   }
   TreeChange(const TreeChange&) = delete;
   TreeChange& operator=(const TreeChange&) = delete;

private:
   FullscreenPreviewWindow& window_;
};

// FullscreenPreviewWindow ----------------------------------------------------------------------------

FullscreenPreviewWindow::FullscreenPreviewWindow()
{
   // The static initialiser runs once per process, so a changed setting does not affect windows
   // constructed later in the same run.
   static const bool configured = [] {
      kOverlaysEnabled = config_int("fullscreen_preview_overlays", 1) != 0;
      kOverlayFade = config_int("fullscreen_preview_overlays_fade", 0) != 0;
      return true;
   }();
   (void)configured;
   guards_.push_back(PlayStateServer::thePlayStateServer()->registerNotification(
      makeUIThreadCallback(this, &FullscreenPreviewWindow::handlePlayStateChange, true),
      NotifyMsgTypeDictionary::instance().generalType()));
   guards_.push_back(Glib::addMouseListener(makeUIThreadCallback(this, &FullscreenPreviewWindow::handleMouseMove, true)));
   // Time events drive the fade in handleEvent. The registration is by plain pointer, so the
   // destructor has to undo it.
   EventTimeServer::registerForTimeEvents(this);
}

FullscreenPreviewWindow::~FullscreenPreviewWindow()
{
   // handleMouseContainment turns this off while the pointer is inside. A window destroyed in that
   // state would otherwise leave it off for the rest of the program.
   setAllowRevealLogsInBinView(true);
   EventTimeServer::deregisterForTimeEvents(this);
   if (canvas_) {
      // The widgets go before their canvas, and the canvas is taken off the toolkit's list of root
      // windows before it is deleted. The pointers left in overlays_ are stale from here on and
      // are merely cleared, not followed.
      deleteAllGlobs(true, canvas_);
      glib_removeRootWindow(canvas_);
      delete canvas_;
   }
   overlays_.clear();
   guards_.clear();
   handler_ = Zb::Ptr<iEventHandler>();
   // Released after the canvas, which was given this window as a raw pointer.
   videoWindow_ = Zb::Ptr<iRootVideoWindow>();
}

void FullscreenPreviewWindow::realize(const Zb::Ptr<iEventHandler>& handler, const Zb::Rectangle<int>& rect, bool overMainDisplay)
{
   const XY<int> size(rect.x1 - rect.x0, rect.y1 - rect.y0);
   setSize(size);
   iRootWindow::InitArgs args;
   args.size = size;
   args.position = XY<int>(rect.x0, rect.y0);
   args.eventHandler = handler;
   handler_ = handler;
   // Without a video window the canvas and overlays are not created either. The other methods
   // therefore test videoWindow_, canvas_ or controls_ before using them.
   videoWindow_ = OS()->windowMgr()->createVideoWindowFullscreen();
   if (!videoWindow_)
      return;
   canvas_ = new RootCanvas(videoWindow_.get(), this);
   canvas_->setShapeRegion(region_mkrect(0, 0, size.x, size.y));
   glib_addRootWindow(canvas_, handler);
   if (kOverlaysEnabled)
      createOverlays(rect);
   // Over the main display the overlays start fully opaque, without waiting for
   // handleMouseContainment to raise the opacity.
   if (overMainDisplay) {
      opacity_ = 1.0f;
      targetOpacity_ = 1.0f;
   }
   videoWindow_->realize(args);
}

void FullscreenPreviewWindow::setViewID(const Cookie& cookie)
{
   // There is no control panel when overlays are switched off, before realize, or after the panel
   // was deleted.
   if (!controls_)
      return;
   controls_->setVisible(cookie.kind() != Cookie::eInvalid);
}

// The rectangle is ignored: the window keeps the size that realize gave it.
void FullscreenPreviewWindow::setGeometry(const Zb::Rectangle<int>&)
{
}

// Drawing ---------------------------------------------------------------------------------------------

void FullscreenPreviewWindow::showImage(const Zb::Image::Surface& surface, Zb::Image::Polarity polarity)
{
   if (!videoWindow_)
      return;
   const Zb::Ptr<TimedTaskBase> timing = TimedTaskManager::getTimedTask("FullscreenPreviewWindow");
   timing->beginSection("acquire lock");
   {
      // The effects lock is taken before the back buffer is locked and is held until the buffer
      // has been released. Keep this order in any other code that needs both.
      CriticalSectionLock effects(Zb::FxResources::Manager::instance()->getCriticalSection());
      step(timing, "lock");
      Zb::Ptr<iVideoWindowBackBuffer> buffer = videoWindow_->lock(true);
      step(timing, "get renderer");
      // Without a buffer the picture is skipped. The section opened by the last step is still open
      // then, and the endSection at the bottom closes it on either path.
      if (buffer) {
         const XY<int> bufferSize = buffer->getSize();
         // addOverlays measures its black bars against this area, so it must be set before the
         // picture is drawn.
         area_ = Zb::Rectangle<int>(0, 0, bufferSize.x, bufferSize.y);
         step(timing, "show image");
         // Read again for each picture, so a change of the setting shows with the next one.
         setScaleToFit(SecondaryDisplay::instance()->isScaledToFit());
         Zb::Ptr<iGraphicPrimitivesRenderer> renderer = buffer->getPrimitivesRenderer(true);
         ViewportBase::showImage(renderer, surface, polarity, nullptr);
         step(timing, "invalidate1");
         // The renderer first, then the buffer: releasing the buffer shows the frame.
         renderer = Zb::Ptr<iGraphicPrimitivesRenderer>();
      }
      buffer = Zb::Ptr<iVideoWindowBackBuffer>();
   }
   timing->endSection();
}

void FullscreenPreviewWindow::addOverlays(Zb::Ptr<iGraphicPrimitivesRenderer> renderer, const Zb::Rectangle<int>& r,
                                          const Zb::Ptr<EffectContextRep>* context)
{
   const Zb::Rectangle<int>& a = area_;
   const NormalisedRGB black(0, 0, 0, 1);
   // Bars at the sides: with an area 1920 wide and a picture from x 240 to 1680, they cover 0 to
   // 240 and 1680 to 1920.
   if (r.x0 != a.x0) {
      const RectDescription bars[] = {RectDescription(Zb::Rectangle<int>(a.x0, a.y0, r.x0, a.y1), black),
                                      RectDescription(Zb::Rectangle<int>(r.x1, a.y0, a.x1, a.y1), black)};
      renderer->renderMulti(bars, 2);
   }
   if (r.y0 != a.y0 || r.y1 != a.y1) {
      // Both bars get the larger of the two gaps: with gaps of 131 above and 132 below, each is
      // 132 high.
      const int h = std::max(r.y0 - a.y0, a.y1 - r.y1);
      const RectDescription bars[] = {RectDescription(Zb::Rectangle<int>(a.x0, a.y0, a.x1, a.y0 + h), black),
                                      RectDescription(Zb::Rectangle<int>(a.x0, a.y1 - h, a.x1, a.y1), black)};
      renderer->renderMulti(bars, 2);
   }

   // Read once, so that all overlays in one picture share the same opacity even if a fade step
   // comes in between.
   const float opacity = opacity_.load();
   if (kOverlaysEnabled && canvas_ && treeChanges_ == 0 && opacity != 0.0f && !transportRunning()) {
      const Zb::Ptr<iShaderEffectBase> effect = Zb::FxResources::Manager::instance()->findEffect(L"null.fx");
      const float target = targetOpacity_.load();
      canvas_walk_postorder_oldest_first(canvas_, [&](Canvas* c) {
         const Zb::Ptr<iGPUImage> buffer = c->getOffscreenBuffer();
         const Zb::Ptr<iRegion> shape = c->getShapeRegion();
         // Canvases that are unmapped, or have no buffer or shape yet, are passed over; the walk
         // goes on with the others.
         if (!c->isMapped() || !buffer || !shape)
            return;
         // The canvas's own opacity scales the common one: 0.5 during a fade at 0.6 gives 0.3.
         const float alpha = c->getOpacity() * opacity;
         const XY<int> size = buffer->getSize();
         const Zb::Rectangle<int> bounds = shape->getBounds();
         ImageDescriptionEx description;
         description.image = buffer;
         description.source = FloatRect{0.0f, 0.0f, float(size.x), float(size.y)};
         description.destination = FloatRect{float(bounds.x0), float(bounds.y0), float(bounds.x1), float(bounds.y1)};
         description.useAlpha = c->hasAlphaChannel();
         // A shader only while the overlay is partly transparent (fading, or by its own opacity).
         if (alpha != target && effect) {
            description.technique = ShaderTechnique(effect, "Blend");
            description.technique.setShaderParamValue(LightweightString<char>("Opacity"), alpha);
            description.useAlpha = true;
         }
         // An opaque overlay is cut to its shape by the clip region. A blended one is drawn
         // unclipped, its transparency deciding what shows.
         renderer->setClipRegion(description.useAlpha ? Zb::Ptr<iRegion>() : shape);
         renderer->renderMulti(&description, 1);
      });
      // Clears the last overlay's clip, which would otherwise also cut what the base class draws
      // next.
      renderer->setClipRegion(Zb::Ptr<iRegion>());
   }
   ViewportBase::addOverlays(renderer, r, context);
}

void FullscreenPreviewWindow::requestFullRepaint() const
{
   if (!videoWindow_)
      return;
   const Zb::Rectangle<int> area = videoWindow_->getUserArea();
   videoWindow_->requestRepaint(region_mkrect(0, 0, area.x1 - area.x0, area.y1 - area.y0));
}

// Overlays -----------------------------------------------------------------------------------------------

int FullscreenPreviewWindow::handleEvent(Event& event)
{
   if (event.type_ == eTimeTick) {
      const float target = targetOpacity_.load();
      float opacity = opacity_.load();
      // Without fading, the handlers set both opacities together, so ticks normally end here
      // without a repaint.
      if (opacity == target)
         return 1;
      // Moves at most 0.2 a tick, so a full fade takes about five. The clamp makes it land exactly
      // on the target, which the equality test above relies on to stop.
      opacity = target > opacity ? std::min(target, opacity + 0.2f) : std::max(target, opacity - 0.2f);
      opacity_ = opacity;
      if (!transportRunning())
         requestFullRepaint();
      return 1;
   }
   if (event.type_ == eMouseWheel) {
      // The wheel acts on the play machine only while the transport is stopped, but the event
      // counts as handled either way.
      if (!transportRunning())
         if (const Zb::Ptr<Vob> machine = Vob::getPlayMachine())
            handleMouseWheelEvent(machine, event.mouse_.wheel);
      return 1;
   }
   return 0;
}

void FullscreenPreviewWindow::handleMouseContainment(bool inside)
{
   // Recorded even while the transport runs, because handlePlayStateChange needs it to decide
   // whether to bring the overlays back.
   containsMouse_ = inside;
   targetOpacity_ = inside ? 1.0f : 0.0f;
   if (!kOverlayFade)
      opacity_ = targetOpacity_.load();
   if (!transportRunning())
      setOverlaysVisible(inside);
   setAllowRevealLogsInBinView(!containsMouse_.load());
}

int FullscreenPreviewWindow::handlePlayStateChange(const NotifyMsg& message)
{
   const Zb::Ptr<PlayStateServer::Message> state = message.getData<PlayStateServer::Message>();
   if (!state)
      return 0;
   // State 0 hides the overlays at once, without a fade. State 1 brings them back only if the
   // pointer is inside; other states change nothing.
   if (state->state() == 0) {
      opacity_ = 0.0f;
      targetOpacity_ = 0.0f;
      setOverlaysVisible(false);
   } else if (state->state() == 1 && containsMouse_.load()) {
      targetOpacity_ = 1.0f;
      if (!kOverlayFade)
         opacity_ = 1.0f;
      setOverlaysVisible(true);
   }
   return 0;
}

void FullscreenPreviewWindow::setOverlaysVisible(bool visible)
{
   CriticalSectionLock hold(SecondaryDisplay::instance()->getLock());
   // Redraws are held back until all overlays have changed, so they appear or vanish together.
   Drawable::disableRedraws();
   for (Glob* overlay : overlays_) {
      overlay->setVisible(visible);
      if (visible)
         overlay->redraw();
   }
   Drawable::enableRedraws();
}

void FullscreenPreviewWindow::deleteWidget(Glob* widget)
{
   const TreeChange change(*this);
   const auto found = std::find(overlays_.begin(), overlays_.end(), widget);
   // A widget that is not among the overlays is left alone and not deleted, which makes a second
   // call for the same widget harmless.
   if (found == overlays_.end())
      return;
   overlays_.erase(found);
   // controls_ and thumbStrip_ are second pointers to widgets in the list and must be cleared
   // along with it, or later handlers would use a deleted widget.
   if (widget == controls_)
      controls_ = nullptr;
   if (widget == thumbStrip_)
      thumbStrip_ = nullptr;
   if (is_good_glob_ptr(widget))
      delete widget;
}

namespace {

// The black surround of the overlay panels: width 2g, opacity 0.5, all four sides.
void blackSurround(GlobCreationInfo& args)
{
   args.setWidgetSurround(0, 2 * UifStd::getWidgetGap(), 0, 0, 0.5, 15);
}

} // namespace

void FullscreenPreviewWindow::createOverlays(const Zb::Rectangle<int>& rect)
{
   const int w = rect.x1 - rect.x0;
   const int height = rect.y1 - rect.y0;
   const int r = UifStd::getRowHeight();
   Drawable::disableRedraws();
   {
      Glib::StateSaver saver;
      const Zb::Ptr<Vob> machine = Vob::getPlayMachine();

      // The control panel along the bottom edge: the console on the left, the time strip on
      // the right, both centred in its height.
      BaseControls::InitArgs panelArgs(w, 2 * r);
      panelArgs.canvas = canvas_;
      panelArgs.placement = Glob::BottomLeft(0, 0);
      blackSurround(panelArgs);
      auto* panel = new BaseControls(panelArgs);
      panel->setResizable(false);
      panel->setMovable(false);
      ViewerConsole::InitArgs consoleArgs(machine, 2);
      consoleArgs.setWidgetSurround(0, 0, 0, 0, 0.2, 0);
      auto* console = panel->createChild<FullscreenViewerConsole>(
         consoleArgs, Glob::BottomLeft(r / 2, (2 * r - consoleArgs.height) / 2));
      TimecodeRuler::InitArgs stripArgs(machine, 1);
      // Both outer margins are r / 2 rounded down, so r is made even to match their sum. With w
      // 1920, a console 400 wide and r 25, the strip is 1920 - 400 - 24 = 1496 wide and starts at
      // 412, just where the console ends. A narrow window gives 0, not a negative width.
      stripArgs.width = std::max(0, w - console->width() - (r & ~1));
      stripArgs.height = TimecodeRuler::calcHeight();
      stripArgs.setWidgetSurround(3, 15, 0, 0, 0.3, 0);
      auto* strip = panel->createChild<TimeStrip>(
         stripArgs, Glob::BottomLeft(w - r / 2 - stripArgs.width, (2 * r - stripArgs.height) / 2));
      // The window colours of shade 4: the strip stands out from the panel.
      strip->setWindowShade(4);
      panel->setConsole(console);
      panel->setTimeStrip(strip);
      VobManager::addStickyClient(console, 2);
      VobManager::addStickyClient(strip, 2);
      overlays_.push_back(panel);
      controls_ = panel;

      // The close button in the top-right corner, r in from both edges.
      const Zb::Ptr<iHostImage> picture = ImageServices::loadImage(getIconPath(L"close.png"));
      // Without the picture the button has no width but keeps a row's height.
      const XY<int> size = picture ? picture->getSize() : XY<int>(0, r);
      FloatingImageButton::InitArgs closeArgs(picture, UIString(999999), size.x, size.y);
      closeArgs.canvas = canvas_;
      closeArgs.placement = Glob::BottomLeft(w - r - size.x, height - r - size.y);
      auto* close = new FloatingImageButton(closeArgs);
      close->setCallback(WidgetCallback(makeUIThreadCallback(this, &FullscreenPreviewWindow::handleClose, false),
                                        LightweightString<char>("close")));
      if (close->getImage()) {
         close->canvas()->setImage(close->getImage());
         // With an alpha channel set, addOverlays blends the button instead of clipping it to its
         // shape.
         close->canvas()->setAlphaChannel(true);
      }
      overlays_.push_back(close);

      // If the window is built while the transport runs, the overlays start hidden and wait for a
      // play-state change.
      if (transportRunning())
         setOverlaysVisible(false);
      // Without a play machine there is nothing to control, so the panel is hidden while the close
      // button stays.
      if (!machine)
         panel->setVisible(false);
   }
   Drawable::enableRedraws();
}

int FullscreenPreviewWindow::thumbStripHeight()
{
   // A row of one tile of the strip's size.
   Zb::Ptr<BinData> bin(new BinData(Cookie()));
   const Zb::Ptr<Vob> machine = Vob::getPlayMachine();
   // The item only serves for measuring; an empty cookie stands in when there is no play machine.
   bin->addItem(machine ? machine->getCookie() : Cookie(), 0.0);
   return TilesView::calcSizeFor(bin, true, 2).y;
}

int FullscreenPreviewWindow::handleMouseMove(const NotifyMsg&)
{
   if (!videoWindow_ || !kOverlaysEnabled || transportRunning())
      return 0;
   const XY<int> window = videoWindow_->getSize();
   const int r = UifStd::getRowHeight();
   const int h = thumbStripHeight();
   const XY<int> at = glib_getMousePos();
   const bool inside = glib_getMouseCanvas() == canvas_ && at.x >= 0 && at.y >= 0 && at.x < window.x && at.y < window.y;
   // Heights count up from the bottom edge, so this is a thin zone along the top. With a 1920 by
   // 1080 window and r 24, the strip opens above y 1068 and left of x 1776, keeping clear of the
   // corner with the close button.
   if (inside && at.y > window.y - r / 2 && at.x < window.x - 6 * r) {
      if (thumbStrip_)
         return 0;
      const Zb::Ptr<BinData> source = ThumbStrip::getBinSource();
      if (!source)
         return 0;
      // The strip gets a bin of its own, filled with the source's cookies and times, rather than
      // the source bin itself.
      Zb::Ptr<BinData> bin(new BinData(Cookie()));
      for (uint32_t i = 0, n = source->numItems(0); i < n; ++i) {
         const BinData::Item item = source->getItem(i);
         bin->addItem(item.cookie, item.time);
      }
      const XY<int> tile = ImageSizeUtils::calcTileSize(2, true, !ImageSizeUtils::compactTiles());
      ThumbStrip::InitArgs args(bin, 1, tile, true, window.x, h);
      args.setting = 24;
      const Zb::Ptr<Vob> machine = Vob::getPlayMachine();
      args.current = machine ? machine->getCookie() : Cookie();
      args.canvas = canvas_;
      args.placement = Glob::BottomLeft(0, window.y - h);
      blackSurround(args);
      // Declared before the strip is built and lasting to the end of the block, so the strip is
      // not composited until it is complete and listed in overlays_.
      const TreeChange change(*this);
      Drawable::disableRedraws();
      auto* strip = new ThumbStrip(args);
      strip->setResizable(false);
      strip->setMovable(false);
      Drawable::enableRedraws();
      overlays_.push_back(strip);
      thumbStrip_ = strip;
   } else if (thumbStrip_ && (!inside || at.y < window.y - h)) {
      deleteWidget(thumbStrip_);
      thumbStrip_ = nullptr;
   }
   return 0;
}

int FullscreenPreviewWindow::handleClose(const NotifyMsg&)
{
   // Closing goes through SecondaryDisplay, which is asked to toggle the visibility; the window
   // does not delete itself inside its own button's callback.
   SecondaryDisplay::instance()->toggleVisibility();
   return 0;
}
