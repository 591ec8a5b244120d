#include "outside/editing/LogAttributeMap.h"

void LogAttributeMap::add(const LogAttribute& attribute, const LightweightString<char>& value)
{
   values_.insert_or_assign(attribute, value);
}

void LogAttributeMap::add(const LogAttributeMap& other)
{
   for (const auto& [attribute, value] : other.values_)
      values_.insert_or_assign(attribute, value);
}

LightweightString<char> LogAttributeMap::find(const LogAttribute& attribute) const
{
   const auto found = values_.find(attribute);
   return found == values_.end() ? LightweightString<char>() : found->second;
}

bool LogAttributeMap::contains(const LogAttribute& attribute) const
{
   return values_.count(attribute) != 0;
}
