/*
 * Shows the editor's output in a window on a chosen monitor and remembers for the next start
 * whether it was open. A picture reaches the window by two paths: an output notice draws it and
 * stores it, and a paint event draws the stored one again, or a splash picture while there is
 * none. The window and both pictures are shared between threads under lock_, while windows are
 * built and destroyed outside it. init() has to run before the preview is used, as it finds the
 * monitors and registers the preview with the play manager.
 */
#include "project/rooms/SecondaryDisplay.h"

#include "OS/GraphicPrimitives.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "OS/iWindowManager.h"
#include "Zb/Callback.h"
#include "outside/editing/EditManager.h"
#include "outside/editorpanels/TileView.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/media/ImageRenderTask.h"
#include "outside/media/OutputMonitorUtils.h"
#include "outside/media/SourceImageGrabber.h"
#include "outside/media/TransitStatus.h"
#include "outside/media/UifPlayManager.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/RootWindowEventHandler.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Log.h"
#include "project/rooms/FullscreenPreviewWindow.h"
#include "project/texts/EditorTexts.h"
#include "project/texts/LobbyTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Written as 2 for open and 0 for closed. Reading compares with 2 alone, so an absent entry or
// another value counts as closed.
constexpr const char* kDisplayModeKey = "monitorDisplayMode";
constexpr const char* kConfigurationSection = "Configuration";
// "monitorDisplayMode" while the preview is open.
constexpr int kDisplayModeOpen = 2;
// Inclusive limit: a second press 400 ms after the first still counts, one at 401 ms does not.
constexpr uint32_t kCloseDoubleClickMs = 400;

} // namespace

// MessageHandler ---------------------------------------------------------------------------------

namespace {

// Queued by MessageHandler and run at a later turn of the main thread, when the mouse event that
// asked for it has been left.
class CloseAction : public iExecutableAction
{
public:
   void execute() override
   {
      // The preview may have been closed since this was queued, and a toggle would then open it
      // again.
      if (SecondaryDisplay::instance()->isVisible())
         SecondaryDisplay::instance()->toggleVisibility();
   }
};

} // namespace

// The video window's input: the toolkit's handling, then the double click that closes the
// preview, and paints that show the picture again.
class SecondaryDisplay::MessageHandler : public RootWindowEventHandler
{
public:
   explicit MessageHandler(SecondaryDisplay* display) : display_(display) {}

   int handleEvent(const MouseEvent& event) override
   {
      // Static, so the last press outlives the handler: the handler of a newly opened window
      // starts from the press its predecessor saw.
      static MouseEvent lastMouseClick;
      static bool doubleClicked = false;
      // The toolkit handles the event first, and its result is returned whatever the double-click
      // test below finds.
      const int result = RootWindowEventHandler::handleEvent(event);
      if (event.type_ == MouseEvent::eLeftDown) {
         // Only presses on this window's own canvas count.
         if (getRootCanvas() && glib_getMouseCanvas() == getRootCanvas()) {
            // Kept as an unsigned 32-bit difference, which stays right when the counter wraps:
            // from 0xFFFFFF00 to 0x00000050 gives 0x150, that is 336 ms.
            const uint32_t since = event.time_ - lastMouseClick.time_;
            const int dx = event.position_.x - lastMouseClick.position_.x;
            const int dy = event.position_.y - lastMouseClick.position_.y;
            // Squared as doubles, so distant points cannot overflow an int. The result is cut to
            // whole units: 3 across and 4 down give 5.
            const int distance = int(std::sqrt(double(dx) * dx + double(dy) * dy));
            // A stored time of 0 stands for no earlier press. The distance must be less than the
            // widget gap, so with a gap of 5 a move of 5 is already too far.
            if (lastMouseClick.time_ != 0 && since <= kCloseDoubleClickMs && distance < UifStd::getWidgetGap())
               doubleClicked = true;
            // The second press of a pair is stored too, so a quick third press pairs with it and
            // may queue another close; CloseAction's visibility check makes that harmless to a
            // closed preview.
            lastMouseClick = event;
         }
      } else if (event.type_ == MouseEvent::eLeftUp && doubleClicked) {
         // Cleared before queueing, so one double click asks for one close. Closing starts at the
         // release, not at the second press.
         doubleClicked = false;
         // At the next turn: closing here would destroy the window inside its own event.
         executeInMainThread(Zb::Ptr<iExecutableAction>(new CloseAction));
      }
      return result;
   }
   using RootWindowEventHandler::handleEvent;

