/*
 * Keeps attribute values in one vector sorted by attribute type, with at most one entry per type.
 * Single additions, lookups and removals go through lowerBound, which gives the place where a type
 * is or belongs; the caller must still compare the entry found there. Adding a whole map merges
 * two sorted vectors instead of inserting entry by entry.
 */
#include "outside/editing/LogAttributeMap.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

bool typeBelow(const LogAttributeMap::Entry& entry, const LogAttribute& attribute)
{
   return entry.first < attribute;
}

} // namespace

std::vector<LogAttributeMap::Entry>::iterator LogAttributeMap::lowerBound(const LogAttribute& attribute)
{
   // Attributes mostly arrive in order of type: the end is the place of a new last one.
   if (values_.empty() || values_.back().first < attribute)
      return values_.end();
   return std::lower_bound(values_.begin(), values_.end(), attribute, typeBelow);
}

LogAttributeMap::const_iterator LogAttributeMap::lowerBound(const LogAttribute& attribute) const
{
   return std::lower_bound(values_.begin(), values_.end(), attribute, typeBelow);
}

void LogAttributeMap::add(LogAttribute attribute, LightweightString<char> value)
{
   // The insertion place keeps the vector sorted, which the binary search relies on.
   const auto at = lowerBound(attribute);
   if (at != values_.end() && at->first == attribute)
      at->second = std::move(value);
   else
      values_.emplace(at, std::move(attribute), std::move(value));
}

void LogAttributeMap::add(const LogAttributeMap& other)
{
   if (other.values_.empty())
      return;
   if (values_.empty()) {
      values_ = other.values_;
      return;
   }
   // Both sorted: one merge, this map's record kept where both have the attribute.
   std::vector<Entry> merged;
   merged.reserve(values_.size() + other.values_.size());
   auto mine = values_.begin();
   auto theirs = other.values_.begin();
   while (mine != values_.end() && theirs != other.values_.end()) {
      if (mine->first < theirs->first)
         merged.push_back(std::move(*mine++));
      else if (theirs->first < mine->first)
         merged.push_back(*theirs++);
      else {
         // The attribute record comes from this map but the value from the other, as in the single
         // add.
         merged.emplace_back(std::move(mine->first), theirs->second);
         ++mine;
         ++theirs;
      }
   }
   merged.insert(merged.end(), std::make_move_iterator(mine), std::make_move_iterator(values_.end()));
   merged.insert(merged.end(), theirs, other.values_.end());
   values_ = std::move(merged);
}

LightweightString<char> LogAttributeMap::find(const LogAttribute& attribute) const
{
   // With types 10 and 20 stored, a search for 15 lands on 20, so the equality test is what
   // reports it absent. A stored empty value looks the same as none here; contains tells them
   // apart.
   const auto found = lowerBound(attribute);
   return found != values_.end() && found->first == attribute ? found->second : LightweightString<char>();
}

bool LogAttributeMap::contains(const LogAttribute& attribute) const
{
   const auto found = lowerBound(attribute);
   return found != values_.end() && found->first == attribute;
}

bool LogAttributeMap::remove(const LogAttribute& attribute)
{
   const auto found = lowerBound(attribute);
   if (found == values_.end() || !(found->first == attribute))
      return false;
   values_.erase(found);
   return true;
}
