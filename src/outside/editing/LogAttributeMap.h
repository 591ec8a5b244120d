#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/editing/LogAttribute.h"

#include <map>

// Values of log attributes, as UTF-8 text, one per attribute; copies are independent.
// Not guarded.
class EDITING_API LogAttributeMap
{
public:
   using Map = std::map<LogAttribute, LightweightString<char>>;

   // Sets the value of attribute, replacing an earlier one. Both are taken by value: a
   // temporary attribute moves into the map rather than being copied.
   void add(LogAttribute attribute, LightweightString<char> value);
   // Sets every value of other, replacing earlier ones of the same attributes.
   void add(const LogAttributeMap& other);
   // The value of attribute; empty when there is none.
   LightweightString<char> find(const LogAttribute& attribute) const;
   bool contains(const LogAttribute& attribute) const;
   // Drops the value of attribute; false when there was none.
   bool remove(const LogAttribute& attribute) { return values_.erase(attribute) != 0; }

   size_t size() const { return values_.size(); }
   bool empty() const { return values_.empty(); }
   Map::const_iterator begin() const { return values_.begin(); }
   Map::const_iterator end() const { return values_.end(); }

private:
   Map values_;
};
