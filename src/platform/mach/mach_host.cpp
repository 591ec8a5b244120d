/*
 * Answers a few Mach host and task queries from Linux sources: sysconf for the page size,
 * /proc/meminfo for system memory and /proc/self/statm for this process. The two statistics
 * queries check port, flavour and buffer size first, and fill the caller's buffer only after their
 * source has been read.
 */
#include "platform/mach/mach_host.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Fixed numbers, not real ports: the queries just compare their argument with these.
constexpr host_t kHost = 1;
constexpr task_t kSelf = 1;

uint64_t pageSize()
{
   return uint64_t(sysconf(_SC_PAGESIZE));
}

// The /proc/meminfo fields this layer reports, in bytes.
struct MemInfo
{
   uint64_t free = 0;
   uint64_t active = 0;
   uint64_t inactive = 0;
   uint64_t unevictable = 0;
   uint64_t sUnreclaim = 0;
   uint64_t kernelStack = 0;
   uint64_t pageTables = 0;
};

bool readMemInfo(MemInfo& info)
{
   FILE* file = std::fopen("/proc/meminfo", "re");
   if (!file)
      return false;
   const struct
   {
      const char* key;
      uint64_t MemInfo::*field;
   } keys[] = {{"MemFree", &MemInfo::free},           {"Active", &MemInfo::active},
               {"Inactive", &MemInfo::inactive},      {"Unevictable", &MemInfo::unevictable},
               {"SUnreclaim", &MemInfo::sUnreclaim},  {"KernelStack", &MemInfo::kernelStack},
               {"PageTables", &MemInfo::pageTables}};
   bool sawFree = false;
   char line[256];
   while (std::fgets(line, sizeof(line), file)) {
      char key[64];
      unsigned long long kb = 0;
      // The key is everything before the colon, so "Active(anon)" does not count as "Active". A
      // line "MemFree: 204800 kB" gives 204800, stored as 209715200 bytes.
      if (std::sscanf(line, "%63[^:]: %llu", key, &kb) != 2)
         continue;
      for (const auto& k : keys) {
         if (std::strcmp(key, k.key) == 0) {
            info.*k.field = uint64_t(kb) * 1024;
            sawFree = sawFree || k.field == &MemInfo::free;
         }
      }
   }
   std::fclose(file);
   // Only MemFree is required; another field that is missing stays 0.
   return sawFree;
}

natural_t pages(uint64_t bytes)
{
   // Rounds down, and holds at the largest 32-bit value instead of wrapping. With 4096-byte pages,
   // 209715200 bytes make 51200 pages, and the limit is met near 16 TiB.
   const uint64_t count = bytes / pageSize();
   return count > 0xFFFFFFFFull ? 0xFFFFFFFFu : natural_t(count);
}

} // namespace

host_t mach_host_self()
{
   return kHost;
}

task_t mach_task_self()
{
   return kSelf;
}

kern_return_t host_page_size(host_t host, vm_size_t* size)
{
   if (host != kHost || !size)
      return KERN_INVALID_ARGUMENT;
   *size = vm_size_t(pageSize());
   return KERN_SUCCESS;
}

kern_return_t host_statistics(host_t host, host_flavor_t flavor, host_info_t info, mach_msg_type_number_t* count)
{
   if (host != kHost || flavor != HOST_VM_INFO || !info || !count || *count < HOST_VM_INFO_COUNT)
      return KERN_INVALID_ARGUMENT;
   MemInfo mem;
   if (!readMemInfo(mem))
      return KERN_FAILURE;
   vm_statistics_data_t stats;
   stats.free_count = pages(mem.free);
   stats.active_count = pages(mem.active);
   stats.inactive_count = pages(mem.inactive);
   // Wired memory is approximated by adding up what is locked or held by the kernel; the bytes are
   // added before the division, so rounding happens once.
   stats.wire_count = pages(mem.unevictable + mem.sUnreclaim + mem.kernelStack + mem.pageTables);
   std::memcpy(info, &stats, sizeof(stats));
   *count = HOST_VM_INFO_COUNT;
   return KERN_SUCCESS;
}

kern_return_t task_info(task_t task, task_flavor_t flavor, task_info_t info, mach_msg_type_number_t* count)
{
   if (task != kSelf || flavor != MACH_TASK_BASIC_INFO || !info || !count || *count < MACH_TASK_BASIC_INFO_COUNT)
      return KERN_INVALID_ARGUMENT;
   FILE* file = std::fopen("/proc/self/statm", "re");
   if (!file)
      return KERN_FAILURE;
   unsigned long long size = 0, resident = 0;
   // The first two fields are total and resident size, counted in pages, hence the multiplication
   // below.
   const bool read = std::fscanf(file, "%llu %llu", &size, &resident) == 2;
   std::fclose(file);
   if (!read)
      return KERN_FAILURE;
   mach_task_basic_info basic;
   basic.virtual_size = uint64_t(size) * pageSize();
   basic.resident_size = uint64_t(resident) * pageSize();
   std::memcpy(info, &basic, sizeof(basic));
   *count = MACH_TASK_BASIC_INFO_COUNT;
   return KERN_SUCCESS;
}
