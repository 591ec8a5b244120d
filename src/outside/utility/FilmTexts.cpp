// The texts of the film lists, the change-list log and inspector, and the project inbox.
#include "misc/ResourceStrings.h"

namespace {

// Ids rise through the table and none appears twice.
const ResourceStringEntry kTexts[] = {
   {10043, L"#"},
   {10074, L"Folder"},
   {10106, L"Options"},
   {10131, L"named from the lists"},
   {10357, L"Old lists"},
   {10358, L"New lists"},
   {10377, L"Change list written to $FILE$"},
   {10572, L"Inspect"},
   {10576, L"Pairs of old and new cut lists"},
   {10579, L"Choose old cut lists"},
   {10580, L"Choose new cut lists"},
   {10584, L"Change list"},
   {10630, L"Film lists"},
   {10631, L"Make change lists from old and new cut lists"},
   {10645, L"Cut lists"},
   {10773, L"Add"},
   {10827, L"Clear"},
   {11054, L"Output"},
   {11085, L"Edit"},
   {12047, L"A bin of the project"},
   {12048, L"Items of the project"},
   {12049, L"Messages"},
   {13557, L"Files on a media drive of the project space are already in it"},
   {13716, L"There is nothing in the project to export"},
};

// Registers the table while this file's static objects are initialised. The comma operator makes
// the call and then yields true, so the bool serves only to carry the initialiser. The count is
// worked out from the array, so a new entry needs no other change.
const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
