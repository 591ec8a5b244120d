// The texts of the audio normalisation and track grouping panels.
#include "misc/ResourceStrings.h"

namespace {

const ResourceStringEntry kTexts[] = {
   {10052, L"No level"},           {10212, L"Level per shot origin"}, {10214, L"Uniform level"}, {10215, L"Level (dB)"},
   {10233, L"Group audio tracks"}, {10236, L"Normalisation"},         {13317, L"-20"},
};

const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
