#include "outside/toolkit/TipWindowBase.h"

#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/ZbToolTip.h"

#include <algorithm>

namespace {

// The frame of a tip window on every side.
constexpr int kFrame = 1;

StandardPanel::InitArgs tipArgs(const GlobCreationInfo& info)
{
   StandardPanel::InitArgs args(info.width, info.height);
   static_cast<GlobCreationInfo&>(args) = info;
   return args;
}

} // namespace

TipWindowBase::TipWindowBase(const LightweightString<wchar_t>& text, const GlobCreationInfo& info)
   : StandardPanel(tipArgs(info)), text_(text)
{
}

TipWindowBase::TipWindowBase(const InitArgs& args) : StandardPanel(args), tip_(false)
{
   setBorder(Border(1, kFrame, 0));
   const int gap = UifStd::getWidgetGap();
   const int row = UifStd::getRowHeight();
   GlobCreationInfo box(std::max(1, width() - 2 * kFrame - 2 * gap), row);
   box.placement = Glob::BottomLeft(kFrame + gap, height() - kFrame - titleHeight() + gap / 2);
   titleBox_ = createChild<TextBox>(box);
   titleBox_->setIdString("Title");
   titleBox_->requestCallback(titleCommitMsg, this, TextBox::kCommitEvent);
}

TipWindowBase::~TipWindowBase() = default;

XY<int> TipWindowBase::calcSizeFor(const XY<int>& userArea, int)
{
   return XY<int>(userArea.x + 2 * kFrame, userArea.y + 2 * kFrame);
}

int TipWindowBase::titleHeight()
{
   return UifStd::getRowHeight() + UifStd::getWidgetGap();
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
   const int y = height() - kFrame - titleHeight();
   drawLine(kFrame, y, width() - kFrame, y, UifStd::getColourScheme().panelBorder());
}

void TipWindowBase::handleTitleChange()
{
}

int TipWindowBase::handleEvent(Event& event)
{
   if (titleBox_ && event.type_ == eMessageEvent && event.message_ == titleCommitMsg) {
      handleTitleChange();
      return 1;
   }
   return StandardPanel::handleEvent(event);
}
