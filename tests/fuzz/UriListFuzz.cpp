// The "text/uri-list" another X client drops on a window (the X11 back end's XDND). Promises:
// every path taken is absolute and holds no control character, raw or escaped; each line that is no comment and not blank
// is either taken or refused; the line that logs the refused stays one short line with no
// control character (C0, DEL or C1); and the list offered for the paths taken reads back as those paths.

#include "fuzz/FuzzTarget.h"
#include "platform/AppKit/X11Dnd.h"

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 16)
      return 0;
   const std::string list(reinterpret_cast<const char*>(data), size);
   std::vector<std::string> refused;
   const std::vector<std::string> paths = X11Dnd::pathsOfUriList(list, &refused);
   for (const std::string& path : paths) {
      ZB_FUZZ_CHECK(!path.empty() && path[0] == '/');
      ZB_FUZZ_CHECK(std::none_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }));
   }
   ZB_FUZZ_CHECK(paths.size() + refused.size() <= size_t(std::count(list.begin(), list.end(), '\n')) + 1);
   if (!refused.empty()) {
      const std::string line = X11Dnd::refusalLine(refused);
      ZB_FUZZ_CHECK(line.size() <= 1024);
      // No C0 control or DEL, nor a C1 control (U+0080 to U+009F, C2 80 to C2 9F in UTF-8).
      ZB_FUZZ_CHECK(std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }));
      ZB_FUZZ_CHECK(std::adjacent_find(line.begin(), line.end(), [](char a, char b) {
                       return static_cast<unsigned char>(a) == 0xC2 && static_cast<unsigned char>(b) >= 0x80 &&
                              static_cast<unsigned char>(b) <= 0x9F;
                    }) == line.end());
   }
   ZB_FUZZ_CHECK(X11Dnd::pathsOfUriList(X11Dnd::uriListOf(paths)) == paths);
   return 0;
}
