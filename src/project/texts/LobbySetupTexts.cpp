// The texts of the lobby set-up panel.
#include "misc/ResourceStrings.h"

namespace {

// 10774 has no constant in LobbySetupTexts.h, but CardSettingsTexts::kRemove carries that number,
// so look in the other headers before dropping a row.
const ResourceStringEntry kTexts[] = {
   {10774, L"Remove"},
   {11714, L"Edit"},
   {11956, L"Name of the new lobby"},
   {11960, L"Delete the lobby $NAME$?"},
   {11986, L"Choose the folder of local projects"},
   {11987, L"Project spaces"},
   {11988, L"Choose the folder of shared projects"},
   {12494, L"None"},
   {13384, L"Local"},
   {13385, L"Shared"},
   {13389, L"The server's details could not be saved."},
};

// kTexts has to stay above this line, as the initialiser reads it.
const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
