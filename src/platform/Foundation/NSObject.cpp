/*
 * Compares selectors by text and counts object references atomically.
 */
#include "platform/Foundation/NSObject.h"

#include <cstring>

bool sel_isEqual(SEL a, SEL b)
{
   if (a == b)
      return true;
   return a && b && std::strcmp(a, b) == 0;
}

NSObject* NSObject::retain()
{
   retainCount_.fetch_add(1, std::memory_order_relaxed);
   return this;
}

void NSObject::release()
{
   // Acquire-release order lets the deleting thread see what other threads wrote before their
   // releases.
   if (retainCount_.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
}
