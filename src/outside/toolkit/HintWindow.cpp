#include "outside/toolkit/HintWindow.h"

#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/HTMLRenderer.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/ZbToolTip.h"
#include "Zb/FunctionCallback.h"

#include <algorithm>
#include <string>

namespace {

// The window now shown (not owning: the program closes it through shutdown, before the
// toolkit goes).
GlobHandle<HintWindow>& shown()
{
   static GlobHandle<HintWindow> handle;
   return handle;
}

// The stamp of the widget the shown window stands beside, kept here: a deletion notice may come
// while the window itself is being destroyed, when it can no longer be asked.
IdStamp& shownAnchor()
{
   static IdStamp stamp;
   return stamp;
}

// The window shown goes with the widget it explains: a hint beside a closed form would point
// at nothing.
int closeWithAnchor(const NotifyMsg& message)
{
   const Zb::Ptr<GlobManager::GlobEvent> event = message.getData<GlobManager::GlobEvent>();
   if (event && shown().get() && event->type_ == GlobManager::eGlobDeleted && shownAnchor() == event->stamp_)
      shown().deleteGlob();
   return 0;
}

void listenForAnchorsGoing()
{
   static const Zb::Ptr<Zb::Guard> guard = GlobManager::instance()->addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new FunctionCallback<NotifyMsg, int>(&closeWithAnchor)),
      NotifyMsgTypeDictionary::instance().getType(LightweightString<char>("GlobDeleted")));
}

// The edges of the root canvas (the root window's user area when there is one).
XY<int> rootSize()
{
   const int w = glib_getRootWindowWidth();
   const int h = glib_getRootWindowHeight();
   if (w > 0 && h > 0)
      return XY<int>(w, h);
   const Glob* root = canvas_to_glob(glib_rootcanvas());
   return root ? XY<int>(root->width(), root->height()) : XY<int>(0, 0);
}

// One axis kept inside [margin, extent - margin] where the length fits.
int keepInside(int at, int length, int extent, int margin)
{
   if (extent <= 0 || length + 2 * margin > extent)
      return at;
   return std::clamp(at, margin, extent - margin - length);
}

// What the window shows of a hint: marked-up text as its words, a line per paragraph; plain
// text as it is.
LightweightString<wchar_t> shownText(const Hint& hint)
{
   return HTMLRenderer::plainText(hint.getText().getString(), L"\n");
}

} // namespace

HintWindow::HintWindow(const Hint& hint, const WidgetPosition& position, const GlobCreationInfo& info)
   : TipWindowBase(shownText(hint), info), hint_(hint), position_(position)
{
   if (position.relativity != eNotRelative && is_good_glob_ptr(position.anchor))
      anchorStamp_ = position.anchor->idStamp();
   setIdString("HintWindow");
   setPersistable(false);
}

HintWindow::~HintWindow() = default;

XY<int> HintWindow::calcSize(const LightweightString<wchar_t>& text)
{
   return ZbToolTip::calcSize(text);
}

XY<int> HintWindow::calcPosition(const XY<int>& size, const WidgetPosition& position, int margin)
{
   const XY<int> root = rootSize();
   const Glob* anchor = is_good_glob_ptr(position.anchor) ? position.anchor : nullptr;
   if (position.relativity == eNotRelative || !anchor)
      return XY<int>(std::max(0, (root.x - size.x) / 2), std::max(0, (root.y - size.y) / 2));

   int x0 = anchor->getX();
   int y0 = anchor->getY();
   int x1 = x0 + anchor->width();
   int y1 = y0 + anchor->height();
   const int32_t* r = position.region;
   if (r[0] || r[1] || r[2] || r[3]) {
      x1 = x0 + std::max(r[0], r[2]);
      y1 = y0 + std::max(r[1], r[3]);
      x0 += std::min(r[0], r[2]);
      y0 += std::min(r[1], r[3]);
   }
   XY<int> at = TipWindowBase::calcPosition(Zb::Rectangle<int>(x0, y0, x1, y1), position.relativity, size, position.gap);
   at.x += position.offset.x;
   at.y += position.offset.y;
   return XY<int>(keepInside(at.x, size.x, root.x, margin), keepInside(at.y, size.y, root.y, margin));
}

XY<int> HintWindow::calcPosition(const Hint& hint, const WidgetPosition& position, int margin)
{
   return calcPosition(calcSize(shownText(hint)), position, margin);
}

HintWindow* HintWindow::make(const Hint& hint, const WidgetPosition& position)
{
   const LightweightString<wchar_t> text = shownText(hint);
   if (text.empty())
      return nullptr;
   shown().deleteGlob();
   listenForAnchorsGoing();
   const XY<int> size = calcSize(text);
   GlobCreationInfo info(size.x, size.y);
   const XY<int> at = calcPosition(size, position, UifStd::getWidgetGap());
   info.placement = Glob::BottomLeft(at.x, at.y);
   auto* window = new HintWindow(hint, position, info);
   shown().set(window);
   shownAnchor() = window->getAnchorStamp();
   hint.setIssued(true);
   return window;
}

void HintWindow::shutdown()
{
   shown().deleteGlob();
}

int HintWindow::handleEvent(Event& event)
{
   if (event.type_ == eMouseLeftRelease) {
      GlobManager::requestDeletion(this);
      return 1;
   }
   if (event.type_ == eMouseLeftPress)
      return 1;
   return TipWindowBase::handleEvent(event);
}
