#pragma once

#include "OS/Ptr.h"
#include "OS/iHeap.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <strings.h>

namespace Zb {

// The C text functions for each character type.
template <class Ch> struct CharOps;

template <> struct CharOps<char>
{
   static uint32_t len(const char* s) { return s ? static_cast<uint32_t>(std::strlen(s)) : 0; }
   static int cmp(const char* a, const char* b) { return std::strcmp(a, b); }
   static int icmp(const char* a, const char* b) { return ::strcasecmp(a, b); }
   static int ncmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }
   static int nicmp(const char* a, const char* b, size_t n) { return ::strncasecmp(a, b, n); }
   static const char* empty() { return ""; }
};

template <> struct CharOps<wchar_t>
{
   static uint32_t len(const wchar_t* s) { return s ? static_cast<uint32_t>(std::wcslen(s)) : 0; }
   static int cmp(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b); }
   static int icmp(const wchar_t* a, const wchar_t* b) { return ::wcscasecmp(a, b); }
   static int ncmp(const wchar_t* a, const wchar_t* b, size_t n) { return std::wcsncmp(a, b, n); }
   static int nicmp(const wchar_t* a, const wchar_t* b, size_t n) { return ::wcsncasecmp(a, b, n); }
   static const wchar_t* empty() { return L""; }
};

} // namespace Zb

// Shared, copy-on-write string over char (UTF-8 and ASCII) or wchar_t (UTF-32). One counted
// handle on one heap block; no block means the empty string. A block is written in place
// only while this string holds it alone and the new length stays below its capacity.
// Copies may be made and released on any thread; one string object is not guarded.
template <class Ch>
class LightweightString
{
public:
   static constexpr uint32_t npos = 0xFFFFFFFFu;

   // The heap block: header fields, then `capacity` characters (terminator slot included).
   struct Impl
   {
      Ch* data;
      uint32_t length;
      uint32_t capacity;
      mutable int32_t count;

      int32_t* refCountAddress() const { return &count; }

      // Blocks go straight back to the heap.
      struct DtorTraits
      {
         template <class T, class R> static void destroy(T* impl, int32_t*) { OS()->heap()->deAlloc(impl); }
      };
   };
   using ImplPtr = Zb::Ptr<Impl, typename Impl::DtorTraits, Zb::InternalRefCountTraits>;

   LightweightString() = default;
   LightweightString(const Ch* s)
   {
      if (s)
         assign(s);
   }
   LightweightString(const Ch* s, unsigned n)
   {
      if (s)
         assign(s, n);
   }
   LightweightString(const LightweightString&) = default;
   LightweightString(LightweightString&&) noexcept = default;
   LightweightString& operator=(const LightweightString&) = default;
   LightweightString& operator=(LightweightString&&) noexcept = default;
   ~LightweightString() = default;

   LightweightString& operator=(const Ch* s)
   {
      assign(s);
      return *this;
   }

   // Text and size ---------------------------------------------------------------------
   const Ch* c_str() const { return impl_ ? impl_->data : Zb::CharOps<Ch>::empty(); }
   uint32_t size() const { return impl_ ? impl_->length : 0; }
   uint32_t length() const { return size(); }
   bool empty() const { return size() == 0; }
   uint32_t capacity() const { return impl_ ? impl_->capacity : 0; }
   Ch operator[](uint32_t i) const { return c_str()[i]; }
   const Ch* begin() const { return c_str(); }
   const Ch* end() const { return c_str() + size(); }
   // Number of strings sharing the block (0 for the empty string without a block).
   int32_t useCount() const { return impl_.useCount(); }
   const Impl* impl() const { return impl_.get(); }

   // Assignment ------------------------------------------------------------------------
   void assign(const Ch* s)
   {
      const uint32_t n = Zb::CharOps<Ch>::len(s);
      if (s && impl_ && s >= impl_->data && s <= impl_->data + impl_->length) {
         LightweightString copy(s, n); // own text: copy before the block changes
         *this = copy;
         return;
      }
      resizeFor(n);
      if (n)
         std::memcpy(impl_->data, s, (n + 1) * sizeof(Ch));
   }

   // n characters with strncpy semantics: stops at a 0 in s and fills the rest with 0,
   // the length staying n.
   void assign(const Ch* s, unsigned n)
   {
      if (s && impl_ && s >= impl_->data && s <= impl_->data + impl_->length) {
         LightweightString copy(s, n);
         *this = copy;
         return;
      }
      resizeFor(n);
      if (n)
         copyN(impl_->data, s, n);
   }

