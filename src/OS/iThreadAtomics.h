#pragma once

#include <cstdint>

// Single locked read-modify-write operations, sequentially consistent. Values wrap around
// past the limits of their width. safeCompareExchange stores `exchange` only when the
// integer equals `comparand` and returns the old value in every case.
class iThreadAtomics
{
public:
   virtual ~iThreadAtomics() = default;

   virtual int32_t safeInc(volatile int32_t* value) = 0;
   virtual int32_t safeDec(volatile int32_t* value) = 0;
   virtual int64_t safeInc(volatile int64_t* value) = 0;
   virtual int64_t safeDec(volatile int64_t* value) = 0;
   virtual int32_t safeAssign(volatile int32_t* value, int32_t newValue) = 0;
   virtual int64_t safeAssign(volatile int64_t* value, int64_t newValue) = 0;
   virtual int32_t safeAdd(volatile int32_t* value, int32_t addend) = 0;
   virtual int64_t safeAdd(volatile int64_t* value, int64_t addend) = 0;
   virtual int32_t safeCompareExchange(volatile int32_t* value, int32_t exchange, int32_t comparand) = 0;
   virtual int64_t safeCompareExchange(volatile int64_t* value, int64_t exchange, int64_t comparand) = 0;
};
