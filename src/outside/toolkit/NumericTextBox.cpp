#include "outside/toolkit/NumericTextBox.h"

NumericTextBox::NumericTextBox(const GlobCreationInfo& info, bool fractional) : TextBoxBase(info, true), fractional_(fractional)
{
}

NumericTextBox::~NumericTextBox() = default;

bool NumericTextBox::isAllowed(wchar_t ch, bool fractional)
{
   if (ch >= L'0' && ch <= L'9')
      return true;
   if (ch == L'-' || ch == L'+')
      return true;
   return fractional && ch == L'.';
}

int NumericTextBox::handleKeyboardEvent(unsigned key)
{
   // Control keys (Return, backspace) go to the box as ever; other characters only when allowed.
   if (key >= 0x20 && key < 0x8000000 && !isAllowed(static_cast<wchar_t>(key), fractional_))
      return 0;
   return TextBoxBase::handleKeyboardEvent(key);
}
