/*
 * Lists the overlay's framing boxes as tick boxes and sizes the panel to fit their names and
 * number. The constructor measures the names, resizes, then creates the widgets in the final area.
 * Pressing the do-it button sends a message back to the panel, which compares each tick with the
 * overlay, writes the differences and asks for its own deletion.
 */
#include "project/card/GraticulePanel.h"

#include "OS/iFont.h"
#include "outside/editing/CurrentProject.h"
#include "outside/media/ZbOverlayResource.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"
#include "project/texts/CardSettingsTexts.h"

#include <algorithm>

namespace {

constexpr int kSide = 220;
constexpr int kTickWidth = 60;

} // namespace

GraticulePanel::GraticulePanel() : StandardPanel(StandardPanel::InitArgs(kSide, kSide))
{
   setIdString("GraticulePanel");
   setResizable(false);
   setTitle(resourceStrW(CardSettingsTexts::kFramingBoxes));
   const int gap = UifStd::getWidgetGap();
   const int row = UifStd::getRowHeight();

   ZbOverlayResource* overlay = ZbOverlayResource::instance();
   const unsigned count = overlay->getNumFramingBoxes();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   int widest = 0;
   for (unsigned index = 0; index < count; ++index) {
      const LightweightString<wchar_t> name = fromUTF8(overlay->getFramingBoxName(index));
      // Without a font, 8 units per character stand in for the measured width.
      widest = std::max(widest, font ? font->measure(name, short(name.size())).x : int(name.size()) * 8);
   }
   // Room for every box above the do-it button.
   const Zb::Rectangle<int> area = getUserArea();
   const int userHeight = area.y1 - area.y0;
   // Replaces the former user height by one row and gap for each box and one more for the button:
   // 4 boxes with rows of 20 and gaps of 5 need 125.
   resize(widest + kTickWidth + 2 * getBorder().size_, height() + (row + gap) * int(count + 1) - userHeight);

   doIt_ = createChild<Button>(GlobCreationInfo(std::max(1, getUserArea().x1 - getUserArea().x0), row),
                               Glob::UserBottomLeft(0, 0), UIString(ToolkitTexts::kOk));
   doIt_->setIdString("DoIt");
   doIt_->requestCallback(doItMsg, this);
   createWidgets();
}

GraticulePanel::~GraticulePanel() = default;

Checkbox* GraticulePanel::getCheckbox(unsigned index) const
{
   const auto found = boxes_.find(index);
   return found == boxes_.end() ? nullptr : found->second;
}

void GraticulePanel::createWidgets()
{
   ZbOverlayResource* overlay = ZbOverlayResource::instance();
   const Zb::Rectangle<int> area = getUserArea();
   const int row = UifStd::getRowHeight();
   // Boxes are stacked downwards from the top edge. With an area 125 high, rows of 20 and gaps of
   // 5, their lower edges lie at 105, 80, 55 and 30, which leaves the bottom row for the button.
   int top = area.y1;
   for (unsigned index = 0; index < overlay->getNumFramingBoxes(); ++index) {
      top -= row;
      auto* box = createChild<Checkbox>(GlobCreationInfo(area.x1 - area.x0, row), Glob::BottomLeft(area.x0, top),
                                        UIString(fromUTF8(overlay->getFramingBoxName(index))));
      box->setIdString(LightweightString<char>(("FramingBox" + std::to_string(index)).c_str()));
      box->setState(overlay->getFramingBoxDisplayed(index));
      top -= UifStd::getWidgetGap();
      boxes_[index] = box;
   }
}

// The flag is reset first, so it tells of this call only. Boxes whose tick equals the overlay's
// state are not written.
void GraticulePanel::saveState()
{
   changed_ = false;
   ZbOverlayResource* overlay = ZbOverlayResource::instance();
   for (const auto& [index, box] : boxes_) {
      const bool ticked = box->getState();
      if (ticked != overlay->getFramingBoxDisplayed(index)) {
         changed_ = true;
         overlay->setFramingBoxDisplayed(index, ticked);
      }
   }
}

int GraticulePanel::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message != doItMsg)
      return 0;
   saveState();
   if (changed_)
      Zb::CurrentProject::outputQualityChange();
   // The panel goes at the loop's next turn; nothing of it is read after this.
   requestDeletion(this);
   return 1;
}

int GraticulePanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent)
      if (const int handled = handleMessageEvent(event.message_, event.sender_))
         return handled;
   return StandardPanel::handleEvent(event);
}
