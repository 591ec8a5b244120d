#include "outside/toolkit/RootWindowEventHandler.h"
#include "outside/utility/WrappedData.h"

#include "OS/GraphicPrimitives.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iHostImage.h"
#include "OS/iOperatingSystem.h"
#include "OS/iRootWindow.h"
#include "OS/iUtils.h"
#include "OS/iWindowManager.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/GlibState.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/UIThreadCallback.h"

#include <cstdint>
#include <cstdlib>

namespace {

LightweightString<char> utf8(const LightweightString<wchar_t>& text)
{
   return OS()->utils()->toUTF8(text);
}

// OS button bits (right 1, left 2) to the toolkit's (left 1, right 2).
unsigned toolkitButtons(int32_t osButtons)
{
   unsigned b = 0;
   if (osButtons & MouseEvent::eLeftButton)
      b |= 1;
   if (osButtons & MouseEvent::eRightButton)
      b |= 2;
   return b;
}

uint32_t mouseType(int32_t osType)
{
   switch (osType) {
   case MouseEvent::eLeftUp:
      return eMouseLeftRelease;
   case MouseEvent::eLeftDown:
      return eMouseLeftPress;
   case MouseEvent::eRightUp:
      return eMouseRightRelease;
   case MouseEvent::eRightDown:
      return eMouseRightPress;
   case MouseEvent::eOtherUp:
      return eMouseOtherRelease;
   case MouseEvent::eOtherDown:
      return eMouseOtherPress;
   case MouseEvent::eWheel:
      return eMouseWheel;
   default:
      return eMouseMove;
   }
}

// The wallpaper image, fetched again only when the size changes and changes are allowed.
struct WallpaperCache
{
   Zb::Ptr<iHostImage> image;
   XY<int> size;
   bool fetched = false;
};

WallpaperCache& wallpaperCache()
{
   static auto* cache = new WallpaperCache;
   return *cache;
}

// An opaque image has the same bytes with straight or premultiplied alpha: marked
// premultiplied once, it is drawn as it is instead of being checked on every paint.
void markOpaqueAsPremultiplied(iHostImage& image)
{
   if (image.isAlphaPreMultiplied())
      return;
   const Zb::Ptr<iPixelGuard> pixels = image.lock();
   if (!pixels || !pixels->getPixels())
      return;
   const XY<int> size = pixels->getSize();
   const int stride = pixels->getStride();
   if (stride < size.x * 4)
      return;
   const auto* base = static_cast<const uint8_t*>(pixels->getPixels());
   for (int y = 0; y < size.y; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(base + size_t(y) * size_t(stride));
      uint32_t all = 0xFF000000u;
      for (int x = 0; x < size.x; ++x)
         all &= row[x];
      if (all != 0xFF000000u)
         return;
   }
   image.setAlphaIsPreMultiplied(true);
}

} // namespace

void GlibState::forgetWallpaperImage()
{
   wallpaperCache() = WallpaperCache();
}

Zb::Ptr<iHostImage> GlibState::wallpaperImage(const XY<int>& size)
{
   WallpaperCache& cache = wallpaperCache();
   const Zb::Ptr<iWallpaperProvider> provider = GlibState::wallpaper();
   if (!provider)
      return Zb::Ptr<iHostImage>();
   if (!cache.fetched || (cache.size != size && glib_rootTextureChangeEnabled())) {
      cache.image = provider->load(size);
      if (cache.image)
         markOpaqueAsPremultiplied(*cache.image);
      cache.size = size;
      cache.fetched = true;
   }
   return cache.image;
}

RootWindowEventHandler::RootWindowEventHandler() : stamp_(IdStamp::make())
{
   EventHandlerExistenceCheck::noteAlive(stamp_);
}

RootWindowEventHandler::~RootWindowEventHandler()
{
   EventHandlerExistenceCheck::noteGone(stamp_);
}

uint32_t RootWindowEventHandler::countClick(uint32_t type, const MouseEvent& event)
{
   const uint32_t button = type & 0xF0u;
   if (type & 0x2u) {
      // Records the windows make up carry no time: they never pair.
      const bool second = lastPressType_ == type && event.time_ != 0 && lastPressTime_ != 0 &&
                          event.time_ - lastPressTime_ <= kDoubleClickMs &&
                          std::abs(event.position_.x - lastPressPosition_.x) <= kDoubleClickDistance &&
                          std::abs(event.position_.y - lastPressPosition_.y) <= kDoubleClickDistance;
      if (second) {
         lastPressType_ = 0;
         doubleReleaseType_ = button;
         return type | eDoubleClickBit;
      }
      lastPressType_ = type;
      lastPressTime_ = event.time_;
      lastPressPosition_ = event.position_;
      doubleReleaseType_ = 0;
      return type;
   }
   if (doubleReleaseType_ == button) {
      doubleReleaseType_ = 0;
      return type | eDoubleClickBit;
   }
   return type;
}

