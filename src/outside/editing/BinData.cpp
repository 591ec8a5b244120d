#include "outside/editing/BinData.h"

#include <algorithm>

uint32_t BinData::numItems(int32_t cookieType) const
{
   if (cookieType == 0)
      return uint32_t(items_.size());
   return uint32_t(
      std::count_if(items_.begin(), items_.end(), [cookieType](const Item& item) { return item.cookie.kind() == cookieType; }));
}

BinData::Item BinData::getItem(uint32_t n) const
{
   return n < items_.size() ? items_[n] : Item();
}

void BinData::addItem(const Cookie& cookie, double time)
{
   items_.push_back({cookie, time});
}
