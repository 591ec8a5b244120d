#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/utility/CommandMapRec.h"

// A key as the user reads it, with the names of this machine's keyboard: the modifiers held
// ("Ctrl" for the editor's Command bit, "Alt" for Option, "Super" for Control, "Shift"),
// then a companion key held with it, then the key ("Space", "F5", "Left", "Z", "Keypad 5"),
// joined by "+". A key code of 0 gives the modifiers alone; nothing at all, the empty text.
UTILITY_API LightweightString<wchar_t> keyToString(const ComplexKeyboardEvent& key);
