/*
 * Holds a bin's ordered items behind two locks. Methods that change items take the container's
 * mutex as writer and then lock_, in that order; plain reads take just lock_, so they also work
 * under a reader's guard. Cookies are not checked for duplicates on entry, and the searches by
 * cookie stop at the first match.
 */
#include "outside/editing/BinData.h"

#include "outside/editing/EditManager.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

uint32_t BinData::numItems(int32_t cookieType) const
{
   // Counts and reads are locked one call at a time, so a loop over numItems and getItem sees a
   // steady list only under a guard on the container.
   CriticalSectionScope hold(lock_);
   if (cookieType == 0)
      return uint32_t(items_.size());
   return uint32_t(
      std::count_if(items_.begin(), items_.end(), [cookieType](const Item& item) { return item.cookie.kind() == cookieType; }));
}

BinData::Item BinData::getItem(uint32_t n) const
{
   CriticalSectionScope hold(lock_);
   return n < items_.size() ? items_[n] : Item();
}

void BinData::addItem(const Cookie& cookie, double time)
{
   // The mutex is not recursive: a thread that already holds it, even as a reader, must not call a
   // method that changes items.
   std::unique_lock<std::shared_mutex> writing(mutex());
   CriticalSectionScope hold(lock_);
   items_.push_back({cookie, time});
}

int32_t BinData::find(const Cookie& cookie) const
{
   CriticalSectionScope hold(lock_);
   for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].cookie == cookie)
         return int32_t(i);
   return -1;
}

bool BinData::contains(const Cookie& cookie, bool) const
{
   // Takes no lock here because find takes it.
   return find(cookie) >= 0;
}

bool BinData::replace(const Cookie& from, const Cookie& to)
{
   std::unique_lock<std::shared_mutex> writing(mutex());
   CriticalSectionScope hold(lock_);
   for (Item& item : items_)
      if (item.cookie == from) {
         item.cookie = to;
         return true;
      }
   return false;
}

bool BinData::remove(const Cookie& cookie)
{
   std::unique_lock<std::shared_mutex> writing(mutex());
   CriticalSectionScope hold(lock_);
   for (auto item = items_.begin(); item != items_.end(); ++item)
      if (item->cookie == cookie) {
         // Erasing invalidates the iterator, so the method has to return at once.
         items_.erase(item);
         return true;
      }
   return false;
}

void BinData::sortBy(const LogAttribute& attribute, bool descending)
{
   // The texts are read before the lock is taken: opening an edit may read its file.
   std::vector<std::pair<std::string, Item>> keyed;
   for (uint32_t n = 0, count = numItems(0); n < count; ++n) {
      const Item item = getItem(n);
      const EditPtr edit = EditManager::openEdit(item.cookie);
      // An item whose edit does not open gets an empty key, which sorts first when ascending and
      // last when descending.
      keyed.emplace_back(edit ? std::string(edit->getAttribute(attribute).c_str()) : std::string(), item);
   }
   // Descending swaps the operands instead of reversing the result, so equal texts keep their
   // order: b1, a, b2 becomes b1, b2, a.
   std::stable_sort(keyed.begin(), keyed.end(),
                    [descending](const auto& a, const auto& b) { return descending ? b.first < a.first : a.first < b.first; });
   std::unique_lock<std::shared_mutex> writing(mutex());
   CriticalSectionScope hold(lock_);
   items_.clear();
   for (const auto& entry : keyed)
      items_.push_back(entry.second);
}

void BinData::setContents(const std::vector<Item>& items)
{
   std::unique_lock<std::shared_mutex> writing(mutex());
   CriticalSectionScope hold(lock_);
   items_ = items;
}

bool BinData::setItemTime(const Cookie& cookie, double time)
{
   std::unique_lock<std::shared_mutex> writing(mutex());
   CriticalSectionScope hold(lock_);
   for (Item& item : items_)
      if (item.cookie == cookie) {
         item.time = time;
         return true;
      }
   return false;
}

bool BinData::isPermanent() const
{
   CriticalSectionScope hold(lock_);
   return permanent_;
}

void BinData::setPermanent(bool permanent)
{
   // The flag is not part of the items, so lock_ alone is enough and guarded readers are not
   // waited for.
   CriticalSectionScope hold(lock_);
   permanent_ = permanent;
}

uint32_t BinData::getModTime() const
{
   CriticalSectionScope hold(lock_);
   return modTime_;
}

void BinData::setModTime(uint32_t time)
{
   CriticalSectionScope hold(lock_);
   modTime_ = time;
}
