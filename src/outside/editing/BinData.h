#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <vector>

// The contents of a bin: its items in order, each the cookie of a logged object and the time
// in it that the bin keeps for it (seconds).
class EDITING_API BinData : public iObject
{
public:
   struct Item
   {
      Cookie cookie;
      double time = 0;
   };

   explicit BinData(const Cookie& id) : id_(id) {}

   const Cookie& getID() const { return id_; }
   // The items of a cookie kind (its letter); 0 counts every item.
   uint32_t numItems(int32_t cookieType) const;
   // The n-th item of all; a null cookie past the end.
   Item getItem(uint32_t n) const;
   void addItem(const Cookie& cookie, double time);

private:
   Cookie id_;
   std::vector<Item> items_;
};
