#include "outside/editing/ProjectFilterManager.h"

#include "outside/utility/Journal.h"

ProjectFilterManager* ProjectFilterManager::instance()
{
   static ProjectFilterManager* const manager = [] {
      Journal::record("ProjectFilterManager::instance");
      return new ProjectFilterManager;
   }();
   return manager;
}
