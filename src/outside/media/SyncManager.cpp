/*
 * Journals the initialisation and sets up no clocks itself.
 */
#include "outside/media/SyncManager.h"

#include "outside/utility/Journal.h"

void SyncManager::init()
{
   Journal::record("SyncManager::init");
}
