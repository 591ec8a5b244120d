/*
 * Journals each call by its name and creates no windows.
 */
#include "outside/editing/StandardGlobs.h"

#include "outside/utility/Journal.h"

void createStandardGlobs()
{
   Journal::record("createStandardGlobs");
}

void autoGenerateTools()
{
   Journal::record("autoGenerateTools");
}
