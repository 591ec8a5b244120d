// The texts of the toolkit's standard buttons and answers, and of the wizard's Next and Back.
#include "misc/ResourceStrings.h"

namespace {

const ResourceStringEntry kTexts[] = {
   {10000, L"OK"},
   {10001, L"Cancel"},
   {10006, L"OK"},
   {11288, L"Next"},
   {11290, L"Back"},
   {15762, L"Up"},
};

const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
