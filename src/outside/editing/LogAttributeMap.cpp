#include "outside/editing/LogAttributeMap.h"

#include <utility>

void LogAttributeMap::add(LogAttribute attribute, LightweightString<char> value)
{
   values_.insert_or_assign(std::move(attribute), std::move(value));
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
