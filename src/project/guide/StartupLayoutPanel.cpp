/*
 * Lets the user pick between two window arrangements shown as picture tiles, with an explanation
 * beside them. getLayouts supplies the choices, the grid makes a LayoutItem for each, and the
 * tile's index is what ties it to an arrangement. The constructor turns the current arrangement
 * into a selected tile, and handleMessageEvent turns a clicked tile back into an arrangement. Each
 * tile paints its own face, frame and name, and leaves the picture to a child view.
 */
#include "project/guide/StartupLayoutPanel.h"

#include "OS/iHostImage.h"
#include "OS/iFont.h"
#include "misc/ResourceStrings.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/ImageView.h"
#include "outside/toolkit/LinkAwareMultiLineTextBox.h"
#include "outside/toolkit/UifStd.h"
#include "project/texts/LobbyMenuTexts.h"
#include "project/texts/WizardTexts.h"

#include <algorithm>

StartupLayoutPanel::LayoutItem::InitArgs::InitArgs(const Layout& layout, unsigned short width, unsigned short height)
   : GlobCreationInfo(width, height), name(layout.name), picture(layout.picture)
{
}

StartupLayoutPanel::LayoutItem::LayoutItem(const InitArgs& args)
   : ScrollListGridViewItemBase(args), name_(args.name), picture_(args.picture), border_(1, 0, 15)
{
   setIdString(LightweightString<char>("LayoutItem"));
   // getUserArea reads border_, which the initialiser list has already set. Called from a
   // constructor, it resolves to this class's version.
   const Zb::Rectangle<int> area = getUserArea();
   image_ = createChild<ImageView>(GlobCreationInfo(area.x1 - area.x0, area.y1 - area.y0),
                                   Glob::Placement{Glob::Placement::eNone, area.x0, area.y0, 0});
   image_->setImage(IconCache::instance()->getIcon(picture_, 0));
   // The tile takes the clicks on its picture.
   image_->setPickable(false);
}

StartupLayoutPanel::LayoutItem::~LayoutItem() = default;

Zb::Rectangle<int> StartupLayoutPanel::LayoutItem::getUserArea() const
{
   // As a panel's user area inside this border, its top lowered under the name's row.
   const int size = border_.getSize();
   Zb::Rectangle<int> area(size, size, width() - size, height() - size - border_.top_);
   // Y grows upwards, so the lower of the two tops wins. In a tile 120 high with rows of 20 the
   // area ends at 100 at most, which keeps the picture out of the name's strip.
   area.y1 = std::min(area.y1, height() - UifStd::getRowHeight());
   return area;
}

void StartupLayoutPanel::LayoutItem::drawBorder()
{
   const Palette palette = UifStd::getColourScheme();
   // An inactive tile keeps the plain background even under the pointer.
   const bool hot = isHovered() && isActive();
   fillRect(0, 0, width(), height(), hot ? palette.listHover() : palette.panelBackground());
   if (getState())
      drawFrame(0, 0, width(), height(), palette.selectionColour(isActive() ? 0 : 1), 3);
   else
      drawFrame(0, 0, width(), height(), palette.panelBorder());
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const int row = UifStd::getRowHeight();
   // The strip's lower edge is height() - row, the same limit getUserArea sets for the picture,
   // and the font offset then places the text within that row.
   drawText(name_.getString(), UifStd::getWidgetGap(), height() - row + getFontYOffset(row, font), font,
            palette.text(0), 0, 1, 0);
}

void StartupLayoutPanel::LayoutItem::draw()
{
   drawBorder();
}

std::vector<StartupLayoutPanel::Layout> StartupLayoutPanel::getLayouts()
{
   // The order is a rule: the constructor and handleMessageEvent both take index 0 as the fixed
   // arrangement.
   return {
      Layout{UIString(resourceStrW(LobbyMenuTexts::kFixedLayout) + L" (" + resourceStrW(WizardTexts::kDefault) + L")"),
             getIconPath(L"Fixed.png")},
      Layout{UIString(LobbyMenuTexts::kFloatingWindows), getIconPath(L"Flexible.png")},
   };
}

StartupLayoutPanel::StartupLayoutPanel(const StandardPanel::InitArgs& args) : WizardStagePanel(args)
{
   setIdString("StartupLayoutPanel");
   const Zb::Rectangle<int> area = getUserArea();
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const int gridWidth = 10 * row;
   const int height = area.y1 - area.y0;
   const Grid::InitArgs gridArgs(getLayouts(), XY<int>(gridWidth, 6 * row), 1, gap, height);
   grid_ = createChild<Grid>(gridArgs, Glob::UserTopLeft(0, 0));
   grid_->setIdString("Layouts");
   // The grid must exist by now, since its actual width, not the requested gridWidth, decides
   // where the message starts and how wide it is.
   message_ = createChild<LinkAwareMultiLineTextBox>(
      GlobCreationInfo(area.x1 - area.x0 - grid_->width() - gap, height),
      Glob::Placement{Glob::Placement::eNone, area.x0 + grid_->width() + gap, area.y0, 0});
   message_->setIdString("Message");

   // Whatever arrangement is not eFixed selects tile 1.
   grid_->setSelectedItem(UifStd::getWindowArrangement() != UifStd::eFixed ? 1 : 0);
   initMessage();
}

StartupLayoutPanel::~StartupLayoutPanel() = default;

void StartupLayoutPanel::initMessage()
{
   LightweightString<wchar_t> text;
   for (const int id : kMessageComponents) {
      if (!text.empty())
         text += L"\n\n";
      text += resourceStrW(id).c_str();
   }
   message_->setString(UIString(text));
}

int StartupLayoutPanel::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message != ScrollListGridViewBase::clickMsg)
      return 0;
   // This is the reverse of the constructor's mapping, so both must change together if a tile is
   // added or moved.
   UifStd::instance()->setWindowArrangement(grid_->getSelectedItem() == 0 ? UifStd::eFixed : UifStd::eFloating);
   return 1;
}
