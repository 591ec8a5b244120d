#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/TextBox.h"

class Glob;

// Binds a text box to a value held elsewhere: the box shows the value, and text the user
// commits (Return) is offered to the value. The box tells its parent of a commit with
// commitMsg; the parent passes its messages to handleMsgForParent. User-interface thread.
//
//    adaptor->attach(box);                  // the box shows the value
//    ... in the parent's message handler:
//    if (adaptor->handleMsgForParent(message, sender)) return 1;
class TOOLKIT_API AdaptorBase : public virtual iObject
{
public:
   // Why a value changes: the user committed the widget's text, or code set it.
   enum DataChangeType
   {
      eWidgetCommitted = 0,
      eProgrammatic = 1
   };

   // What a bound box sends its parent when the user commits its text.
   static const char* const commitMsg; // "AdaptorBase::commit"

   AdaptorBase();
   ~AdaptorBase() override;

   // Binds the box (null unbinds): its commits go to its parent, and it shows the value now.
   void attach(TextBox* box);
   // The bound box while it exists, else null.
   TextBox* getWidget() const { return widget_.get(); }

   // Shows the value in the widget again.
   virtual void forceWidgetUpdate() = 0;
   // 1 when the message is the bound box's commit, which is offered to the value (the box
   // shows the value again when it is refused); 0 for any other message.
   virtual int handleMsgForParent(const LightweightString<char>& message, Glob* sender);

protected:
   // The text the user committed; false when the value refused it.
   virtual bool widgetTextCommitted(const LightweightString<wchar_t>& text) = 0;
   // Puts text in the bound box, when there is one.
   void showText(const LightweightString<wchar_t>& text);

private:
   GlobHandle<TextBox> widget_;
};

// How a value of type T is shown as widget text and read back from it.
template <class T>
struct AdaptorText;

template <>
struct TOOLKIT_API AdaptorText<LightweightString<char>>
{
   static LightweightString<wchar_t> toText(const LightweightString<char>& value);
   static LightweightString<char> fromText(const LightweightString<wchar_t>& text);
};

template <>
struct AdaptorText<LightweightString<wchar_t>>
{
   static LightweightString<wchar_t> toText(const LightweightString<wchar_t>& value) { return value; }
   static LightweightString<wchar_t> fromText(const LightweightString<wchar_t>& text) { return text; }
};

// An adaptor over a value of type T: a subclass says where the value is read and written.
template <class T>
class ValAdaptorBase : public AdaptorBase
{
public:
   // The value as it is now.
   virtual T getDataValue() = 0;
   // Asks for the value to become `value`; false when refused.
   virtual bool requestSetNewDataValue(const T& value, DataChangeType changeType) = 0;

   // Shows `value` in the widget.
   virtual void setNewWidgetValue(const T& value) { showText(AdaptorText<T>::toText(value)); }
   void forceWidgetUpdate() override { setNewWidgetValue(getDataValue()); }

protected:
   bool widgetTextCommitted(const LightweightString<wchar_t>& text) override
   {
      return requestSetNewDataValue(AdaptorText<T>::fromText(text), eWidgetCommitted);
   }
};
