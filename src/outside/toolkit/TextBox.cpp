#include "outside/toolkit/TextBox.h"

TextBox::TextBox(const GlobCreationInfo& info) : TextBoxBase(info, true)
{
}

TextBox::~TextBox() = default;

void TextBox::setCallback(eEvent event, const WidgetCallback& callback)
{
   (event == eEntered ? entered_ : typed_) = callback;
}

int TextBox::handleKeyboardEvent(unsigned key)
{
   const int handled = TextBoxBase::handleKeyboardEvent(key);
   if (handled) {
      const WidgetCallback callback = key == 13 ? entered_ : typed_;
      callback.execute();
   }
   return handled;
}

void TextBox::type(const LightweightString<wchar_t>& text)
{
   for (size_t i = 0; i < text.size(); ++i)
      handleKeyboardEvent(unsigned(text[i]));
}

ScrollableMultiLineTextBox::~ScrollableMultiLineTextBox() = default;

int ScrollableMultiLineTextBox::calcHeightForLines(int lines, int fontSize, int gap)
{
   return lines * (fontSize + gap) + gap;
}
