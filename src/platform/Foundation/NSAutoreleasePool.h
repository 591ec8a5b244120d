#pragma once

// Autorelease pool of the thread that makes it. Objects here are released explicitly, so a
// pool has nothing to drain; it exists so that callers keep the platform's shape.
// Made from raw memory: the OS facade builds one before its heap may be used.
class NSAutoreleasePool
{
public:
   static NSAutoreleasePool* alloc();
   NSAutoreleasePool* init();
   void drain();

private:
   NSAutoreleasePool() = default;
   bool initialised_ = false;
};
