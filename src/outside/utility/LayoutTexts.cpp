// The texts of the docked page layout: its placeholder clip, metadata pages and timelines.
#include "misc/ResourceStrings.h"

namespace {

const ResourceStringEntry kTexts[] = {
   {13442, L"Empty clip"},
   {13540, L"File card"},
   {13923, L"Timeline"},
   {14282, L"Associates"},
};

const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
