/*
 * Lays an editable name box over a drop-down face and keeps the two apart. A commit in the box
 * arrives in react and goes on to ProjectSpacesManager, while a click on the face runs toggle. The
 * latch flips before the message goes out, because the receiver reads getState to decide what to
 * do.
 */
#include "project/rooms/RoomChooserButton.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "project/texts/RoomTexts.h"

#include <algorithm>

namespace {

const char* const kNameChanged = "NameChanged";

// Five gaps of width stay free beside the box. With a gap of 4 and an indent of 8, a button of 140
// by 24 gets a box of 120 by 18, which the callers then place 3 up; a tiny button still gets 1 by
// 1.
XY<int> textBoxSize(int width, int height)
{
   const int g = UifStd::getWidgetGap();
   return XY<int>(std::max(1, width - 5 * g), std::max(1, height - 2 * g + UifStd::getIndentWidth() / 4));
}

} // namespace

RoomChooserButton::InitArgs::InitArgs(int w, int h) : GlobCreationInfo(w, h), message("ChooseRoom")
{
}

RoomChooserButton::RoomChooserButton(const InitArgs& args) : DropDownButtonImposter(args), message_(args.message)
{
   setIdString("RoomChooserButton");
   const XY<int> size = textBoxSize(width(), height());
   textBox =
      createChild<TextBox>(GlobCreationInfo(size.x, size.y), Glob::BottomLeft(UifStd::getWidgetGap(), (height() - size.y) / 2));
   textBox->setIdString("RoomName");
   textBox->requestCallback(kNameChanged, this, TextBox::kCommitEvent);
   textBox->setContextString(resourceStrW(RoomTexts::kRoomName));
   setStyle(2);
   setContextString(resourceStrW(RoomTexts::kProjectRooms));
   setCallback(WidgetCallback(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(
                                 new MethodCallback<RoomChooserButton, NotifyMsg, int>(this, &RoomChooserButton::toggle)),
                              {}));
}

RoomChooserButton::~RoomChooserButton() = default;

int RoomChooserButton::toggle(const NotifyMsg&)
{
   // Latching: each click puts the button down or up, and its owner hears of it.
   setState(getState() == 1 ? 0 : 1);
   if (Glob* owner = parent())
      sendMsg(owner, this, message_);
   return 0;
}

void RoomChooserButton::setString(const UIString& text)
{
   textBox->setString(text);
}

void RoomChooserButton::claimNameFocus()
{
   textBox->claimKbdFocus();
}

int RoomChooserButton::react(Event& event)
{
   if (event.type_ == eMessageEvent && event.message_ == kNameChanged) {
      ProjectSpacesManager::setRoomName(textBox->getString(), true);
      return 1;
   }
   // The base class is named explicitly: a plain handleEvent here would come straight back to
   // react without end.
   return DropDownButtonImposter::handleEvent(event);
}

int RoomChooserButton::handleEvent(Event& event)
{
   return react(event);
}

void RoomChooserButton::resized()
{
   DropDownButtonImposter::resized();
   // The box is null until the constructor has made it.
   if (!textBox)
      return;
   const XY<int> size = textBoxSize(width(), height());
   textBox->resize(size.x, size.y);
   textBox->setPos(UifStd::getWidgetGap(), (height() - size.y) / 2);
}