   int handleEvent(const PaintEvent&) override
   {
      display_->onPaint();
      return 0;
   }

private:
   SecondaryDisplay* display_;
};

// SecondaryDisplay -----------------------------------------------------------------------------------

SecondaryDisplay* SecondaryDisplay::instance()
{
   // The language runs this initialisation once. The constructor must therefore not call
   // instance(), directly or through what it calls, as entering it again before it ends is
   // undefined.
   static SecondaryDisplay* const display = new SecondaryDisplay;
   return display;
}

SecondaryDisplay::SecondaryDisplay() : scaleToFit_("Fullscreen preview scale", true)
{
   // Never destroyed, and never held by a Zb::Ptr: the play manager, the notices and the
   // shut-down keep plain pointers to it.
   guards_.push_back(OutputMonitorUtils::registerForImageChangeNotifications(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<SecondaryDisplay, NotifyMsg, int>(
         this, &SecondaryDisplay::handleOutputImage))));
   guards_.push_back(EditManager::registerNotification(
      makeUIThreadCallback(this, &SecondaryDisplay::handleProjectExit, true), EditManager::projExitMsgType_));
   VobManager::instance();
   guards_.push_back(VobManager::machineNotifier().addListener(
      makeUIThreadCallback(this, &SecondaryDisplay::handleFocusChange, true), VobManager::focusChangeMsgType_));
   lock_ = OS()->threadMgr()->createCriticalSection(0);
   Shutdown::addCallback(new Shutdown::MethodCallback<SecondaryDisplay>(this, &SecondaryDisplay::shutdown), 100);
}

SecondaryDisplay::~SecondaryDisplay() = default;

void SecondaryDisplay::startup()
{
   Journal::record("SecondaryDisplay::startup");
   instance()->init();
}

void SecondaryDisplay::init()
{
   initGeometry();
   // An open preview comes back only if there are still two monitors. With one it would cover the
   // main display as soon as the program starts.
   if (UserConfig().getValue(kConfigurationSection, kDisplayModeKey, 0) == kDisplayModeOpen && monitors_.size() >= 2)
      createWindow();
   UifPlayManager::instance()->setFullscreenPreview(this);
}

