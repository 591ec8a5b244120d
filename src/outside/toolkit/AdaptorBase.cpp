/*
 * Carries text between a text box and the value a subclass holds: attaching shows the value, and a
 * commit offers the text back.
 */
#include "outside/toolkit/AdaptorBase.h"

#include "outside/utility/StringConversion.h"

const char* const AdaptorBase::commitMsg = "AdaptorBase::commit";

AdaptorBase::AdaptorBase() = default;

AdaptorBase::~AdaptorBase() = default;

void AdaptorBase::attach(TextBox* box)
{
   widget_.set(box);
   if (!box)
      return;
   // The parent is read at this moment, so the box must already have the one that handles its
   // messages.
   box->requestCallback(commitMsg, box->parent(), TextBox::kCommitEvent);
   forceWidgetUpdate();
}

int AdaptorBase::handleMsgForParent(const LightweightString<char>& message, Glob* sender)
{
   TextBox* box = widget_.get();
   // Comparing the sender lets several adaptors share one parent, each taking only its own box's
   // commit.
   if (!box || sender != box || message != commitMsg)
      return 0;
   if (!widgetTextCommitted(box->getString()))
      forceWidgetUpdate();
   // A refused text still returns 1, because the message was handled.
   return 1;
}

void AdaptorBase::showText(const LightweightString<wchar_t>& text)
{
   if (TextBox* box = widget_.get()) {
      box->setString(UIString(text));
      box->redraw();
   }
}

LightweightString<wchar_t> AdaptorText<LightweightString<char>>::toText(const LightweightString<char>& value)
{
   return fromUTF8(value);
}

LightweightString<char> AdaptorText<LightweightString<char>>::fromText(const LightweightString<wchar_t>& text)
{
   return toUTF8(text);
}
