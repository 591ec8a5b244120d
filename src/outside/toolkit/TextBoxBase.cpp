#include "outside/toolkit/TextBoxBase.h"

TextBoxBase::TextBoxBase(const GlobCreationInfo& info, bool editable) : Glob(info), editable_(editable)
{
}

TextBoxBase::~TextBoxBase() = default;

void TextBoxBase::setString(const UIString& text)
{
   text_ = text;
   redraw();
}

int TextBoxBase::handleKeyboardEvent(unsigned key)
{
   if (!editable_ || !isActive())
      return 0;
   LightweightString<wchar_t> text = text_.getString();
   if (key == 13) {
      committed_ = text;
      ++commits_;
      return 1;
   }
   if (key == 8) {
      if (!text.empty())
         text = text.substr(0, text.size() - 1);
   } else if (key >= 0x20 && key != 0x7F && key < 0x110000) {
      text.push_back(static_cast<wchar_t>(key));
   } else {
      return 0;
   }
   text_ = UIString(text);
   redraw();
   return 1;
}

int TextBoxBase::handleEvent(Event& event)
{
   if (!isKeyPressEvent(event))
      return 0;
   const uint32_t key = event.keyboard_.key;
   if (key & 0x8000000)
      return 0; // special keys carry no character
   return handleKeyboardEvent(key & 0xFFFFF);
}
