/*
 * Declares atomic operations that work on integers the caller owns; the class adds no state of its
 * own.
 */
#pragma once

#include "OS/iThreadAtomics.h"

// Lock-free, sequentially consistent read-modify-write on naturally aligned integers.
class ThreadAtomics : public iThreadAtomics
{
public:
   int32_t safeInc(volatile int32_t* value) override;
   int32_t safeDec(volatile int32_t* value) override;
   int64_t safeInc(volatile int64_t* value) override;
   int64_t safeDec(volatile int64_t* value) override;
   // Returns the value that was replaced, not newValue.
   int32_t safeAssign(volatile int32_t* value, int32_t newValue) override;
   int64_t safeAssign(volatile int64_t* value, int64_t newValue) override;
   int32_t safeAdd(volatile int32_t* value, int32_t addend) override;
   int64_t safeAdd(volatile int64_t* value, int64_t addend) override;
   // Returns the value found, so the exchange took place exactly when the result equals comparand.
   int32_t safeCompareExchange(volatile int32_t* value, int32_t exchange, int32_t comparand) override;
   int64_t safeCompareExchange(volatile int64_t* value, int64_t exchange, int64_t comparand) override;
};
