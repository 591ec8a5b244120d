/*
 * Builds the pool in malloc memory, so drain() must pair it with an explicit destructor call and
 * free(), not delete.
 */
#include "platform/Foundation/NSAutoreleasePool.h"

#include <cstdlib>
#include <new>

NSAutoreleasePool* NSAutoreleasePool::alloc()
{
   void* raw = std::malloc(sizeof(NSAutoreleasePool));
   return raw ? ::new (raw) NSAutoreleasePool() : nullptr;
}

NSAutoreleasePool* NSAutoreleasePool::init()
{
   initialised_ = true;
   return this;
}

void NSAutoreleasePool::drain()
{
   this->~NSAutoreleasePool();
   std::free(this);
}
