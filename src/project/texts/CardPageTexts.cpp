// The texts of the project card's frame, video page and audio page.
#include "misc/ResourceStrings.h"

namespace {

// Each entry pairs a resource number with its wording. The rows run in rising order of number,
// which makes a number that is already taken easy to spot when one is added.
const ResourceStringEntry kTexts[] = {
   {10053, L"Video"},
   {10054, L"Audio"},
   {10195, L"Second ARC"},
   {10196, L"First ARC"},
   {11320, L"Licence"},
   {11920, L"Monitor delay"},
   {11933, L"Full-frame SD"},
   {12193, L"Preferences"},
   {12208, L"Sample rate"},
   {12254, L"GPU image format"},
   {12258, L"Soft cut"},
   {12525, L"Completed"},
   {13042, L"Apply"},
   {13043, L"Media"},
   {13044, L"Locations"},
   {13307, L"Format"},
   {13308, L"Letterbox"},
   {13310, L"Stereoscopic"},
   {13311, L"Letterbox to fit"},
   {13312, L"Crop to fill"},
   {13313, L"Stretch"},
   {13314, L"8-bit"},
   {13315, L"16-bit"},
   {13316, L"0"},
   {13344, L"View LUT"},
   {13445, L"Full"},
   {13446, L"Half"},
   {13447, L"Quarter"},
   {13448, L"Proxy playback"},
   {13714, L"Back up"},
   {13773, L"Running"},
   {13801, L"Proxies"},
   {13802, L"Transcoding"},
   {13893, L"16-bit float"},
   {13894, L"32-bit float"},
   {13939, L"Apply VFR correction"},
   {13950, L"Drag-and-drop format"},
   {14023, L"Sample-rate conversion"},
   {14024, L"Fast"},
   {14026, L"Best"},
   {14259, L"Custom formats"},
};

// The call sits in an initialiser so that it runs while the program's static objects are set up,
// with no caller needed. The count follows the table: 41 rows give 41.
const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
