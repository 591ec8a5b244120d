#pragma once

// What the test plug-in modules and pluginsTest share.

#include "ZbResourcesBase/ZbResourceTypeBase.h"

#include <cstdint>
#include <dlfcn.h>

// An interface some components of the test modules offer.
class iTestGreeter
{
public:
   virtual ~iTestGreeter() = default;
   virtual const char* greeting() const = 0;
};

// A four-character code, first character in the least significant byte.
constexpr uint32_t fourCC(const char (&code)[5])
{
   return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
          uint32_t(uint8_t(code[3])) << 24;
}

// The modules write what happens to them to the journal the test program exports; the
// lookup at each call keeps the modules free of any link to the program.
inline void recordInTestJournal(const char* event)
{
   using Record = void (*)(const char*);
   if (auto record = reinterpret_cast<Record>(dlsym(RTLD_DEFAULT, "zbPluginsTestRecord")))
      record(event);
}

// A component that says when it is deleted.
class JournalledResource : public ZbResourceTypeBase
{
public:
   JournalledResource(const char* name, uint32_t kind, ZbResourceType type, const char* deletedEvent)
      : ZbResourceTypeBase(name, kind, type), deletedEvent_(deletedEvent)
   {
   }
   ~JournalledResource() override { recordInTestJournal(deletedEvent_); }

private:
   const char* deletedEvent_;
};

class TestGreeter : public iTestGreeter, public JournalledResource
{
public:
   TestGreeter(const char* name, uint32_t kind, ZbResourceType type, const char* greeting, const char* deletedEvent)
      : JournalledResource(name, kind, type, deletedEvent), greeting_(greeting)
   {
   }

   const char* greeting() const override { return greeting_; }

private:
   const char* greeting_;
};

class TestPlainResource : public JournalledResource
{
public:
   TestPlainResource(const char* name, uint32_t kind, ZbResourceType type, const char* deletedEvent)
      : JournalledResource(name, kind, type, deletedEvent)
   {
   }
};
