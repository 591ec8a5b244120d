// The log-format record of the projects base folder ("Last.Version.Used.txt"), read by the
// start-up check. The input is the record. Promise: any record is read and judged without
// fault, whatever its size, lines and numbers.

#include "OS/LightweightString.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "fuzz/FuzzTarget.h"
#include "outside/utility/AppPaths.h"
#include "uif/shell/ErrorLogs.h"

#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > 1 << 16)
      return 0;
   static const std::string record = [] {
      const LightweightString<char> folder = OS()->utils()->toUTF8(getProjectsBaseDirectory());
      std::filesystem::create_directories(folder.c_str());
      return std::string(OS()->utils()->toUTF8(ErrorLogs::formatRecordPath()).c_str());
   }();
   std::ofstream(record, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
   // Headless, a question has no answer: a record this build must ask about is refused.
   (void)doEDXCompatibilityCheck();
   return 0;
}
