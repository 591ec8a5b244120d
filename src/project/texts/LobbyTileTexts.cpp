// The texts of the project browser's tiles, thumbnails, deletion and update notice.
#include "misc/ResourceStrings.h"

namespace {

// The words between dollar signs differ from row to row, and code that fills them in has to match
// each spelling: 10869 has $NAME$ for the project, while 14646 has $PROJNAME$ and $USERNAMES$. The
// same word can also mean different things, as $NAME$ in 10937 is whoever is using the project.
const ResourceStringEntry kTexts[] = {
   {10092, L"Scanning"},
   {10858, L"The project's material that no other project uses is deleted too. This cannot be undone."},
   {10861, L"Cancel"},
   {10863, L"Delete"},
   {10868, L"The project $NAME$ has been deleted."},
   {10869, L"Delete the project $NAME$?"},
   {10870, L"Project deletion"},
   {10872, L"The project $NAME$ could not be deleted completely."},
   {10873, L"Delete project"},
   {10937, L"The project is in use by $NAME$."},
   {10091, L"Save"},
   {11278, L"Add"},
   {11374, L"Name"},
   {11414, L"Owner"},
   {11768, L"Rooms"},
   {11924, L"Project"},
   {11971, L"Other machines are signed in to this lobby."},
   {11972, L"The lobby still holds projects."},
   {11993, L"Restore edits"},
   {12203, L"No picture"},
   {13213, L"Created"},
   {13214, L"Last used"},
   {13232, L"Loading"},
   {13386, L"$VENDOR$ server"},
   {13387, L"Server name"},
   {13416, L"Learn more"},
   {13498, L"Unavailable"},
   {13569, L"host:port"},
   {13622, L"New room"},
   {13783, L"read only"},
   {13785, L"Can see"},
   {13786, L"Can change"},
   {13787, L"Everyone"},
   {14009, L"A newer version, $VERSION$, is available."},
   {14010, L"Download"},
   {13678, L"The name the server space is shown with"},
   {14130, L"not synced"},
   {14131, L"The local copy differs from the server's."},
   {14149, L"Address"},
   {14150, L"Second address"},
   {14151, L"Another address of the same server"},
   {14382, L"The project's groups are deleted with it."},
   {14483, L"Show in file browser"},
   {14544, L"Shows the project's folder"},
   {14545, L"Defines the project's custom metadata fields"},
   {15733, L"No file browser could be started to show $ADDRESS$."},
   {14646, L"The project $PROJNAME$ has sequences locked by $USERNAMES$ and cannot be deleted."},
   {14651, L"The project $NAME$ has been deleted. Another folder here, $FOLDER$, reads as the same project; it is listed in its place."},
};

// The division works because kTexts is still an array here; inside the called function it would be
// only a pointer, which is why the count is passed along. With 48 rows it gives 48. Everything in
// this file has internal linkage, so nothing outside can refer to it: if it were linked from a
// static library, the linker could leave it out and the texts would not be added.
const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
