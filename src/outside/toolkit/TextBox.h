#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/TextBoxBase.h"
#include "outside/toolkit/WidgetCallback.h"

// A text box that may be limited to some characters, tells a widget when its text is
// committed (Return), and has a ghost label (shown while it is empty) and callbacks for
// typing (each key that changes the text) and entry (Return). Return in a box that nobody
// hears commit goes on to the widgets around it (a panel's default button).
class TOOLKIT_API TextBox : public TextBoxBase
{
public:
   // Callback event of a commit.
   static constexpr int kCommitEvent = 3;
   enum eEvent
   {
      eTyped = 2,
      eEntered = 3
   };

   explicit TextBox(const GlobCreationInfo& info);
   ~TextBox() override;

   // Only these characters are taken (mode 1), or all but these (mode 2); others are left to
   // the widgets around and the key bindings. An empty set or another mode takes any.
   void setCharacters(const LightweightString<wchar_t>& characters, int mode);
   // On the event (kCommitEvent), sends the message to target (sendMsg).
   void requestCallback(const LightweightString<char>& message, Glob* target, int event);
   // The caption shown in the box while it is empty.
   void setCaption(const LightweightString<wchar_t>& caption);
   const LightweightString<wchar_t>& getCaption() const { return caption_; }
   const UIString& getGhostLabel() const { return ghost_; }
   void setGhostLabel(const UIString& ghost);
   void setCallback(eEvent event, const WidgetCallback& callback);

   int handleKeyboardEvent(unsigned key) override;
   // Types each character of text, as the keyboard would.
   void type(const LightweightString<wchar_t>& text);

protected:
   // The ghost label, else the caption.
   LightweightString<wchar_t> placeholder() const override;

private:
   LightweightString<wchar_t> characters_;
   LightweightString<wchar_t> refused_;
   LightweightString<char> message_;
   GlobHandle<> target_;
   LightweightString<wchar_t> caption_;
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

protected:
   bool isMultiLine() const override { return true; }
};

// Lines of text shown, not edited: a multi-line box the user cannot type into.
class TOOLKIT_API MultiLineTextBox : public ScrollableMultiLineTextBox
{
public:
   // The lines joined by line feeds.
   MultiLineTextBox(const std::vector<LightweightString<wchar_t>>& lines, const GlobCreationInfo& info);
   ~MultiLineTextBox() override;
   // The height of lines of text of a font size, no gap.
   static int calcHeightForLines(int lines, int fontSize);
   int handleEvent(Event& event) override;
};

