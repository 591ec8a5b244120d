// The texts of the batch import table, its cell editors and the import options.
#include "misc/ResourceStrings.h"

namespace {

// Pairs each id with its text. ImportTexts.h names these ids, so a changed id has to change there
// too. Two ids can share a text, as 10096 and 11554 do with "Import".
const ResourceStringEntry kTexts[] = {
   {10004, L"All"},
   {10007, L"Unknown"},
   {10014, L"Sound only"},
   {10044, L"Width"},
   {10045, L"Height"},
   {10048, L"Pictures only"},
   {10055, L"Unknown rate"},
   {10059, L"File"},
   {10095, L"Video format"},
   {10096, L"Import"},
   {10516, L"Reading the files"},
   {11494, L"pictures and sound"},
   {11495, L"Choose files"},
   {11508, L"Batch import"},
   {11510, L"Import to"},
   {11515, L"several files"},
   {11524, L"Content"},
   {11539, L"Batch import"},
   {11546, L"Import dropped files at once"},
   {11547, L"EDL handle size"},
   {11548, L"Import options"},
   {11553, L"Sync using file names"},
   {11554, L"Import"},
   {11610, L"Copy"},
   {11611, L"Link"},
   {11621, L"Transcode"},
   {11717, L"Files in the archive"},
   {12117, L"Pictures and further pictures"},
   {12235, L"Frame rate"},
   {14400, L"Import dropped files"},
};

// The variable exists for its initialiser: the comma expression registers the table during static
// initialisation and then yields true.
const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
