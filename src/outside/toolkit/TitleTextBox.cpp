/*
 * Places a text box to the right of a title and leaves the text and its editing to the box. The
 * widget itself draws only the title and passes activity and callback requests on.
 */
#include "outside/toolkit/TitleTextBox.h"

#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/ControlLook.h"

#include <algorithm>

TitleTextBox::InitArgs::InitArgs(const UIString& t, const UIString& x, unsigned short tw, unsigned short w, unsigned short h,
                                 eStyle s)
   : GlobCreationInfo(w, h), title(t), text(x), titleWidth(tw), style(s)
{
}

TitleTextBox::TitleTextBox(const InitArgs& args) : Glob(args), title_(args.title)
{
   setIdString("TitleTextBox");
   // Capped so that the box's width cannot go negative. In a widget 200 wide, a title width of 60
   // puts the box at 60, 140 wide; 0 gives it the whole widget.
   const int titleWidth = std::min<int>(args.titleWidth, width());
   GlobCreationInfo box(width() - titleWidth, height());
   box.placement.x = titleWidth;
   box_ = createChild<TextBox>(box);
   box_->setIdString("Text");
   box_->setString(args.text);
}

TitleTextBox::~TitleTextBox() = default;

void TitleTextBox::setActive(bool active)
{
   Glob::setActive(active);
   box_->setActive(active);
}

void TitleTextBox::requestCallback(const LightweightString<char>& message, Glob* target, int event)
{
   const WidgetCallback callback(makeMessageCallback(this, target, message), message);
   // Any event value other than eTyped is treated as eEntered.
   box_->setCallback(event == eTyped ? TextBox::eTyped : TextBox::eEntered, callback);
}

void TitleTextBox::draw()
{
   ControlLook::drawTitle(*this, title_.getString(), box_->xpos(), height(), isActive());
}
