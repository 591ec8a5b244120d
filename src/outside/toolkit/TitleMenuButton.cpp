/*
 * Joins a title and a drop-down button into one widget. The constructor gives the button the right
 * part and fills its menu, which stays the only record of the items and the selection. A choice
 * arrives as a message from the button, runs the item's callback and is then passed to the parent.
 */
#include "outside/toolkit/TitleMenuButton.h"

#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/ControlLook.h"

#include <algorithm>

TitleMenuButton::InitArgs::InitArgs(const UIString& t, const std::vector<MenuItem>& i, unsigned short tw, unsigned short w,
                                    unsigned short h)
   : GlobCreationInfo(w, h), title(t), items(i), titleWidth(tw)
{
}

TitleMenuButton::TitleMenuButton(const InitArgs& args) : Glob(args), title_(args.title)
{
   setIdString("TitleMenuButton");
   // A title width of 0 means half the widget. The cap keeps the button's width from going
   // negative: in a widget 200 wide, 250 becomes 200 and leaves the button 0.
   const int titleWidth = args.titleWidth ? std::min<int>(args.titleWidth, width()) : width() / 2;
   GlobCreationInfo button(width() - titleWidth, height());
   button.placement.x = titleWidth;
   button_ = createChild<DropDownMenuButton>(button);
   for (const MenuItem& item : args.items)
      button_->getMenuData().add(item);
}

TitleMenuButton::~TitleMenuButton() = default;

bool TitleMenuButton::setSelectedItem(unsigned short index)
{
   const bool found = button_->getMenuData().setSelectedItemPhysical(index, false);
   // The button shows the selected entry.
   button_->redraw();
   return found;
}

bool TitleMenuButton::setSelectedItem(const UIString& text, unsigned short index)
{
   // The text counts only when no index is given; otherwise the index decides.
   if (index == MenuData::kNoItem)
      index = button_->getMenuData().findItem(text.getString());
   return setSelectedItem(index);
}

void TitleMenuButton::setActive(bool active)
{
   Glob::setActive(active);
   // The button draws by its own active flag, the title by this widget's, so both must change.
   button_->setActive(active);
}

int TitleMenuButton::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent && event.sender_ == button_ && event.message_ == DropDownMenuButton::dropDownMenuButtonMsg) {
      // A copy, so the item stays usable if its callback changes the menu or deletes this widget.
      const MenuItem item = button_->getMenuData().getItem(getSelectedItem());
      // Has to be taken before the callback runs, as it is the only way to tell afterwards whether
      // this widget still exists.
      const GlobHandle<Glob> self(this);
      item.getCallback().execute();
      // The item's callback may have taken this widget down.
      if (!self.valid())
         return 1;
      sendMsg(parent(), this, DropDownMenuButton::dropDownMenuButtonMsg);
      return 1;
   }
   return Glob::handleEvent(event);
}

void TitleMenuButton::draw()
{
   ControlLook::drawTitle(*this, title_.getString(), button_->xpos(), height(), isActive());
}
