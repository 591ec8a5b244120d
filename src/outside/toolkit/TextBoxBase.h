#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"

// A box of one line of text. An editable box takes typed characters: printable ones are
// appended, 8 (backspace) removes the last, 13 (Return) commits the text.
class TOOLKIT_API TextBoxBase : public Glob
{
public:
   explicit TextBoxBase(const GlobCreationInfo& info, bool editable = true);
   ~TextBoxBase() override;

   LightweightString<wchar_t> getString() const { return text_.getString(); }
   void setString(const UIString& text);
   bool isEditable() const { return editable_; }
   // A box that keeps its text to itself (a password): the automation tree never reads it.
   virtual bool concealsText() const { return false; }
   void setEditable(bool editable) { editable_ = editable; }
   // The text at the last Return, and how many Returns there were.
   const LightweightString<wchar_t>& committedString() const { return committed_; }
   unsigned commitCount() const { return commits_; }

   // One typed key; 0 when the box does not take it (not editable, inactive, a control key).
   virtual int handleKeyboardEvent(unsigned key);
   // Key presses while the box holds the keyboard focus.
   int handleEvent(Event& event) override;

private:
   UIString text_;
   LightweightString<wchar_t> committed_;
   unsigned commits_ = 0;
   bool editable_ = true;
};
