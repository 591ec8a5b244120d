#include "outside/toolkit/GenIcon.h"

#include "OS/PathFunctions.h"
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
   const int x = std::clamp(getX() + width(), 0, std::max(0, glib_getRootWindowWidth() - size.x));
   const int y = std::clamp(getY() + height() - size.y, 0, std::max(0, glib_getRootWindowHeight() - size.y));
   return XY<int>(x, y);
}

LightweightString<wchar_t> GenIcon::shownLabel() const
{
   // The image's name without its extension stands for the image.
   return stripExtension(icons_.getName());
}
