#pragma once

#include "OS/LightweightString.h"
#include "OS/iObject.h"
#include "Zb/StdAllocator.h"

#include <vector>

// Sections of key=value settings kept in a text file, loaded when the object is built and
// written by persist(). Every operation holds the object's lock.
class iSettings : public iObject
{
public:
   enum eType : int32_t
   {
      eUser = 0,
      eGlobal = 1 // any non-zero value
   };

   struct NameValuePair
   {
      LightweightString<char> name;
      LightweightString<char> value;
   };

   using PairVector = std::vector<NameValuePair, StdAllocator<NameValuePair>>;

   virtual bool setValue(const char* key, const char* value, const char* section) = 0;
   virtual LightweightString<char> getValue(const char* key, const char* defaultValue, const char* section) = 0;
   virtual bool removeValue(const char* key, const char* section) = 0;
   virtual bool getMultipleValues(PairVector& values, const char* section) = 0;
   virtual void persist() = 0;
};