   // Makes the string own a fresh block for len characters (growth or exact capacity),
   // terminator written, characters before it not set. len 0 leaves the string empty.
   void createImpl(unsigned len, bool forGrowth)
   {
      if (len == 0) {
         impl_.reset();
         return;
      }
      impl_ = makeBlock(len, forGrowth ? growthCapacity(len) : len + 1);
   }

   // Prepares the string to hold n characters for the caller to fill.
   void resizeFor(unsigned n)
   {
      if (n == 0) {
         impl_.reset();
         return;
      }
      if (impl_ && impl_.useCount() == 1 && n < impl_->capacity) {
         impl_->length = n;
         impl_->data[n] = 0;
         return;
      }
      createImpl(n, true);
   }

   // Modification ----------------------------------------------------------------------
   // When the capacity is below n + 1, moves the text into an exact block of capacity n + 1.
   void reserve(unsigned n)
   {
      if (capacity() >= n + 1 || (n == 0 && !impl_))
         return;
      const uint32_t len = size();
      ImplPtr block = makeBlock(len, n + 1);
      if (len)
         std::memcpy(block->data, impl_->data, len * sizeof(Ch));
      impl_ = block;
   }

   void push_back(Ch ch)
   {
      if (ch == 0)
         return;
      if (impl_ && impl_.useCount() == 1 && impl_->length + 1 < impl_->capacity) {
         impl_->data[impl_->length++] = ch;
         impl_->data[impl_->length] = 0;
         return;
      }
      LightweightString grown;
      grown.join(c_str(), size(), nullptr, 1);
      const_cast<Ch*>(grown.c_str())[grown.size() - 1] = ch;
      *this = grown;
   }

   // On a fresh string: a growth block of la + lb characters, a's then b's; a part that is
   // null or empty is not written and its positions are left for the caller.
   void join(const Ch* a, unsigned la, const Ch* b, unsigned lb)
   {
      createImpl(la + lb, true);
      if (!impl_)
         return;
      if (a && la)
         std::memcpy(impl_->data, a, la * sizeof(Ch));
      if (b && lb)
         std::memcpy(impl_->data + la, b, lb * sizeof(Ch));
   }

   // Comparison ------------------------------------------------------------------------
   // Null and the empty text are equal and sort before every non-empty text.
   static int compare(const Ch* a, const Ch* b)
   {
      if (a == b)
         return 0;
      if (a && *a)
         return b ? Zb::CharOps<Ch>::cmp(a, b) : 1;
      if (!b || !*b)
         return 0;
      return a ? Zb::CharOps<Ch>::cmp(a, b) : -1;
   }
   static int icompare(const Ch* a, const Ch* b)
   {
      if (a == b)
         return 0;
      if (a && *a)
         return b ? Zb::CharOps<Ch>::icmp(a, b) : 1;
      if (!b || !*b)
         return 0;
      return a ? Zb::CharOps<Ch>::icmp(a, b) : -1;
   }

   bool operator==(const LightweightString& o) const { return compare(c_str(), o.c_str()) == 0; }
   bool operator!=(const LightweightString& o) const { return !(*this == o); }
   bool operator==(const Ch* s) const { return compare(c_str(), s) == 0; }
   bool operator!=(const Ch* s) const { return !(*this == s); }
   bool operator<(const LightweightString& o) const { return compare(c_str(), o.c_str()) < 0; }

   // Capacity of a block made for growth: the smallest power of two above len.
   static uint32_t growthCapacity(uint32_t len)
   {
      uint32_t cap = 1;
      while (cap <= len)
         cap <<= 1;
      return cap;
   }

private:
   static ImplPtr makeBlock(uint32_t len, uint32_t capacity)
   {
      void* raw = OS()->heap()->alloc(sizeof(Impl) + uint64_t(capacity) * sizeof(Ch));
      Impl* impl = static_cast<Impl*>(raw);
      impl->data = reinterpret_cast<Ch*>(reinterpret_cast<char*>(raw) + sizeof(Impl));
      impl->length = len;
      impl->capacity = capacity;
      impl->count = 0;
      impl->data[len] = 0;
      return ImplPtr(impl);
   }

   static void copyN(Ch* dst, const Ch* src, uint32_t n)
   {
      uint32_t i = 0;
      if (src)
         for (; i < n && src[i]; ++i)
            dst[i] = src[i];
      for (; i < n; ++i)
         dst[i] = 0;
   }

   ImplPtr impl_;
};

using LightweightStringA = LightweightString<char>;
using LightweightStringW = LightweightString<wchar_t>;
