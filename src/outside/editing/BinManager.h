#pragma once

#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "Zb/Notifier.h"
#include "OS/Ptr.h"
#include "Zb/CriticalSection.h"
#include "outside/editing/BinData.h"
#include "outside/utility/Cookie.h"

#include <map>
#include <vector>

// The bins of the current project. Made once, recorded once ("BinManager::instance"); each
// save is recorded. The bins themselves are kept in memory (safe from any thread), each
// project's apart: a project entered sees only the bins added while it was current. A notifier:
// the code that changes a bin issues a notice of the general type with a
// ContainerManagerBase::Modification<BinData>; listeners run on the issuing thread.
class EDITING_API BinManager : public GenericNotifier<NotifyMsg>
{
public:
   static BinManager* instance();

   // Recorded as "BinManager::saveAll".
   void saveAll();
   // Reads the bins again. Recorded as "BinManager::reInit".
   void reInit();

   // Keeps the bin (a bin of the same cookie is replaced).
   void addBin(const Zb::Ptr<BinData>& bin);
   // The bin of cookie; null when none.
   Zb::Ptr<BinData> getData(const Cookie& cookie) const;
   std::vector<Zb::Ptr<BinData>> getAllBins() const;
   // Whether the manager keeps a bin of that cookie.
   bool isManaged(const Cookie& cookie) const { return bool(getData(cookie)); }
   // Forgets the bin (recorded "BinManager::destroy" with the cookie's text and the tag of
   // who destroyed it); nothing when there is none.
   void destroy(const Cookie& cookie, const LightweightString<char>& tag);
   // The bins that hold the log, in the order they were added.
   std::vector<Zb::Ptr<BinData>> findBinsContainingLog(const Cookie& cookie) const;

   BinManager(const BinManager&) = delete;
   BinManager& operator=(const BinManager&) = delete;

private:
   BinManager() = default;
   // The bins of the project in the folder; lock_ held.
   std::vector<Zb::Ptr<BinData>>& bins(const LightweightString<wchar_t>& folder) const;

   mutable CriticalSection lock_;
   // By the project's folder.
   mutable std::map<LightweightString<wchar_t>, std::vector<Zb::Ptr<BinData>>> bins_;
};

// Shows the log (clip or edit) of cookie in its bin's view. Recorded as
// "revealLogInBinView" with the cookie's text and the flag.
EDITING_API void revealLogInBinView(const Cookie& cookie, bool flag);
