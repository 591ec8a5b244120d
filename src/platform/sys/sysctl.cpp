/*
 * Answers one query, the machine's memory size, by scanning /proc/meminfo afresh each time the
 * value is fetched. The arguments are checked before the file is opened, and a refusal sets errno
 * and returns -1.
 */
#include "platform/sys/sysctl.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// MemTotal of /proc/meminfo in bytes; 0 when it cannot be read.
uint64_t memorySize()
{
   FILE* file = std::fopen("/proc/meminfo", "re");
   if (!file)
      return 0;
   uint64_t bytes = 0;
   char line[256];
   while (std::fgets(line, sizeof(line), file)) {
      unsigned long long kb = 0;
      if (std::sscanf(line, "MemTotal: %llu", &kb) == 1) {
         // The file counts in units of 1024 bytes: 16384 there gives 16777216.
         bytes = uint64_t(kb) * 1024;
         break;
      }
   }
   std::fclose(file);
   return bytes;
}

} // namespace

int sysctl(int* name, unsigned int nameLength, void* old, size_t* oldLength, void* newValue, size_t)
{
   if (newValue) {
      errno = EPERM;
      return -1;
   }
   if (!name || nameLength != 2 || name[0] != CTL_HW || name[1] != HW_MEMSIZE || !oldLength) {
      errno = ENOENT;
      return -1;
   }
   // A null old asks for the size alone, so a caller can learn the room needed first.
   if (!old) {
      *oldLength = sizeof(uint64_t);
      return 0;
   }
   if (*oldLength < sizeof(uint64_t)) {
      errno = ENOMEM;
      return -1;
   }
   const uint64_t bytes = memorySize();
   if (bytes == 0) {
      errno = EIO;
      return -1;
   }
   std::memcpy(old, &bytes, sizeof(bytes));
   *oldLength = sizeof(bytes);
   return 0;
}
