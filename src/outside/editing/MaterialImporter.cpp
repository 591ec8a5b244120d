#include "outside/editing/MaterialImporter.h"

double MaterialImporter::getStillsClipLength()
{
   // The editor's default still duration.
   return 5.0;
}
