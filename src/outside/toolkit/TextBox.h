#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/TextBoxBase.h"
#include "outside/toolkit/WidgetCallback.h"

// An editable text box with a ghost label (shown while it is empty) and callbacks for
// typing (each key that changes the text) and entry (Return).
class TOOLKIT_API TextBox : public TextBoxBase
{
public:
   enum eEvent
   {
      eTyped = 2,
      eEntered = 3
   };

   explicit TextBox(const GlobCreationInfo& info);
   ~TextBox() override;

   const UIString& getGhostLabel() const { return ghost_; }
   void setGhostLabel(const UIString& ghost) { ghost_ = ghost; }
   void setCallback(eEvent event, const WidgetCallback& callback);

   int handleKeyboardEvent(unsigned key) override;
   // Types each character of text, as the keyboard would.
   void type(const LightweightString<wchar_t>& text);

private:
   UIString ghost_;
   WidgetCallback typed_;
   WidgetCallback entered_;
};

// A box of several lines of text.
class TOOLKIT_API ScrollableMultiLineTextBox : public TextBox
{
public:
   using TextBox::TextBox;
   ~ScrollableMultiLineTextBox() override;
   // The height of lines of text of a font size, with the gap.
   static int calcHeightForLines(int lines, int fontSize, int gap);
};
