#include "project/guide/HintManager.h"

#include "outside/utility/Journal.h"

HintManager* HintManager::instance()
{
   // Every call is journalled, not only the first: a process may start up more than once in
   // tests, and each start-up makes the call.
   Journal::record("HintManager::instance");
   static HintManager manager;
   return &manager;
}

HintManager::HintManager() = default;
