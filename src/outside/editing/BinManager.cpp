#include "outside/editing/BinManager.h"

#include "OS/LightweightString.h"
#include "outside/utility/Journal.h"

#include <algorithm>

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

void BinManager::addBin(const Zb::Ptr<BinData>& bin)
{
   if (!bin)
      return;
   CriticalSectionScope hold(lock_);
   for (Zb::Ptr<BinData>& kept : bins_)
      if (kept->getID() == bin->getID()) {
         kept = bin;
         return;
      }
   bins_.push_back(bin);
}

Zb::Ptr<BinData> BinManager::getData(const Cookie& cookie) const
{
   CriticalSectionScope hold(lock_);
   for (const Zb::Ptr<BinData>& bin : bins_)
      if (bin->getID() == cookie)
         return bin;
   return Zb::Ptr<BinData>();
}

std::vector<Zb::Ptr<BinData>> BinManager::getAllBins() const
{
   CriticalSectionScope hold(lock_);
   return bins_;
}

void BinManager::destroy(const Cookie& cookie, const LightweightString<char>& tag)
{
   {
      CriticalSectionScope hold(lock_);
      const auto found = std::find_if(bins_.begin(), bins_.end(),
                                      [&cookie](const Zb::Ptr<BinData>& bin) { return bin->getID() == cookie; });
      if (found == bins_.end())
         return;
      bins_.erase(found);
   }
   Journal::record("BinManager::destroy", {cookie.asString().c_str(), tag.c_str()});
}

std::vector<Zb::Ptr<BinData>> BinManager::findBinsContainingLog(const Cookie& cookie) const
{
   std::vector<Zb::Ptr<BinData>> out;
   for (const Zb::Ptr<BinData>& bin : getAllBins())
      if (bin->contains(cookie, false))
         out.push_back(bin);
   return out;
}
