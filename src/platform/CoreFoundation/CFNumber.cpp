/*
 * Boxes a number with its type tag, widened to int64_t for the integer types or double for the
 * floating ones, and converts it when read. When CFNumberGetValue finds that a narrowing changed
 * the value it returns false, yet the converted result is already in the caller's buffer. The two
 * booleans are static objects, so comparing their pointers is enough to tell them apart.
 */
#include "platform/CoreFoundation/CFNumber.h"

#include <cstdint>
#include <cstring>

struct __CFNumber : __CFType
{
   CFNumberType type = kCFNumberSInt32Type;
   bool isFloat = false;
   int64_t integer = 0;
   double real = 0;
};

namespace {

// Copying the bytes puts no alignment demand on the caller's pointer.
template <class T> T load(const void* p)
{
   T v;
   std::memcpy(&v, p, sizeof(v));
   return v;
}

template <class T> void store(void* p, T v)
{
   std::memcpy(p, &v, sizeof(v));
}

} // namespace

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* valuePtr)
{
   if (!valuePtr)
      return nullptr;
   auto* number = new __CFNumber;
   // The tag is kept as given, so CFNumberGetType reports kCFNumberIntType even though it is
   // stored just like kCFNumberSInt32Type.
   number->type = type;
   switch (type) {
   case kCFNumberSInt32Type:
   case kCFNumberIntType:
      number->integer = load<int32_t>(valuePtr);
      break;
   case kCFNumberSInt64Type:
      number->integer = load<int64_t>(valuePtr);
      break;
   case kCFNumberFloat32Type:
      number->isFloat = true;
      number->real = load<float>(valuePtr);
      break;
   case kCFNumberFloat64Type:
   case kCFNumberDoubleType:
   case kCFNumberCGFloatType:
      number->isFloat = true;
      number->real = load<double>(valuePtr);
      break;
   }
   return number;
}

CFNumberType CFNumberGetType(CFNumberRef number)
{
   return number ? number->type : kCFNumberSInt32Type;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr)
{
   if (!number || !valuePtr)
      return false;
   const double asReal = number->isFloat ? number->real : double(number->integer);
   switch (type) {
   case kCFNumberSInt32Type:
   case kCFNumberIntType: {
      const auto v = number->isFloat ? int32_t(number->real) : int32_t(number->integer);
      store(valuePtr, v);
      // Widened back and compared: a boxed 4294967297 comes out as 1 and a boxed 2.5 as 2, both
      // with false.
      return number->isFloat ? double(v) == number->real : int64_t(v) == number->integer;
   }
   case kCFNumberSInt64Type: {
      const auto v = number->isFloat ? int64_t(number->real) : number->integer;
      store(valuePtr, v);
      return !number->isFloat || double(v) == number->real;
   }
   case kCFNumberFloat32Type: {
      const auto v = float(asReal);
      store(valuePtr, v);
      // 0.5 survives the trip through float, but 0.1 boxed as a double does not and gives false.
      return double(v) == asReal;
   }
   case kCFNumberFloat64Type:
   case kCFNumberDoubleType:
   case kCFNumberCGFloatType:
      store(valuePtr, asReal);
      return true;
   }
   return false;
}

struct __CFBoolean : __CFType
{
   // Starting at 1073741824 references keeps the count far from zero, where a release would delete
   // a static object.
   explicit __CFBoolean(bool v) : value(v) { retainCount = 1 << 30; }
   bool value;
};

static const __CFBoolean trueObject(true);
static const __CFBoolean falseObject(false);
const CFBooleanRef kCFBooleanTrue = &trueObject;
const CFBooleanRef kCFBooleanFalse = &falseObject;

Boolean CFBooleanGetValue(CFBooleanRef boolean)
{
   return boolean && boolean->value;
}
