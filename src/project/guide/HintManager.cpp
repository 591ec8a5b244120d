#include "project/guide/HintManager.h"

#include "outside/utility/Journal.h"

HintManager* HintManager::instance()
{
   static HintManager manager;
   return &manager;
}

HintManager::HintManager()
{
   Journal::record("HintManager::instance");
}
