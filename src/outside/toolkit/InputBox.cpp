/*
 * Builds a three-row panel, prompt over text box over buttons, and turns its widgets' callbacks
 * into a single outcome. make removes the former box, works out the size and constructs the new
 * one, which places its children by the same row, gap and border figures. OK and Return both end
 * in confirm, Cancel in cancel, and done_ lets the first of them win. Removal goes through
 * requestDeletion because the call may come from a child of the very panel being removed.
 */
#include "outside/toolkit/InputBox.h"

#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/DialogueRules.h"

InputBox* InputBox::theOne_ = nullptr;

InputBox* InputBox::make(const UIString& prompt, const LightweightString<wchar_t>& text, const LightweightString<char>& message,
                         Glob* handler)
{
   // The former box's destructor nulls theOne_ here, before the new constructor sets it.
   if (theOne_)
      delete theOne_;
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const int border = UifStd::getIndentWidth();
   // The label and text box are placed from the top and the buttons from the bottom, so one of the
   // three gaps falls above the text box and the other two below it.
   StandardPanel::InitArgs args(14 * row + 2 * border, 3 * row + 3 * gap + 2 * border);
   args.placement = Glob::Centre(0, 0, 2);
   return new InputBox(prompt, text, message, handler, args);
}

InputBox::InputBox(const UIString& prompt, const LightweightString<wchar_t>& text, const LightweightString<char>& message,
                   Glob* handler, const StandardPanel::InitArgs& args)
   : StandardPanel(args), prompt_(prompt), message_(message), handler_(handler)
{
   setIdString("InputBox");
   setResizable(false);
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const int border = UifStd::getIndentWidth();
   const int inner = width() - 2 * border;

   GlobCreationInfo labelInfo(inner, row);
   label_ = createChild<TextLabel>(labelInfo, nullptr, prompt);
   label_->setIdString("Prompt");
   label_->setPos(border, height() - border - row);

   GlobCreationInfo boxInfo(inner, row);
   box_ = createChild<TextBox>(boxInfo);
   box_->setIdString("Text");
   box_->setPos(border, height() - border - 2 * row - gap);
   box_->setString(UIString(text));
   box_->setCallback(TextBox::eEntered, WidgetCallback(makeUIThreadCallback(this, &InputBox::handleOK, true), {}));

   GlobCreationInfo buttonInfo(4 * row, row);
   ok_ = createChild<Button>(buttonInfo, nullptr, UIString(ToolkitTexts::kOk));
   ok_->setIdString("OK");
   ok_->setPos(width() - border - ok_->width(), border);
   ok_->setCallback(WidgetCallback(makeUIThreadCallback(this, &InputBox::handleOK, true), {}));
   cancel_ = createChild<Button>(buttonInfo, nullptr, UIString(ToolkitTexts::kCancel));
   cancel_->setIdString("Cancel");
   cancel_->setPos(ok_->xpos() - gap - cancel_->width(), border);
   cancel_->setCallback(WidgetCallback(makeUIThreadCallback(this, &InputBox::handleCancel, true), {}));

   box_->claimKbdFocus();
   theOne_ = this;
   DialogueRules::setCancellable(this, [this] { cancel(); });
}

InputBox::~InputBox()
{
   if (theOne_ == this)
      theOne_ = nullptr;
}

LightweightString<wchar_t> InputBox::getText() const
{
   return box_->getString();
}

void InputBox::confirm()
{
   if (done_)
      return;
   // Set before the message goes out, so that a handler calling confirm or cancel in reply changes
   // nothing.
   done_ = true;
   requestDeletion(this);
   // With an empty message, or a handler that has since gone, the box closes without telling
   // anyone.
   if (!message_.empty() && handler_.valid())
      sendMsg(handler_.get(), this, message_);
}

void InputBox::cancel()
{
   if (done_)
      return;
   done_ = true;
   requestDeletion(this);
}

int InputBox::handleOK(const NotifyMsg&)
{
   confirm();
   return 0;
}

int InputBox::handleCancel(const NotifyMsg&)
{
   cancel();
   return 0;
}
