#include "outside/utility/configb.h"

void configb::set(const String& key, const String& value)
{
   const int index = in(key);
   if (index < 0)
      entries_.push_back({key, value});
   else
      entries_[size_t(index)].value = value;
}

int configb::in(const String& key) const
{
   for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].key == key)
         return int(i);
   return -1;
}
