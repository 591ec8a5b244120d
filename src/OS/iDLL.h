#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OS/iObject.h"

#include <cstdint>

// A loaded dynamic library (or bundle).
class iDLL : public iObject
{
public:
   // A resource's bytes: a counted byte array and its size; empty when not found.
   struct ResourceBuffer
   {
      Zb::Ptr<unsigned char, Zb::DtorTraits, Zb::ExternalRefCountTraits> data;
      uint32_t size = 0;
   };

   virtual LightweightString<wchar_t> getFilename() const = 0;
   virtual bool valid() const = 0;
   virtual bool containsFunction(LightweightString<char> name) const = 0;
   virtual void* getFunction(LightweightString<char> name) const = 0;
   virtual bool containsResource(LightweightString<wchar_t> type, LightweightString<wchar_t> name) const = 0;
   virtual ResourceBuffer getResource(LightweightString<wchar_t> type, LightweightString<wchar_t> name) const = 0;
};
