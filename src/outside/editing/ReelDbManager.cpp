/*
 * Creates the process's one reel database object on first use, journalling that once.
 */
#include "outside/editing/ReelDbManager.h"

#include "outside/utility/Journal.h"

ReelDbManager* ReelDbManager::instance()
{
   static ReelDbManager* const manager = [] {
      Journal::record("ReelDbManager::instance");
      return new ReelDbManager;
   }();
   return manager;
}
