/*
 * Keeps the bins in memory in one list per project folder. Methods that look up or change bins
 * first ask for the current project's folder, then work on that folder's list under lock_, so a
 * switch of project changes which bins they see without moving any. Saving, reinitialising and
 * revealing a log are recorded in the journal and leave the lists alone.
 */
#include "outside/editing/BinManager.h"

#include "OS/LightweightString.h"
#include "outside/editing/CurrentProject.h"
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

std::vector<Zb::Ptr<BinData>>& BinManager::bins(const LightweightString<wchar_t>& folder) const
{
   // Creates an empty list for a folder not seen before. Even a lookup can therefore change the
   // map, which is why bins_ is mutable and why readers need lock_ too.
   return bins_[folder];
}

void BinManager::addBin(const Zb::Ptr<BinData>& bin)
{
   if (!bin)
      return;
   // Asked for before lock_ is taken, so the call into the project code does not run under it.
   const LightweightString<wchar_t> folder = Zb::CurrentProject::getFolder();
   CriticalSectionScope hold(lock_);
   std::vector<Zb::Ptr<BinData>>& all = bins(folder);
   for (Zb::Ptr<BinData>& kept : all)
      if (kept->getID() == bin->getID()) {
         // Replaced in place, so the bin keeps its position in the order of adding.
         kept = bin;
         return;
      }
   all.push_back(bin);
}

Zb::Ptr<BinData> BinManager::getData(const Cookie& cookie) const
{
   const LightweightString<wchar_t> folder = Zb::CurrentProject::getFolder();
   CriticalSectionScope hold(lock_);
   for (const Zb::Ptr<BinData>& bin : bins(folder))
      if (bin->getID() == cookie)
         return bin;
   return Zb::Ptr<BinData>();
}

std::vector<Zb::Ptr<BinData>> BinManager::getAllBins() const
{
   const LightweightString<wchar_t> folder = Zb::CurrentProject::getFolder();
   CriticalSectionScope hold(lock_);
   // The list is copied while the lock is held; the caller can walk its copy freely, but the bins
   // in it are shared.
   return bins(folder);
}

void BinManager::destroy(const Cookie& cookie, const LightweightString<char>& tag)
{
   {
      const LightweightString<wchar_t> folder = Zb::CurrentProject::getFolder();
      CriticalSectionScope hold(lock_);
      std::vector<Zb::Ptr<BinData>>& all = bins(folder);
      const auto found =
         std::find_if(all.begin(), all.end(), [&cookie](const Zb::Ptr<BinData>& bin) { return bin->getID() == cookie; });
      if (found == all.end())
         return;
      all.erase(found);
   }
   // Recorded after the inner block has released lock_, and not reached when no bin had the
   // cookie.
   Journal::record("BinManager::destroy", {cookie.asString().c_str(), tag.c_str()});
}

std::vector<Zb::Ptr<BinData>> BinManager::findBinsContainingLog(const Cookie& cookie) const
{
   std::vector<Zb::Ptr<BinData>> out;
   // Works on a copy of the list, so lock_ is not held while the bins take their own locks.
   for (const Zb::Ptr<BinData>& bin : getAllBins())
      if (bin->contains(cookie, false))
         out.push_back(bin);
   return out;
}
