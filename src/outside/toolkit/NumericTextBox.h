#pragma once

#include "OS/ZbExport.h"

// The characters the editor's numeric text boxes take.
class TOOLKIT_API NumericTextBox
{
public:
   // Digits and signs always; the decimal point only for fractional numbers.
   static bool isAllowed(wchar_t ch, bool fractional);
};
