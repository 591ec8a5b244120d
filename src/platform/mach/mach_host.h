#pragma once

#include <cstdint>

// The host's and the task's memory statistics, read from the kernel's /proc files.
using kern_return_t = int;
using integer_t = int;
using natural_t = unsigned int;
using mach_msg_type_number_t = natural_t;
using vm_size_t = uintptr_t;
using host_t = natural_t;
using task_t = natural_t;
using host_flavor_t = integer_t;
using task_flavor_t = natural_t;
using host_info_t = integer_t*;
using task_info_t = integer_t*;

constexpr kern_return_t KERN_SUCCESS = 0;
constexpr kern_return_t KERN_INVALID_ARGUMENT = 4;
constexpr kern_return_t KERN_FAILURE = 5;

host_t mach_host_self();
task_t mach_task_self();

kern_return_t host_page_size(host_t host, vm_size_t* pageSize);

// Page counts of the whole machine. free: MemFree; active and inactive: the kernel's active
// and inactive lists; wire: what cannot be paged out (unevictable pages and the kernel's own
// unreclaimable memory: SUnreclaim, KernelStack, PageTables).
struct vm_statistics_data_t
{
   natural_t free_count;
   natural_t active_count;
   natural_t inactive_count;
   natural_t wire_count;
};

constexpr host_flavor_t HOST_VM_INFO = 2;
constexpr mach_msg_type_number_t HOST_VM_INFO_COUNT = sizeof(vm_statistics_data_t) / sizeof(integer_t);

// *count is the room at info in integer_t units on the way in and what was written on the way
// out. Nothing is written on failure.
kern_return_t host_statistics(host_t host, host_flavor_t flavor, host_info_t info, mach_msg_type_number_t* count);

// Sizes of the calling process in bytes.
struct mach_task_basic_info
{
   uint64_t virtual_size;
   uint64_t resident_size;
};

constexpr task_flavor_t MACH_TASK_BASIC_INFO = 20;
constexpr mach_msg_type_number_t MACH_TASK_BASIC_INFO_COUNT = sizeof(mach_task_basic_info) / sizeof(integer_t);

kern_return_t task_info(task_t task, task_flavor_t flavor, task_info_t info, mach_msg_type_number_t* count);
