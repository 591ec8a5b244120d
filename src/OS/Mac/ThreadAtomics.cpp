/*
 * Implements atomic operations on 32- and 64-bit integers through three templates over the
 * compiler's __atomic builtins. Increment, decrement and add return the new value, while assign
 * and compare-exchange return the old one, so callers must not read the results alike.
 */
#include "OS/Mac/ThreadAtomics.h"

// Arithmetic is done on the unsigned view of each integer so that wrapping past the
// limits is defined; the result converts back modulo 2^N.
namespace {

template <class S, class U> S addFetch(volatile S* value, S addend)
{
   // A negative addend becomes a large unsigned one and wraps to the right result: for 32 bits, 5
   // plus -1 is 5 + 4294967295, which leaves 4.
   return static_cast<S>(__atomic_add_fetch(reinterpret_cast<volatile U*>(value), static_cast<U>(addend),
                                            __ATOMIC_SEQ_CST));
}

template <class S> S exchange(volatile S* value, S newValue)
{
   return __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST);
}

template <class S> S compareExchange(volatile S* value, S exchangeValue, S comparand)
{
   S expected = comparand;
   // On a mismatch the builtin writes the value it found into expected; on a match expected keeps
   // comparand. The false asks for the strong form, which does not fail spuriously, so a result
   // equal to comparand means the store happened.
   __atomic_compare_exchange_n(value, &expected, exchangeValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
   return expected; // the old value whether or not the store happened
}

} // namespace

int32_t ThreadAtomics::safeInc(volatile int32_t* value)
{
   return addFetch<int32_t, uint32_t>(value, 1);
}

int32_t ThreadAtomics::safeDec(volatile int32_t* value)
{
   return addFetch<int32_t, uint32_t>(value, -1);
}

int64_t ThreadAtomics::safeInc(volatile int64_t* value)
{
   return addFetch<int64_t, uint64_t>(value, 1);
}

int64_t ThreadAtomics::safeDec(volatile int64_t* value)
{
   return addFetch<int64_t, uint64_t>(value, -1);
}

int32_t ThreadAtomics::safeAssign(volatile int32_t* value, int32_t newValue)
{
   return exchange(value, newValue);
}

int64_t ThreadAtomics::safeAssign(volatile int64_t* value, int64_t newValue)
{
   return exchange(value, newValue);
}

int32_t ThreadAtomics::safeAdd(volatile int32_t* value, int32_t addend)
{
   return addFetch<int32_t, uint32_t>(value, addend);
}

int64_t ThreadAtomics::safeAdd(volatile int64_t* value, int64_t addend)
{
   return addFetch<int64_t, uint64_t>(value, addend);
}

int32_t ThreadAtomics::safeCompareExchange(volatile int32_t* value, int32_t exchangeValue, int32_t comparand)
{
   return compareExchange(value, exchangeValue, comparand);
}

int64_t ThreadAtomics::safeCompareExchange(volatile int64_t* value, int64_t exchangeValue, int64_t comparand)
{
   return compareExchange(value, exchangeValue, comparand);
}
