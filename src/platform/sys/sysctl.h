#pragma once

#include <cstddef>

// The kernel's named values. Only the hardware's memory size is known here; values cannot be
// set.
constexpr int CTL_HW = 6;
constexpr int HW_MEMSIZE = 24;

// 0 with the value at old (uint64_t for HW_MEMSIZE) and its size in *oldLength; -1 with errno
// otherwise: ENOENT for an unknown name, ENOMEM when *oldLength is too small, EPERM for a set,
// EIO when the kernel does not answer.
int sysctl(int* name, unsigned int nameLength, void* old, size_t* oldLength, void* newValue, size_t newLength);
