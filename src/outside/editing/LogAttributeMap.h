#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/editing/LogAttribute.h"

#include <cstddef>
#include <utility>
#include <vector>

// Values of log attributes, as UTF-8 text, one per attribute, in the order of their types;
// copies are independent. Not guarded.
//
// The entries lie in one block sorted by type: an item carries a handful of attributes, so a
// lookup is a short search and a map is filled and copied with one allocation, not one per
// attribute.
class EDITING_API LogAttributeMap
{
public:
   using Entry = std::pair<LogAttribute, LightweightString<char>>;
   using const_iterator = std::vector<Entry>::const_iterator;

   // Sets the value of attribute, replacing an earlier one (whose attribute record stays).
   // Both are taken by value: a temporary attribute moves into the map rather than being
   // copied.
   void add(LogAttribute attribute, LightweightString<char> value);
   // Sets every value of other, replacing earlier ones of the same attributes.
   void add(const LogAttributeMap& other);
   // The value of attribute; empty when there is none.
   LightweightString<char> find(const LogAttribute& attribute) const;
   bool contains(const LogAttribute& attribute) const;
   // Drops the value of attribute; false when there was none.
   bool remove(const LogAttribute& attribute);
   // Room for n attributes, so that filling a new map allocates once.
   void reserve(size_t n) { values_.reserve(n); }

   size_t size() const { return values_.size(); }
   bool empty() const { return values_.empty(); }
   const_iterator begin() const { return values_.begin(); }
   const_iterator end() const { return values_.end(); }

private:
   // The first entry whose type is not below type's.
   std::vector<Entry>::iterator lowerBound(const LogAttribute& attribute);
   const_iterator lowerBound(const LogAttribute& attribute) const;

   std::vector<Entry> values_;
};