int RootWindowEventHandler::handleEvent(const MouseEvent& event)
{
   uint32_t type = mouseType(event.type_);
   if (type != eMouseMove && type != eMouseWheel)
      type = countClick(type, event);
   Event e(type);
   int height = GlibState::rootGlob()->height();
   if (rootCanvas_ && rootCanvas_->getWindow()) {
      const Zb::Rectangle<int> area = rootCanvas_->getWindow()->getUserArea();
      height = area.y1 - area.y0;
   }
   e.mouse_.root = XY<int>(event.position_.x, height - event.position_.y);
   e.root_ = rootCanvas_;
   GlibState::setMouseRoot(rootCanvas_ ? rootCanvas_ : glib_rootcanvas(), e.mouse_.root);
   e.mouse_.buttons = toolkitButtons(event.buttons_);
   e.mouse_.wheel = event.wheelDelta_;
   e.time_ = event.time_;
   // The mouse record has no modifiers: the keys held now, for presses, releases and the
   // wheel (Shift extends a selection, Control with the wheel zooms); moves need none.
   if (iWindowManager* windows = type != eMouseMove ? OS()->windowMgr() : nullptr)
      for (uint32_t modifier : {KeyEvent::eCommand, KeyEvent::eShift, KeyEvent::eControl, KeyEvent::eOption})
         if (windows->isKeyPressed(modifier))
            e.keyboard_.modifiers |= modifier;
   // The buttons as they are after this event.
   unsigned held = e.mouse_.buttons;
   if (mouse_down_event(e))
      held |= (e.type_ & 0x20) ? 1u : (e.type_ & 0x40) ? 2u : 4u;
   else if (mouse_up_event(e))
      held &= ~((e.type_ & 0x20) ? 1u : (e.type_ & 0x40) ? 2u : 4u);
   GlibState::setMouseButtons(held);
   // Listeners hear presses and releases as the window server delivers them, before any
   // widget or interception stack sees the toolkit's event.
   if (event.type_ >= MouseEvent::eLeftUp && event.type_ <= MouseEvent::eOtherDown)
      Glib::noteWindowServerMouse(Zb::Ptr<iObject>(new WrappedData<MouseEvent>(event)));
   event_send(e, false);
   return 0;
}

int RootWindowEventHandler::handleEvent(const KeyEvent& event)
{
   Event e;
   switch (event.type_) {
   case KeyEvent::eKeyDown:
      e.type_ = eKeyPress;
      break;
   case KeyEvent::eKeyUp:
      e.type_ = eKeyRelease;
      break;
   case KeyEvent::eTextInsert:
      e.type_ = eKeyText;
      e.keyboard_.text = event.text_;
      break;
   default:
      return 0; // compositions stay with the input method
   }
   uint32_t key = event.key_;
   // Letters held with Control or Command carry their upper-case code, as the key bindings
   // name them (Control+Z); with Option or alone, their lower-case one.
   if ((event.modifiers_ & (KeyEvent::eControl | KeyEvent::eCommand)) && key >= 'a' && key <= 'z')
      key -= 'a' - 'A';
   e.keyboard_.key = key | event.modifiers_;
   e.keyboard_.modifiers = event.modifiers_;
   e.time_ = event.time_;
   event_send(e, false);
   return 0;
}

int RootWindowEventHandler::handleEvent(const PaintEvent& event)
{
   const Zb::Ptr<iGraphicPrimitivesRenderer> renderer = event.renderer_;
   iRootWindow* window = GlibState::rootWindow();
   if (!renderer || !window)
      return 0;
   const XY<int> size = GlibState::contentSize(*window);
   if (const Zb::Ptr<iHostImage> wallpaper = GlibState::wallpaperImage(size)) {
      ImageDescription description(Zb::Ptr<iImageBase>(wallpaper), XY<int>(0, 0), false);
      renderer->renderMulti(&description, 1);
   } else {
      // Without wallpaper the bare root shows where nothing draws, also where a widget that
      // went used to be.
      const Zb::Rectangle<int>& area = event.area_;
      const bool all = area.x1 <= area.x0 || area.y1 <= area.y0;
      const RectDescription bare(all ? Zb::Rectangle<int>(0, 0, size.x, size.y) : area, glib_rootColour());
      renderer->renderMulti(&bare, 1);
   }
   GlibState::rootGlob()->paint(renderer, GlibState::rootGlob()->height(), event.area_);
   GlibState::notePaint();
   return 0;
}

int RootWindowEventHandler::handleEvent(const WindowEvent& event)
{
   if (event.type_ == WindowEvent::eResized) {
      if (iRootWindow* window = GlibState::rootWindow()) {
         const XY<int> size = GlibState::contentSize(*window);
         GlibState::rootGlob()->resize(size.x, size.y);
      }
   }
   if (event.type_ == WindowEvent::eResized || event.type_ == WindowEvent::eMoved)
      Glib::issueNotification(Glib::kRootWindowMovedNotification);
   Event e(eWindowEvent);
   e.subtype_ = uint32_t(event.type_);
   e.canvas_ = glib_rootcanvas();
   event_send(e, false);
   return 0;
}

int RootWindowEventHandler::handleEvent(const TimerEvent&)
{
   Event tick(eTimeTick);
   tick.canvas_ = glib_rootcanvas();
   event_send(tick, false);
   return 0;
}

int RootWindowEventHandler::handleEvent(const CursorEvent&)
{
   return 0;
}

int RootWindowEventHandler::handleEvent(const UnhandledOSEvent&)
{
   return 0;
}

int RootWindowEventHandler::handleEvent(const FileDragDropEvent& event)
{
   Event e(eFileDropEvent);
   e.message_ = utf8(event.files_);
   e.mouse_.root = event.position_;
   e.canvas_ = glib_rootcanvas();
   if (EventHandler* handler = glib_getFileDragDropHandler())
      return handler->handleEvent(e);
   event_send(e, false);
   return 0;
}

int RootWindowEventHandler::handleEvent(const InterProcessEvent&)
{
   return 0;
}

int RootWindowEventHandler::handleEvent(const UserEvent&)
{
   GlibState::noteWoken();
   if (!Glib::shutdownRequested())
      GlibState::runTurn(1000);
   // Whatever a turn left (or queued meanwhile) gets a turn of its own.
   if (!Glib::shutdownRequested() && (event_queue_size() > 0 || GlibState::pendingCallCount() > 0))
      GlibState::wakeLoop();
   return Glib::shutdownRequested() ? 1 : 0;
}

void RootWindowEventHandler::init()
{
}
