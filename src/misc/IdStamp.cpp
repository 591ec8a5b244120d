/*
 * Gives stamps serials counting up from 1; 0 stays null.
 */
#include "misc/IdStamp.h"

#include <atomic>

IdStamp IdStamp::make()
{
   static std::atomic<uint64_t> last{0};
   return IdStamp(last.fetch_add(1, std::memory_order_relaxed) + 1);
}
