/*
 * Accepts single characters only, so the order of signs and digits goes unchecked.
 */
#include "outside/toolkit/NumericTextBox.h"

bool NumericTextBox::isAllowed(wchar_t ch, bool fractional)
{
   if (ch >= L'0' && ch <= L'9')
      return true;
   if (ch == L'-' || ch == L'+')
      return true;
   return fractional && ch == L'.';
}
