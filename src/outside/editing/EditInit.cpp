/*
 * The one function here only adds a journal entry.
 */
#include "outside/editing/EditInit.h"

#include "outside/utility/Journal.h"

void edit_init()
{
   Journal::record("edit_init");
}
