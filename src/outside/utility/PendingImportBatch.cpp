// Until the text block's own removal arrives.
#include "outside/utility/configb.h"

bool configb::remove(const String& key)
{
   const int index = in(key);
   if (index < 0)
      return false;
   entries_.erase(entries_.begin() + index);
   return true;
}
