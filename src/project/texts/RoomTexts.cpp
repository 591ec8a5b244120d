// The texts of rooms: the new room's name, the room list and the room chooser.
#include "misc/ResourceStrings.h"

namespace {

const ResourceStringEntry kTexts[] = {
   {10060, L"Room"},
   {12202, L"New room"},
   {12408, L"Rooms of the project"},
   {12409, L"The room's name"},
   {14634, L"Delete the room"},
};

const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
