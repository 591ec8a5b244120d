/*
 * Serves as the base of two kinds of small window, told apart by which constructor ran. One only
 * holds a text and draws it as a tool tip; the other creates a title text box and draws a
 * background, a frame and a separator. Commits in the title box come back as a message event,
 * which handleEvent turns into a call of the virtual handleTitleChange. Coordinates run upward
 * from the bottom left, so the title line sits at the high end of y.
 */
#include "outside/toolkit/TipWindowBase.h"

#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WidgetPosition.h"
#include "outside/toolkit/ZbToolTip.h"

#include <algorithm>

namespace {

// The frame of a tip window on every side.
constexpr int kFrame = 1;

// StandardPanel wants its own argument type, so the general part, placement included, is copied
// over a fresh one.
StandardPanel::InitArgs tipArgs(const GlobCreationInfo& info)
{
   StandardPanel::InitArgs args(info.width, info.height);
   static_cast<GlobCreationInfo&>(args) = info;
   return args;
}

} // namespace

// Leaves tip_ true and titleBox_ null, as their initialisers set them.
TipWindowBase::TipWindowBase(const LightweightString<wchar_t>& text, const GlobCreationInfo& info)
   : StandardPanel(tipArgs(info)), text_(text)
{
}

TipWindowBase::TipWindowBase(const InitArgs& args) : StandardPanel(args), tip_(false)
{
   setBorder(Border(1, kFrame, 0));
   const int gap = UifStd::getWidgetGap();
   const int row = UifStd::getRowHeight();
   // The maximum keeps the box at least one pixel wide in a very narrow window.
   GlobCreationInfo box(std::max(1, width() - 2 * kFrame - 2 * gap), row);
   // Half a gap above the separator: with height 100, row 20 and gap 8, the separator is at 71 and
   // the box runs from 75 to 95, four below the frame's inner edge.
   box.placement = Glob::BottomLeft(kFrame + gap, height() - kFrame - titleHeight() + gap / 2);
   titleBox_ = createChild<TextBox>(box);
   titleBox_->setIdString("Title");
   titleBox_->requestCallback(titleCommitMsg, this, TextBox::kCommitEvent);
}

TipWindowBase::~TipWindowBase() = default;

XY<int> TipWindowBase::calcSizeFor(const XY<int>& userArea, int)
{
   // Adds the frame only. A caller that wants the title line clear of its content includes
   // titleHeight() in the area it passes.
   return XY<int>(userArea.x + 2 * kFrame, userArea.y + 2 * kFrame);
}

int TipWindowBase::titleHeight()
{
   return UifStd::getRowHeight() + UifStd::getWidgetGap();
}

XY<int> TipWindowBase::calcPosition(const Zb::Rectangle<int>& rect, int relativity, const XY<int>& size, int gap)
{
   // The corners may come in either order, so they are sorted before a side is picked.
   const int x0 = std::min(rect.x0, rect.x1), x1 = std::max(rect.x0, rect.x1);
   const int y0 = std::min(rect.y0, rect.y1), y1 = std::max(rect.y0, rect.y1);
   // Both axes start centred and the switch replaces one of them. For x from 10 to 50 and a tip 20
   // wide, x is 20; below a y0 of 100 with gap 5 and height 30, y is 65.
   int x = (x0 + x1 - size.x) / 2;
   int y = (y0 + y1 - size.y) / 2;
   switch (relativity) {
   case eLeftOf:
      x = x0 - gap - size.x;
      break;
   case eRightOf:
      x = x1 + gap;
      break;
   case eAbove:
      y = y1 + gap;
      break;
   default: // below
      y = y0 - gap - size.y;
      break;
   }
   return XY<int>(x, y);
}

void TipWindowBase::setTitle(const UIString& title, const FontDescription&, bool redrawNow)
{
   // The title line draws in the toolkit's default font, whatever is asked.
   if (!titleBox_)
      return;
   titleBox_->setString(title);
   if (redrawNow)
      titleBox_->redraw();
}

LightweightString<wchar_t> TipWindowBase::getTitleText() const
{
   return titleBox_ ? titleBox_->getString() : LightweightString<wchar_t>();
}

Zb::Rectangle<int> TipWindowBase::getUserArea() const
{
   return StandardPanel::getUserArea();
}

void TipWindowBase::draw()
{
   if (tip_) {
      ZbToolTip::drawTip(*this, text_);
      return;
   }
   fillRect(0, 0, width(), height(), UifStd::getColourScheme().tipBackground());
   drawBorder();
}

void TipWindowBase::drawBorder()
{
   drawFrame(0, 0, width(), height(), UifStd::getColourScheme().tipFrame(), kFrame);
   drawTitleSeparator();
}

void TipWindowBase::drawTitleSeparator()
{
   // Must stay the same height the constructor used to place the title box, or the line would
   // cross it.
   const int y = height() - kFrame - titleHeight();
   drawLine(kFrame, y, width() - kFrame, y, UifStd::getColourScheme().panelBorder());
}

void TipWindowBase::handleTitleChange()
{
}

int TipWindowBase::handleEvent(Event& event)
{
   // The commit is used up here; other events go on to the panel.
   if (titleBox_ && event.type_ == eMessageEvent && event.message_ == titleCommitMsg) {
      handleTitleChange();
      return 1;
   }
   return StandardPanel::handleEvent(event);
}
