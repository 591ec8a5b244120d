#include "outside/editing/VobManager.h"

#include "outside/utility/Journal.h"

std::atomic<bool> VobManager::totalDurationBySelection_{false};

VobManager* VobManager::instance()
{
   static VobManager* const manager = [] {
      Journal::record("VobManager::instance");
      return new VobManager;
   }();
   return manager;
}
