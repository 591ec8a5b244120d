#include "uif/uifbind/EditingCommands.h"

#include "outside/utility/Journal.h"

void registerEditingCommands()
{
   // The command table itself arrives with the editing actions behind it.
   Journal::record("registerEditingCommands");
}
