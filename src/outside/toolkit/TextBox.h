#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/TextBoxBase.h"

// A text box that may be limited to some characters and tells a widget when its text is
// committed (Return).
class TOOLKIT_API TextBox : public TextBoxBase
{
public:
   // Callback event of a commit.
   static constexpr int kCommitEvent = 3;

   explicit TextBox(const GlobCreationInfo& info);
   ~TextBox() override;

   // Only these characters are taken (mode 1); others are left to the widgets around and
   // the key bindings. An empty set or another mode takes any.
   void setCharacters(const LightweightString<wchar_t>& characters, int mode);
   // On the event (kCommitEvent), sends the message to target (sendMsg).
   void requestCallback(const LightweightString<char>& message, Glob* target, int event);
   // The caption shown in the box while it is empty.
   void setCaption(const LightweightString<wchar_t>& caption) { caption_ = caption; }
   const LightweightString<wchar_t>& getCaption() const { return caption_; }

   int handleKeyboardEvent(unsigned key) override;

private:
   LightweightString<wchar_t> characters_;
   LightweightString<char> message_;
   Glob* target_ = nullptr;
   IdStamp targetStamp_;
   LightweightString<wchar_t> caption_;
};
