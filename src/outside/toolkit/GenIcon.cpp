/*
 * A button that paints its icon file over its whole area and falls back to the labelled button
 * when there is no usable image. Activation runs the button's callback, which calls the virtual
 * generateTool, so a derived icon overrides that alone.
 */
#include "outside/toolkit/GenIcon.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iHostImage.h"
#include "OS/iOperatingSystem.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>

GenIcon::GenIcon(const IconSet& icons, const GlobCreationInfo& info) : Button(UIString(), info), icons_(icons)
{
   // Each activation makes the tool.
   class Generate : public iCallbackBase<int, NotifyMsg>
   {
   public:
      explicit Generate(GenIcon* icon) : icon_(icon) {}
      int execute(const NotifyMsg&) override
      {
         icon_->generateTool();
         return 0;
      }

   private:
      GenIcon* icon_;
   };
   setCallback(WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Generate(this)), LightweightString<char>()));
}

GenIcon::~GenIcon() = default;

int GenIcon::iconSize()
{
   return 2 * UifStd::getRowHeight();
}

void GenIcon::reInit(const IconSet& icons)
{
   icons_ = icons;
   redraw();
}

void GenIcon::setContextStrings(const UIString& what, const UIString& action)
{
   setContextString(what.getString() + L": " + action.getString());
}

XY<int> GenIcon::getMaximisedPos(const XY<int>& size) const
{
   // With a root 1920 wide, an icon at x 1800 of width 60 and a window of 400, 1860 is pulled back
   // to 1520. The inner max keeps the upper bound from falling below 0, which std::clamp does not
   // allow; an oversized window lands at 0.
   const int x = std::clamp(getX() + width(), 0, std::max(0, glib_getRootWindowWidth() - size.x));
   // Lines up the top edges, as y grows upwards: icon y 700, height 60 and a window 300 high give
   // 460.
   const int y = std::clamp(getY() + height() - size.y, 0, std::max(0, glib_getRootWindowHeight() - size.y));
   return XY<int>(x, y);
}

void GenIcon::draw()
{
   // Looked for first, so that an icon without an image does not try to load it every time.
   const LightweightString<wchar_t> path = getIconPath(icons_.getName());
   if (!icons_.getName().empty() && OS()->fileMgr()->fileExists(path))
      if (const Zb::Ptr<iHostImage> image = IconCache::instance()->getIcon(path, isActive() ? 0 : 1))
         if (image->getSize().x > 0) {
            drawImage(image, 0, 0, width(), height());
            return;
         }
   Button::draw();
}

LightweightString<wchar_t> GenIcon::shownLabel() const
{
   // The image's name without its extension stands for the image.
   return stripExtension(icons_.getName());
}
