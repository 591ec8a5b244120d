// The texts of an open project's title strip and of the panels on the root canvas.
#include "misc/ResourceStrings.h"

namespace {

const ResourceStringEntry kTexts[] = {
   {10264, L"Lobby"},
   {11650, L"Delete"},
   {11653, L"Insert"},
   {11659, L"Unmark"},
   {11660, L"Mark in"},
   {11661, L"Mark out"},
   {11662, L"Remove"},
   {11668, L"Replace"},
   {12265, L"Project settings"},
   {12269, L"Project"},
   {13100, L"Hardware console"},
   {13101, L"On-screen console"},
};

const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
