#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/TextBox.h"

// A text box with a title beside it: the title takes the left part of the widget, the box
// the rest.
class TOOLKIT_API TitleTextBox : public Glob
{
public:
   enum eStyle
   {
      ePlain = 0,
      eTitleLeft = 1
   };
   // Callback events of requestCallback.
   enum eCallbackEvent
   {
      eEntered = 1,
      eTyped = 2
   };

   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      InitArgs(const UIString& title, const UIString& text, unsigned short titleWidth, unsigned short width,
               unsigned short height, eStyle style);
      UIString title;
      UIString text;
      unsigned short titleWidth = 0;
      eStyle style = ePlain;
   };

   explicit TitleTextBox(const InitArgs& args);
   ~TitleTextBox() override;

   const UIString& getTitle() const { return title_; }
   TextBox* getTextBox() const { return box_; }
   LightweightString<wchar_t> getString() const { return box_->getString(); }
   void setString(const LightweightString<wchar_t>& text) { box_->setString(UIString(text)); }
   // The widget and its box together.
   void setActive(bool active);
   // The title in the part left of the box.
   void draw() override;
   // On the event (eEntered, eTyped) sends the message to target (sendMsg), this widget as
   // the sender; a target gone by then is left alone.
   void requestCallback(const LightweightString<char>& message, Glob* target, int event);

private:
   UIString title_;
   TextBox* box_ = nullptr;
};
