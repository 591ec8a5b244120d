#include "outside/editing/BinManager.h"

#include "OS/LightweightString.h"
#include "outside/utility/Journal.h"

BinManager* BinManager::instance()
{
   static BinManager* const manager = [] {
      Journal::record("BinManager::instance");
      return new BinManager;
   }();
   return manager;
}

void BinManager::saveAll()
{
   Journal::record("BinManager::saveAll");
}

void BinManager::reInit()
{
   Journal::record("BinManager::reInit");
}

void revealLogInBinView(const Cookie& cookie, bool flag)
{
   Journal::record("revealLogInBinView", {cookie.asString().c_str(), flag ? "true" : "false"});
}
