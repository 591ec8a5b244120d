#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "Zb/StdAllocator.h"

#include <vector>

// A block of keyed text values (a configuration record), in the order the keys were first
// set. Keys are compared exactly.
class UTILITY_API configb
{
public:
   using String = LightweightString<char>;

   // Adds key, or replaces its text.
   void set(const String& key, const String& value);
   // The index of key's entry; -1 when the block has no such key.
   int in(const String& key) const;
   // The text of the entry at index (from in()).
   const String& valueAt(int index) const { return entries_[size_t(index)].value; }
   const String& keyAt(int index) const { return entries_[size_t(index)].key; }
   int size() const { return int(entries_.size()); }

   // The value stored under key made into a T (T from its text: a string, a Cookie); T's
   // default value when the key is absent.
   template <class T> T read(const String& key) const { return read<T>(key, T()); }
   template <class T> T read(const String& key, const T& defaultValue) const
   {
      const int index = in(key);
      return index < 0 ? defaultValue : T(valueAt(index));
   }

private:
   struct Entry
   {
      String key;
      String value;
   };

   std::vector<Entry, StdAllocator<Entry>> entries_;
};
