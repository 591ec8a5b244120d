// The texts of the toolkit's standard buttons and answers.
#include "misc/ResourceStrings.h"

namespace {

const ResourceStringEntry kTexts[] = {
   {10000, L"OK"},
   {10001, L"Cancel"},
   {10006, L"OK"},
};

const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
