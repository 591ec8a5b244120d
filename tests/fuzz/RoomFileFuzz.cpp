// The room file reader. Promises: whatever a room file holds, reading it gives a room whose
// windows all name a registered type with a size in range, and only a room of version 1 has
// any; a room of version 1 written again and read back keeps its name, its decor and its
// windows, record for record.

#include "fuzz/FuzzTarget.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/StringConversion.h"
#include "project/rooms/Room.h"

#include <fstream>
#include <string>

namespace {

const char* const kType = "FuzzWindow";

bool sameWindows(const Room& a, const Room& b)
{
   if (a.windows.size() != b.windows.size())
      return false;
   for (size_t i = 0; i < a.windows.size(); ++i) {
      const GlobCreationInfo& x = a.windows[i];
      const GlobCreationInfo& y = b.windows[i];
      if (x.typeName != y.typeName || x.width != y.width || x.height != y.height || x.placement.x != y.placement.x ||
          x.placement.y != y.placement.y || x.config.size() != y.config.size())
         return false;
      for (int k = 0; k < x.config.size(); ++k)
         if (x.config.keyAt(k) != y.config.keyAt(k) || x.config.valueAt(k) != y.config.valueAt(k))
            return false;
   }
   return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 16)
      return 0;
   static const bool registered = GlobManager::registerUiComponentType(
      kType, [](GlobCreationInfo*) -> Glob* { return nullptr; }, false);
   (void)registered;
   const std::string path = ZbFuzz::home() + "/fuzz.Room";
   std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));

   Room room(fromUTF8(LightweightString<char>(path.c_str())), false);
   for (const GlobCreationInfo& window : room.windows) {
      ZB_FUZZ_CHECK(window.typeName == LightweightString<char>(kType));
      ZB_FUZZ_CHECK(window.width >= 0 && window.height >= 0);
   }
   if (room.version != 1) {
      ZB_FUZZ_CHECK(room.windows.empty());
      return 0;
   }
   const std::string again = ZbFuzz::home() + "/again.Room";
   ZB_FUZZ_CHECK(room.save(fromUTF8(LightweightString<char>(again.c_str()))));
   Room reread(fromUTF8(LightweightString<char>(again.c_str())), false);
   ZB_FUZZ_CHECK(reread.version == 1);
   ZB_FUZZ_CHECK(reread.name == room.name);
   ZB_FUZZ_CHECK(reread.decor == room.decor);
   ZB_FUZZ_CHECK(sameWindows(room, reread));
   return 0;
}
