/*
 * Makes the two standard windows of a room by type name; both public calls record themselves and
 * then share one helper, which can be repeated because it skips a window already there.
 */
#include "outside/editorpanels/StandardGlobs.h"

#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/Journal.h"

namespace {

void makeStandardWindows()
{
   for (const char* type : {"ZbLogo", "ScreenConsole"}) {
      bool present = false;
      // A null start begins the walk over the globs; it ends at the first match by type or
      // idstring.
      for (Glob* glob = walk_all_globs(nullptr); glob && !present; glob = walk_all_globs(glob))
         present = glob->isType(type) || glob->idstring() == type;
      if (!present)
         GlobManager::createGlob(type, 0, 0);
   }
}

} // namespace

void createStandardGlobs()
{
   Journal::record("createStandardGlobs");
   makeStandardWindows();
}

void autoGenerateTools()
{
   Journal::record("autoGenerateTools");
   // A new room starts with the windows every room has.
   makeStandardWindows();
}
