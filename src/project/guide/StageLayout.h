#pragma once

#include "OS/LightweightString.h"

#include <vector>

class Glob;
class MultiLineTextBox;
class ScrollList;

// The layout of a wizard page that offers a list of choices: the list down the page's left
// side (ten rows wide, the user area's height, named `listName`, holding `rows`) and an empty
// message box filling the rest of the user area, a widget gap to its right.
struct ChoiceListLayout
{
   ScrollList* list = nullptr;
   MultiLineTextBox* message = nullptr;
};
ChoiceListLayout layChoiceList(Glob& page, const char* listName, const std::vector<LightweightString<wchar_t>>& rows);
