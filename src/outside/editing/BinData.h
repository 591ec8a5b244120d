#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "Zb/CriticalSection.h"
#include "outside/editing/ContainerBase.h"
#include "outside/editing/LogAttribute.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <vector>

// The contents of a bin: its items in order, each the cookie of a logged object and the time
// in it that the bin keeps for it (seconds). Changes of the items take the container's mutex
// as a writer, so a reader holding a ContainerGuard sees them steady.
class EDITING_API BinData : public ContainerBase
{
public:
   struct Item
   {
      Cookie cookie;
      double time = 0;
   };

   explicit BinData(const Cookie& id) : ContainerBase(id) {}

   // The items of a cookie kind (its letter); 0 counts every item.
   uint32_t numItems(int32_t cookieType) const;
   // The n-th item of all; a null cookie past the end.
   Item getItem(uint32_t n) const;
   void addItem(const Cookie& cookie, double time);
   // The position of the item of cookie; -1 when the bin has none.
   int32_t find(const Cookie& cookie) const;
   // Whether the bin holds the item (deep: also in its sub-bins, which the stand-in's bins
   // do not hold, so only the bin itself counts).
   bool contains(const Cookie& cookie, bool deep) const;
   // False when the bin has no such item.
   bool remove(const Cookie& cookie);
   // Orders the items by the text of an attribute of their edits (an edit that does not open
   // reads as empty text), largest first when descending; items of equal text keep their
   // order.
   void sortBy(const LogAttribute& attribute, bool descending);
   // Gives the entry of one item another item's cookie (its place and time kept); false when
   // the bin has no such item.
   bool replace(const Cookie& from, const Cookie& to);
   // Replaces every item.
   void setContents(const std::vector<Item>& items);
   // Sets the time the bin keeps for its item of cookie; false when it has none.
   bool setItemTime(const Cookie& cookie, double time);
   // A permanent bin stays when its project's temporary bins are cleared.
   bool isPermanent() const;
   void setPermanent(bool permanent);
   // When the user last changed the bin (seconds since the epoch); 0 never.
   uint32_t getModTime() const;
   void setModTime(uint32_t time);

private:
   mutable CriticalSection lock_;
   std::vector<Item> items_;
   bool permanent_ = false;
   uint32_t modTime_ = 0;
};

// A group of associated assets (its items), as the asset-association-group manager keeps it.
class EDITING_API AssetAssociationGroup : public BinData
{
public:
   using BinData::BinData;
};

// A bin of kind 'M': a sync group (multicam group), whose items' times are their sync
// times (seconds).
using SyncGroupData = BinData;

