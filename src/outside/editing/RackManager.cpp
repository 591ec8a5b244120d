/*
 * Gives out one process-wide object that journals saveAll and destroy but changes no data; its
 * look-ups return null for every cookie.
 */
#include "outside/editing/RackManager.h"

#include "outside/utility/Journal.h"

RackManager* RackManager::instance()
{
   // A static's initializer runs once even with competing threads, hence a single record.
   static RackManager* const manager = [] {
      Journal::record("RackManager::instance");
      return new RackManager;
   }();
   return manager;
}

void RackManager::saveAll()
{
   Journal::record("RackManager::saveAll");
}

Zb::Ptr<BinData> RackManager::getData(const Cookie&) const
{
   return Zb::Ptr<BinData>();
}

Zb::Ptr<BinData> RackManager::getContainingRack(const Cookie&) const
{
   return Zb::Ptr<BinData>();
}

void RackManager::destroy(const Cookie& cookie, const LightweightString<char>& tag)
{
   Journal::record("RackManager::destroy", {cookie.asString().c_str(), tag.c_str()});
}
