#pragma once

#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/DropDownButtonImposter.h"

class TextBox;

// The room label's button for the current room: its name, editable in a text box (Return
// renames the room through ProjectSpacesManager), and a latching face that sends its parent
// "ChooseRoom" as it goes down (1) or up (0). User-interface thread.
class PROJECT_API RoomChooserButton : public DropDownButtonImposter
{
public:
   class PROJECT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(int width, int height);
      LightweightString<char> message;
   };

   explicit RoomChooserButton(const InitArgs& args);
   ~RoomChooserButton() override;

   TextBox* getTextBox() const { return textBox; }
   void setString(const UIString& text);
   // The keyboard focus goes to the name.
   void claimNameFocus();
   // "NameChanged" from the text box renames the current room; the rest as a Button.
   int react(Event& event);
   int handleEvent(Event& event) override;

protected:
   void resized() override;

private:
   int toggle(const NotifyMsg& message);

   TextBox* textBox = nullptr;
   LightweightString<char> message_;
};
