#pragma once

#include <atomic>
#include <climits>

// The root of the application kit's objects: one reference count. An object is created holding
// one reference, owned by whoever made it; release() gives one up and deletes the object with
// the last. There is no autorelease pool: factories say in their comment whether the caller
// owns what they return. retain() and release() may be called from any thread.

using NSInteger = long;
using NSUInteger = unsigned long;
// Seconds.
using NSTimeInterval = double;
// Selectors are their names ("terminate:"), compared by text with sel_isEqual.
using SEL = const char*;

bool sel_isEqual(SEL a, SEL b);

constexpr NSUInteger NSNotFound = NSUInteger(LONG_MAX);

struct NSRange
{
   NSUInteger location = 0;
   NSUInteger length = 0;
};

inline NSRange NSMakeRange(NSUInteger location, NSUInteger length)
{
   return NSRange{location, length};
}

inline bool operator==(NSRange a, NSRange b)
{
   return a.location == b.location && a.length == b.length;
}

class NSObject
{
public:
   NSObject() = default;
   NSObject(const NSObject&) = delete;
   NSObject& operator=(const NSObject&) = delete;
   virtual ~NSObject() = default;

   NSObject* retain();
   void release();
   NSUInteger retainCount() const { return NSUInteger(retainCount_.load()); }

private:
   std::atomic<long> retainCount_{1};
};

// retain() with the caller's own type; null stays null.
template <class T>
T* NSRetain(T* object)
{
   if (object)
      object->retain();
   return object;
}

// release() that accepts null.
inline void NSRelease(NSObject* object)
{
   if (object)
      object->release();
}
