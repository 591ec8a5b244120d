// The texts of the tutorial viewer.
#include "misc/ResourceStrings.h"

namespace {

// Each id here must equal its constant in TutorialTexts.h, because code asks for a text by id.
const ResourceStringEntry kTexts[] = {
   {10042, L"Clip "},
   {10098, L"Delete tutorial"},
   {10284, L"Category"},
   {11085, L"Edit"},
   {11665, L"Play"},
   {11677, L"Stop"},
   {15651, L"There are no tutorials yet."},
};

// Initialising this constant is what adds the table.
const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