void SecondaryDisplay::registerCommands()
{
   Journal::record("SecondaryDisplay::registerCommands");
   CommandMap* map = CommandMap::instance();
   // F11 and F12.
   map->registerCommand(
      CommandMapRec("ToggleFullScreen", Cmd::Function(&SecondaryDisplay::toggleFullScreen),
                    Cmd::Presentation(UIString(EditorTexts::kPreviewMonitor), UIString(EditorTexts::kPreviewMonitorDescription),
                                      UIString(LobbyTexts::kProjects)),
                    eCmdScopeNudge, {MapItem(0, 0, 0x08000045), MapItem(0, 0, 0x08000046)}));
   map->registerCommand(CommandMapRec("ToggleFullScreenScale", Cmd::Function(&SecondaryDisplay::toggleFullScreenScale)));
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

// Monitors and geometry ------------------------------------------------------------------------------

unsigned short SecondaryDisplay::getMonitorIndex() const
{
   if (monitors_.size() < 2)
      return 0;
   // The default is one past the last index on purpose, so a missing preference fails the range
   // test and falls to the search below. With two monitors and nothing stored, 2 is not below 2,
   // and the first monitor that is not primary is taken. A stored -1 is masked to 65535 and goes
   // the same way.
   const auto stored =
      static_cast<unsigned short>(prefs().getPreference("Fullscreen preview monitor", int(monitors_.size())) & 0xFFFF);
   if (stored < monitors_.size())
      return stored;
   for (size_t i = 0; i < monitors_.size(); ++i)
      if (!monitors_[i].primary)
         return static_cast<unsigned short>(i);
   // Every monitor the main one does not happen with the OS layer's list; the first serves.
   return 0;
}

void SecondaryDisplay::setMonitorIndex(unsigned short index)
{
   prefs().setPreference("Fullscreen preview monitor", int(index));
   initGeometry();
   if (isVisible()) {
      // A window gets its geometry when it is realized, so moving it means closing it and opening
      // another. The stored mode goes to 0 and back to 2 on the way.
      toggleVisibility();
      toggleVisibility();
   }
}

void SecondaryDisplay::initGeometry()
{
   monitors_.clear();
   monitors_ = Glib::getMonitors();
   // With no monitor reported the rectangle stays at the origin and has no size unless the
   // configuration gives one.
   geometry_ = Zb::Rectangle<int>(0, 0, 0, 0);
   if (!monitors_.empty()) {
      const iSystemInfo::Rect& m = monitors_[getMonitorIndex()].monitor;
      geometry_ = Zb::Rectangle<int>(m.left, m.top, m.right, m.bottom);
   }
   // Only the size can be overridden: the corner stays where the monitor's is.
   geometry_.x1 = geometry_.x0 + config_int("fsw", std::abs(geometry_.x1 - geometry_.x0));
   // For a monitor from 0 to 1080, a configured height of 720 gives y1 = 720 and a size_.y of 720;
   // without one the height stays 1080.
   geometry_.y1 = geometry_.y0 + config_int("fsh", std::abs(geometry_.y1 - geometry_.y0));
   size_ = XY<int>(std::abs(geometry_.x1 - geometry_.x0), std::abs(geometry_.y1 - geometry_.y0));
}

// Opening and closing ----------------------------------------------------------------------------------

bool SecondaryDisplay::isVisible() const
{
   CriticalSectionLock hold(lock_);
   return window_.isValid();
}

bool SecondaryDisplay::obscuresUserInterface() const
{
   CriticalSectionLock hold(lock_);
   return window_ && coversMainDisplay();
}

bool SecondaryDisplay::coversMainDisplay() const
{
   const unsigned short index = getMonitorIndex();
   return monitors_.size() < 2 || (index < monitors_.size() && monitors_[index].primary);
}

bool SecondaryDisplay::containsMouse() const
{
   CriticalSectionLock hold(lock_);
   if (!window_)
      return false;
   // obscuresUserInterface() takes lock_ again while it is held here, so the lock has to be
   // recursive.
   if (window_->containsMouse() || obscuresUserInterface())
      return true;
   // The toolkit hears of the pointer only through events; the pointer's place on the
   // screens says it at once. Monitor rectangles count down from the main display's top.
   const auto main = std::find_if(monitors_.begin(), monitors_.end(),
                                  [](const iSystemInfo::MonitorInfo& m) { return m.primary; });
   // Without a main display there is no bottom edge to turn the pointer's height over with, so the
   // answer is no.
   if (main == monitors_.end())
      return false;
   const XY<int> at = OS()->windowMgr()->getMousePosition();
   // The pointer's height counts up from the bottom and is turned over here: with a main display
   // 1080 high, a pointer at 1000 becomes y = 80, near the top.
   const int y = main->monitor.bottom - at.y;
   // The right and bottom edges are left out, so a pointer at x = 1920 belongs to a monitor
   // starting there and not to one ending there.
   return at.x >= geometry_.x0 && at.x < geometry_.x1 && y >= geometry_.y0 && y < geometry_.y1;
}

void SecondaryDisplay::toggleVisibility()
{
   if (!isVisible()) {
      TransitStatus* transport = TransitStatus::manager();
      if (transport->getState() == 1 && transport->getSecondState() == 0)
         transport->stop();
      // Monitors may have changed since the last opening, so they are listed again before the
      // window takes its geometry.
      initGeometry();
      // Done before the window exists, so that its first paint can find a picture instead of
      // falling back to the splash.
      renderStillIfNeeded();
      createWindow();
   } else {
      releaseWindow();
      // Only the first close shows the cursor: the flag starts false and nothing here sets it
      // back.
      if (!cursorRestored_) {
         cursorRestored_ = true;
         OS()->windowMgr()->showMouseCursor(true);
      }
   }
   // Comes last because it stores what isVisible() reports after the change.
   writeDisplayMode();
}

void SecondaryDisplay::writeDisplayMode()
{
   UserConfig().setValue(kConfigurationSection, kDisplayModeKey, isVisible() ? kDisplayModeOpen : 0);
}

void SecondaryDisplay::renderStillIfNeeded()
{
   {
      CriticalSectionLock hold(lock_);
      // Any valid picture wider than a tile is kept. One without a GPU surface is kept as well,
      // since isThumbnail() answers false for null.
      if (lastImage_.valid() && !isThumbnail(Zb::Ptr<iImage>(lastImage_.getGPUSurface())))
         return;
   }
   // The lock is free from here until the result is stored, so output notices need not wait for
   // the rendering. Each early return leaves lastImage_ as it was.
   const Zb::Ptr<Vob> machine = Vob::getPlayMachine();
   if (!machine)
      return;
   const EditPtr edit = machine->getEdit();
   if (!edit)
      return;
   const EditGraphIterator view = ImageRenderTask::makeIterator(edit, 0, machine->getCurrentTime(1));
   if (!view.valid())
      return;
   Zb::Ptr<ImageRenderTask> task(new ImageRenderTask(view, -1, -1));
   if (!task->renderStill() || !task->getSurface().valid())
      return;
   CriticalSectionLock hold(lock_);
   lastImage_ = task->getSurface();
   lastPolarity_ = Zb::Image::ePolarityStill;
}

bool SecondaryDisplay::createWindow()
{
   // Made whole before the output thread can see it, and outside the lock: its widgets join
   // notifiers whose notices take the lock.
   Zb::Ptr<FullscreenPreviewWindow> window(new FullscreenPreviewWindow());
   // A paint that arrives during this call finds no window in window_, and onPaint() then draws
   // nothing.
   window->realize(Zb::Ptr<iEventHandler>(new MessageHandler(this)), geometry_, coversMainDisplay());
   CriticalSectionLock hold(lock_);
   // The calls in this class come with no window held. Assigning over a held one would let go of
   // it under the lock, which releaseWindow() takes care to avoid.
   window_ = window;
   return window_.isValid();
}

void SecondaryDisplay::releaseWindow()
{
   // Taken away under the lock, so no picture is being drawn into it; deleted outside it, as
   // its widgets leave notifiers whose notices take the lock.
   Zb::Ptr<FullscreenPreviewWindow> window;
   {
      CriticalSectionLock hold(lock_);
      window = std::move(window_);
      // Set empty explicitly, so the result does not depend on what the pointer's move leaves
      // behind.
      window_ = Zb::Ptr<FullscreenPreviewWindow>();
   }
}

Zb::Ptr<FullscreenPreviewWindow> SecondaryDisplay::getWindow() const
{
   CriticalSectionLock hold(lock_);
   return window_;
}

Zb::Image::Surface SecondaryDisplay::getLastImage() const
{
   CriticalSectionLock hold(lock_);
   return lastImage_;
}

bool SecondaryDisplay::isThumbnail(const Zb::Ptr<iImage>& image)
{
   // A picture that is not on the GPU is no thumbnail of the bins'.
   if (!image)
      return false;
   // Width alone decides, and an equal width counts: with tiles 160 wide, a picture of 160 is a
   // thumbnail and one of 161 is not.
   return image->getSize().x <= Zb::ImageSize::getDefaultTileSize().x;
}

// Pictures ------------------------------------------------------------------------------------------

int SecondaryDisplay::handleOutputImage(const NotifyMsg& message)
{
   // Held through the drawing as well, so releaseWindow() on another thread waits until
   // showImage() has returned.
   CriticalSectionLock hold(lock_);
   if (!window_) {
      // Nothing is kept while closed, so the next opening renders a current still instead of
      // showing an old picture.
      lastImage_ = Zb::Image::Surface();
      return 0;
   }
   const Zb::Ptr<iOutputImage> image = message.getData<iOutputImage>();
   if (!image)
      return 0;
   // A transient picture is accepted only while there is nothing else to show; it never replaces a
   // stored one.
   if (image->isTransient() && lastImage_.valid())
      return 0;
   // This looks at the picture before the new one: the first picture leaves the splash in place
   // and the second lets it go. getSplashScreenImage() builds it again when it is next needed.
   if (lastImage_.valid())
      splashImage_ = Zb::Ptr<iGPUImage>();
   const Zb::Image::Surface surface = image->getSurface();
   const Zb::Image::Polarity polarity = image->getPolarity();
   window_->showImage(surface, polarity);
   lastImage_ = surface;
   lastPolarity_ = polarity;
   return 0;
}

void SecondaryDisplay::onPaint()
{
   CriticalSectionLock hold(lock_);
   if (!window_)
      return;
   // The stored picture is repainted as a still, whatever polarity it arrived with.
   if (lastImage_.valid())
      window_->showImage(lastImage_, Zb::Image::ePolarityStill);
   else
      window_->showImage(Zb::Image::makeWrapper(getSplashScreenImage()), Zb::Image::ePolarityStill);
}

Zb::Ptr<iGPUImage> SecondaryDisplay::getSplashScreenImage()
{
   CriticalSectionLock hold(lock_);
   if (splashImage_)
      return splashImage_;
   const Zb::Ptr<iGPUImage> image = OS()->mediaServices()->createGPUSurface(size_, iGPUImage::eRGBA8);
   if (!image) {
      Log("SecondaryDisplay::getSplashScreenImage() : Failed to create image (%dx%d)\n", size_.x, size_.y);
      // Nothing is stored on failure, so the next paint without a picture tries again.
      return {};
   }
   if (const Zb::Ptr<iGraphicPrimitivesRenderer> renderer = image->getPrimitivesRenderer(true)) {
      const RectDescription black(Zb::Rectangle<int>(0, 0, size_.x, size_.y), NormalisedRGB(0, 0, 0, 1));
      renderer->renderMulti(&black, 1);
      const Zb::Ptr<iHostImage> logo = ImageServices::loadImage(getIconsDirectory() + LightweightString<wchar_t>(L"logo.png"));
      // A logo that cannot be loaded or copied to the GPU is left out, and the plain black picture
      // is still kept and used.
      if (const Zb::Ptr<iGPUImage> gpuLogo = logo ? OS()->mediaServices()->copyToGPU(logo, iGPUImage::eRGBA8) : Zb::Ptr<iGPUImage>()) {
         const XY<int> logoSize = logo->getSize();
         const int dx = size_.x - logoSize.x, dy = size_.y - logoSize.y;
         // Half the spare room goes on each side: a 400x200 logo on 1920x1080 starts at (760,
         // 440). A logo 2000 wide would start at -40.
         ImageDescription description(Zb::Ptr<iImageBase>(gpuLogo), XY<int>(dx / 2, dy / 2), true);
         renderer->renderMulti(&description, 1);
      }
   }
   splashImage_ = image;
   return splashImage_;
}

void SecondaryDisplay::toggleScaleToFit()
{
   scaleToFit_ = !bool(scaleToFit_);
   // Repainted at once, as otherwise a stopped picture would stay as it was until the next paint
   // or output notice.
   if (isVisible())
      onPaint();
}

// Notices ---------------------------------------------------------------------------------------------

int SecondaryDisplay::handleProjectExit(const NotifyMsg&)
{
   // In the lobby the notice is ignored and the stored picture stays.
   if (EditManager::inLobby())
      return 0;
   CriticalSectionLock hold(lock_);
   lastImage_ = Zb::Image::Surface();
   // With the picture just cleared this shows the splash, or does nothing when no window is open.
   // It takes the held lock a second time.
   onPaint();
   return 0;
}

int SecondaryDisplay::handleFocusChange(const NotifyMsg&)
{
   CriticalSectionLock hold(lock_);
   if (!window_) {
      lastImage_ = Zb::Image::Surface();
      return 0;
   }
   const Zb::Ptr<Vob> machine = Vob::getPlayMachine();
   // Without a play machine the window is given an empty Cookie, so it does not keep the previous
   // view's.
   window_->setViewID(machine ? machine->getCookie() : Cookie());
   if (!machine)
      return 0;
   const EditPtr edit = machine->getEdit();
   // For an audio-only recording a tiny black picture replaces the last one. It is only stored
   // here and appears with the next paint.
   if (edit && edit->isAudioOnlyRecording())
      lastImage_ = Zb::Image::createBlackGPUSurface(XY<int>(2, 2), 3);
   return 0;
}

bool SecondaryDisplay::isEnabled(const NotifyMsg&)
{
   CriticalSectionLock hold(lock_);
   if (!window_)
      lastImage_ = Zb::Image::Surface();
   return window_.isValid();
}

void SecondaryDisplay::shutdown(Shutdown::eExitType)
{
   // Outside the lock: a notice may be running on another thread, holding its notifier's lock
   // and waiting for ours.
   guards_.clear();
   // Called directly, as toggleVisibility() would also store the mode as closed, and a preview
   // left open would not come back at the next start.
   releaseWindow();
}
