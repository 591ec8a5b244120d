/*
 * Keeps key and value pairs in a vector that set, get and enumeration walk from the front, with
 * keys matched by sameKey. The dictionary holds one reference to each key and value, taken in
 * CFDictionarySetValue and given up on replacement or destruction; lookups hand out pointers
 * without a new reference. There is no lock here, so callers must keep changes apart from other
 * use.
 */
#include "platform/CoreFoundation/CFDictionary.h"

#include <cstring>
#include <utility>
#include <vector>

struct __CFDictionary : __CFType
{
   ~__CFDictionary() override
   {
      for (auto& [key, value] : pairs) {
         CFRelease(key);
         CFRelease(value);
      }
   }

   // Few entries: a list searched in order keeps the order of addition.
   std::vector<std::pair<CFTypeRef, CFTypeRef>> pairs;
};

namespace {

// Identical pointers match at once; otherwise both are read as UTF-8 strings, so a key of another
// type must not be passed.
bool sameKey(CFTypeRef a, CFTypeRef b)
{
   if (a == b)
      return true;
   const char* textA = CFStringGetCStringPtr(static_cast<CFStringRef>(a), kCFStringEncodingUTF8);
   const char* textB = CFStringGetCStringPtr(static_cast<CFStringRef>(b), kCFStringEncodingUTF8);
   return textA && textB && std::strcmp(textA, textB) == 0;
}

} // namespace

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0};

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity, const CFDictionaryKeyCallBacks*,
                                                 const CFDictionaryValueCallBacks*)
{
   auto* dictionary = new __CFDictionary;
   if (capacity > 0)
      dictionary->pairs.reserve(size_t(capacity));
   return dictionary;
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value)
{
   if (!dictionary || !key || !value)
      return;
   // Retained before the old value is released, so that setting the value already held cannot free
   // it in between.
   CFRetain(value);
   for (auto& pair : dictionary->pairs)
      if (sameKey(pair.first, key)) {
         // The key object first added stays, and the pair keeps its place in the order.
         CFRelease(pair.second);
         pair.second = value;
         return;
      }
   CFRetain(key);
   dictionary->pairs.emplace_back(key, value);
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key)
{
   if (!dictionary || !key)
      return nullptr;
   for (const auto& pair : dictionary->pairs)
      if (sameKey(pair.first, key))
         return pair.second;
   return nullptr;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary)
{
   return dictionary ? CFIndex(dictionary->pairs.size()) : 0;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values)
{
   if (!dictionary)
      return;
   for (size_t i = 0; i < dictionary->pairs.size(); ++i) {
      if (keys)
         keys[i] = dictionary->pairs[i].first;
      if (values)
         values[i] = dictionary->pairs[i].second;
   }
}
