// The texts of the lobby's settings menu and its archive browser.
#include "misc/ResourceStrings.h"

namespace {

// The rows are not strictly sorted: 15650 stands between 13085 and 13088, so look through the
// whole table before taking a new number. Its $ADDRESS$ marks the place of the web address.
const ResourceStringEntry kTexts[] = {
   {10293, L"Key assignments"},
   {10511, L"On"},
   {10513, L"Off"},
   {10557, L"Credits"},
   {11287, L"No output format is available"},
   {11373, L"Edit wording"},
   {11466, L"Hints"},
   {11934, L"Title bar"},
   {11936, L"Component output"},
   {11990, L"Language"},
   {12244, L"Graphics tests"},
   {13045, L"Manage project spaces"},
   {13078, L"Choose an archive"},
   {13081, L"Video device"},
   {13085, L"Studio output board"},
   {15650, L"No web browser could be started to show $ADDRESS$. Open that address in a browser to read the credits."},
   {13088, L"None"},
   {13120, L"Tooltips"},
   {13294, L"Output tests"},
   {13297, L"About"},
   {13298, L"User interface"},
   {13299, L"Appearance"},
   {13300, L"Video hardware"},
   {13411, L"Console support"},
   {13486, L"Project spaces"},
   {13623, L"Window style"},
   {13624, L"Fixed layout"},
   {13625, L"Floating windows"},
   {13701, L"Preview monitor"},
   {14395, L"Output format"},
   {14396, L"Automatic"},
};

// The order in which different source files run such initialisers is not fixed, so another file's
// static object cannot count on these texts being there yet.
const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
