#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "misc/UIString.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"

class Button;
class TextBox;
class TextLabel;

// A small panel that asks for one line of text: a prompt, a text box ("Text") and the
// buttons "OK" and "Cancel". OK, or Return in the box, sends the message to the handler
// (sendMsg, the box as sender) while the box is still there to be read (theOne_), then the
// box goes at the loop's next turn; Cancel only removes it. One at a time: making a new one
// removes the former. User-interface thread only.
class TOOLKIT_API InputBox : public StandardPanel
{
public:
   // Centred on the root canvas.
   static InputBox* make(const UIString& prompt, const LightweightString<wchar_t>& text, const LightweightString<char>& message,
                         Glob* handler);

   ~InputBox() override;

   LightweightString<wchar_t> getText() const;
   TextBox* getTextBox() const { return box_; }
   Button* getOKButton() const { return ok_; }
   Button* getCancelButton() const { return cancel_; }
   const UIString& getPrompt() const { return prompt_; }

   // Confirms, as the OK button does; nothing once confirmed or cancelled.
   void confirm();
   void cancel();

   // The open box; null when none.
   static InputBox* theOne_;

private:
   InputBox(const UIString& prompt, const LightweightString<wchar_t>& text, const LightweightString<char>& message, Glob* handler,
            const StandardPanel::InitArgs& args);
   int handleOK(const NotifyMsg& message);
   int handleCancel(const NotifyMsg& message);

   UIString prompt_;
   LightweightString<char> message_;
   GlobHandle<> handler_;
   TextLabel* label_ = nullptr;
   TextBox* box_ = nullptr;
   Button* ok_ = nullptr;
   Button* cancel_ = nullptr;
   bool done_ = false;
};
