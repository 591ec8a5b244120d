/*
 * Writes a journal entry on start and does no watching itself.
 */
#include "outside/media/MemoryMonitor.h"

#include "outside/utility/Journal.h"

void MemoryMonitor::start()
{
   Journal::record("MemoryMonitor::start");
}
