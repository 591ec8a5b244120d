#include "outside/editorpanels/ContentManager.h"
#include "outside/editorpanels/SearchPanel.h"

#include "OS/iFont.h"
#include "outside/editing/BinData.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/Edit.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

ContentManager::InitArgs::InitArgs(int kind, int w, int h) : StandardPanel::InitArgs(w, h), viewKind(kind)
{
}

ContentManager::ContentManager(const InitArgs& args)
   : StandardPanel(args), bin_(BinHandle::fromString(args.config.read<LightweightString<char>>("BinHandle"))),
     viewKind_(args.viewKind)
{
   setIdString("ContentManager");
}

ContentManager::~ContentManager() = default;

void ContentManager::revealSearchPanel()
{
   Journal::record("ContentManager::revealSearchPanel");
   SearchPanel::show();
}

void ContentManager::revealLocalFiles()
{
   Journal::record("ContentManager::revealLocalFiles");
}

void ContentManager::dump(configb& settings) const
{
   settings.set("BinHandle", bin_.asString());
}

void ContentManager::draw()
{
   drawBorder();
   const Zb::Ptr<BinData> bin = BinManager::instance()->getData(bin_.getBinID());
   if (!bin)
      return;
   const Zb::Rectangle<int> ua = getUserArea();
   const Palette palette = UifStd::getColourScheme();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   int top = ua.y1 - gap;
   drawText(ControlLook::elide(bin->getName(), font, ua.x1 - ua.x0 - 2 * gap), ua.x0 + gap, top, font, palette.text(0), 0, 1, 1);
   for (uint32_t n = 0, count = bin->numItems(0); n < count && top - 2 * row >= ua.y0; ++n) {
      top -= row;
      EditPtr edit;
      edit.i_open(bin->getItem(n).cookie, eOpenNormal);
      const LightweightString<wchar_t> name = edit ? edit->getName() : bin->getItem(n).cookie.asWString();
      drawText(ControlLook::elide(name, font, ua.x1 - ua.x0 - 3 * gap), ua.x0 + 2 * gap, top, font, palette.text(0), 0, 1, 0);
   }
}

void ContentManager::drawBorder()
{
   StandardPanel::draw();
}
