// The texts of the Sarn transfer panels, the batch metadata command and the server log.
#include "misc/ResourceStrings.h"

namespace {

// Each number here equals a constant in SarnPanelTexts.h, such as 13790 for kRestoreQueued. The
// two are tied only by value, so a number must be changed in both places.
const ResourceStringEntry kTexts[] = {
   {10007, L"Unknown"},
   {10042, L"Clip "},
   {10074, L"Folder"},
   {10161, L"Handle"},
   {10764, L"Save to file"},
   {10827, L"Clear"},
   {11510, L"Import to"},
   {11660, L"Mark in"},
   {11661, L"Mark out"},
   {12235, L"Frame rate"},
   {13789, L"Restore"},
   {13790, L"The restore has been queued"},
   {13959, L"Locations"},
   {13960, L"Archive"},
   {14007, L"The archive has been queued"},
   {14008, L"None of the chosen items can be transferred"},
   {14047, L"Where it was"},
   {14146, L"Server log saved"},
   {14155, L"asset"},
   {14306, L"Partial restore"},
   {14416, L"Keep the folders"},
   {14418, L"Archive folders"},
   {14419, L"Include sub-folders"},
   {15630, L"Change metadata"},
   {15633, L"The server cannot be reached: the metadata of the chosen items was changed here only. The change is kept and "
           L"sent to the server at the next synchronisation."},
};

// The bool exists so that its initialiser runs and registers the table before any code asks for a
// text. It must stay below kTexts in this file, which fixes the order of the two.
const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
