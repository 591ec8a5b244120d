#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/TextBoxBase.h"

// A text box for numbers: it takes only the characters of a number.
class TOOLKIT_API NumericTextBox : public TextBoxBase
{
public:
   NumericTextBox(const GlobCreationInfo& info, bool fractional);
   ~NumericTextBox() override;

   // Digits and signs always; the decimal point only for fractional numbers.
   static bool isAllowed(wchar_t ch, bool fractional);

   int handleKeyboardEvent(unsigned key) override;

private:
   bool fractional_;
};
