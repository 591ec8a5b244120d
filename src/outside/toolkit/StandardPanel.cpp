/*
 * Lays out a panel's frame: a border, a title strip, a user area for content and a bottom strip
 * for the do-it button. getUserArea takes the border and strip off the panel's size, and
 * calcPanelSize adds them back to find the size a given content needs, so the two must agree.
 * addStandardWidgets creates the buttons and sets the strip height, which shrinks the user area
 * from then on; content placed by that area should be laid out afterwards.
 */
#include "outside/toolkit/StandardPanel.h"

#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/PanelDrawing.h"
#include "outside/toolkit/TitleButtons.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

#include <algorithm>

StandardPanel::StandardPanel(const InitArgs& args) : Glob(args), title_(args.title)
{
}

StandardPanel::~StandardPanel() = default;

void StandardPanel::setTitle(const LightweightString<wchar_t>& title)
{
   if (title == title_)
      return;
   title_ = title;
   redraw();
}

int StandardPanel::titleStripHeight() const
{
   if (title_.empty() || (border_.flags_ & Border::kTitleFlag) == 0)
      return 0;
   const int strip = std::max(0, border_.size_) + std::max(0, border_.top_);
   // A border of size 2 with a top of 20 gives a strip of 22, which is used as it is; one below 14
   // falls through to the row test.
   if (strip >= 14)
      return strip;
   // No room above the user area: the top row, when nothing lies in it.
   const int row = UifStd::getRowHeight() + 4;
   // With a height of 200 and a row of 24, a visible child whose top edge is above 176 suppresses
   // the title.
   for (Glob* child : children())
      if (child->isVisible() && child->ypos() + child->height() > height() - row)
         return 0;
   return row;
}

void StandardPanel::draw()
{
   PanelDrawing::drawPanel(*this, title_, titleStripHeight());
}

int StandardPanel::handleEvent(Event& event)
{
   // The original sender is passed on rather than this panel, so the parent can tell which widget
   // spoke. A "poot" message stays here and goes to the base handler.
   if (forwardMessages_ && event.type_ == eMessageEvent && event.message_ != "poot")
      return sendMessageWithData(parent(), event.sender_, event.message_, event.data_);
   return Glob::handleEvent(event);
}

Zb::Rectangle<int> StandardPanel::getUserArea() const
{
   const int s = std::max(0, border_.size_);
   const int top = s + std::max(0, border_.top_);
   // A panel smaller than its border gets an empty area, not an inverted one. For 100 by 80 with
   // size 2, top 18 and a strip of 24, the area runs from 2 to 98 across and from 26 to 60 up.
   const int x1 = std::max(s, width() - s);
   const int y1 = std::max(s, height() - top);
   const int y0 = std::min(y1, s + standardStrip_);
   return Zb::Rectangle<int>(s, y0, x1, y1);
}

namespace {

const ResId kOKText = ToolkitTexts::kOk;

bool hasDoIt(int set)
{
   // Whole values are compared here, not bits.
   return set == 8 || set == 9 || set == 41;
}

} // namespace

int StandardPanel::standardWidgetsHeight(int set)
{
   return (set & 8) ? UifStd::getRowHeight() + UifStd::getWidgetGap() : 0;
}

StandardPanel::Border StandardPanel::getDefaultBorder()
{
   return Border(1, UifStd::getIndentWidth(), UifStd::getRowHeight());
}

XY<int> StandardPanel::calcPanelSize(const XY<int>& size, int widgetSet, const Border& border)
{
   const int s = std::max(0, border.size_);
   // The reverse of getUserArea: content of 96 by 34 with size 2, top 18 and a strip of 24 needs
   // 100 by 80.
   return XY<int>(size.x + 2 * s, size.y + 2 * s + std::max(0, border.top_) + standardWidgetsHeight(widgetSet));
}

XY<int> StandardPanel::calcPanelSize(const XY<int>& size, int widgetSet)
{
   return calcPanelSize(size, widgetSet, Border());
}

void StandardPanel::addStandardWidgets(int set)
{
   // Each button is made only while its pointer is null, so a repeated call adds just what is
   // still absent.
   if ((set & 128) && !settings_) {
      const int row = UifStd::getRowHeight();
      const Zb::Rectangle<int> area = getUserArea();
      settings_ = createChild<SettingsButton>(GlobCreationInfo(row, row), nullptr, UIString());
      settings_->setIdString("Settings");
      settings_->setPos(area.x0, area.y1 - row);
   }
   const int row = UifStd::getRowHeight();
   // A do-it set keeps to its do-it button.
   const bool titleButtons = (set & 8) == 0;
   if (titleButtons && (set & 1) && !close_) {
      close_ = createChild<PootButton>(GlobCreationInfo(row, row));
      close_->setPos(width() - row, height() - row);
   }
   if (titleButtons && (set & 4) && !size_) {
      size_ = createChild<SizeButton>(GlobCreationInfo(row, row));
      // One row further left when there is a close button, which is why that one is made first.
      size_->setPos(width() - (close_ ? 2 : 1) * row, height() - row);
   }
   if (doIt_ || !hasDoIt(set))
      return;
   // Must be read before the strip height is set on the next line: its lower edge is still the
   // bottom border here, and the button is placed from it.
   const Zb::Rectangle<int> area = getUserArea();
   standardStrip_ = standardWidgetsHeight(set);
   const UIString label(kOKText);
   GlobCreationInfo info(UifStd::calcTextWidth(label.getString()) + 2 * UifStd::getWidgetGap(), UifStd::getRowHeight());
   doIt_ = createChild<Button>(info, nullptr, label);
   doIt_->setIdString("DoIt");
   doIt_->requestCallback(doItMsg, this);
   // The strip sits under the user area, on the panel's bottom border; without a border the
   // button keeps clear of the panel's edges.
   const int margin = std::max(area.x0, UifStd::getWidgetGap());
   // Centred in the strip but never below the border: a strip of 24 and a button of 20 give 2,
   // while a border of 5 lifts it to 5.
   doIt_->setPos(width() - margin - doIt_->width(), std::max(area.y0, (standardStrip_ - doIt_->height()) / 2));
}

void StandardPanel::registerUIThemeParams()
{
   Journal::record("StandardPanel::registerUIThemeParams");
}
