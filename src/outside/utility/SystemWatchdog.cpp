/*
 * Marks the start and the end of life support with one journal record each.
 */
#include "outside/utility/SystemWatchdog.h"

#include "outside/utility/Journal.h"

void SystemWatchdog::beginLifeSupport()
{
   Journal::record("SystemWatchdog::beginLifeSupport");
}

void SystemWatchdog::endLifeSupport()
{
   Journal::record("SystemWatchdog::endLifeSupport");
}
