#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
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
   static const char* str(const char* text, const char* pattern) { return std::strstr(text, pattern); }
   // One object, so that begin() and end() of an empty string meet: two evaluations of a
   // literal may give two objects (clang's AddressSanitizer does).
   static const char* empty()
   {
      static const char text[1] = {};
      return text;
   }
};

template <> struct CharOps<wchar_t>
{
   static uint32_t len(const wchar_t* s) { return s ? static_cast<uint32_t>(std::wcslen(s)) : 0; }
   static int cmp(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b); }
   static int icmp(const wchar_t* a, const wchar_t* b) { return ::wcscasecmp(a, b); }
   static int ncmp(const wchar_t* a, const wchar_t* b, size_t n) { return std::wcsncmp(a, b, n); }
   static int nicmp(const wchar_t* a, const wchar_t* b, size_t n) { return ::wcsncasecmp(a, b, n); }
   static const wchar_t* str(const wchar_t* text, const wchar_t* pattern) { return std::wcsstr(text, pattern); }
   static const wchar_t* empty()
   {
      static const wchar_t text[1] = {};
      return text;
   }
};

} // namespace Zb

// Shared, copy-on-write string over char (UTF-8 and ASCII) or wchar_t (UTF-32). One counted
// handle on one heap block; no block means the empty string. A block is written in place
// only while this string holds it alone and the new length stays below its capacity.
// Copies may be made and released on any thread; one string object is not guarded.
//
// A null text pointer is the empty text. Where a (text, count) pair is taken, the count npos
// means the whole text, and the characters are read as strncpy reads them: a 0 ends the text
// and the remaining positions become 0. Lengths stay below 2^31.
template <class Ch>
class LightweightString
{
   using Ops = Zb::CharOps<Ch>;
   using Traits = std::char_traits<Ch>;

public:
   using value_type = Ch;
   static constexpr uint32_t npos = 0xFFFFFFFFu;

   // The heap block: header fields, then `capacity` characters (terminator slot included).
   struct Impl
   {
      Ch* data;
      uint32_t length;
      uint32_t capacity;
      mutable int32_t count;

      int32_t* refCountAddress() const { return &count; }

      // Blocks go straight back to the heap: each deliverable's operators new and delete
      // are the OS facade's heap, so this header needs none of the facade.
      struct DtorTraits
      {
         template <class T, class R> static void destroy(T* impl, int32_t*) { ::operator delete(impl); }
      };
   };
   using ImplPtr = Zb::Ptr<Impl, typename Impl::DtorTraits, Zb::InternalRefCountTraits>;

   // Construction and assignment -------------------------------------------------------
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
   LightweightString(unsigned n, Ch ch)
   {
      resizeFor(n);
      if (n)
         Traits::assign(impl_->data, n, ch);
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

   void assign(const Ch* s)
   {
      if (aliases(s)) {
         *this = LightweightString(s); // own text: copy before the block changes
         return;
      }
      const uint32_t n = Ops::len(s);
      resizeFor(n);
      if (n)
         copyChars(impl_->data, s, n);
   }

   void assign(const Ch* s, unsigned n)
   {
      n = textLength(s, n);
      if (aliases(s)) {
         *this = LightweightString(s, n);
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

   // Prepares the string to hold n characters for the caller to fill: an unshared block with
   // room is reused (its first characters stay), otherwise a fresh growth block is made.
   void resizeFor(unsigned n)
   {
      if (n == 0) {
         impl_.reset();
         return;
      }
      if (writable(n)) {
         impl_->length = n;
         impl_->data[n] = 0;
         return;
      }
      createImpl(n, true);
   }

   // Makes this string a growth block of la + lb characters, a's then b's; a part that is
   // null or empty is not written and its positions are left for the caller. a and b may lie
   // in this string's own block, which stays alive until they are copied.
   void join(const Ch* a, unsigned la, const Ch* b, unsigned lb)
   {
      ImplPtr old(std::move(impl_));
      createImpl(la + lb, true);
      if (!impl_)
         return;
      if (a && la)
         copyChars(impl_->data, a, la);
      if (b && lb)
         copyChars(impl_->data + la, b, lb);
   }

   // Text and size ---------------------------------------------------------------------
   const Ch* c_str() const { return impl_ ? impl_->data : Ops::empty(); }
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

   // Modification ----------------------------------------------------------------------
   void append(const Ch* s, unsigned n)
   {
      n = textLength(s, n);
      if (n == 0)
         return;
      if (!impl_) {
         assign(s, n);
         return;
      }
      // Own text needs no copy: in place, the source is read up to its 0 (at the latest the
      // terminator) before anything behind it is written; growing keeps the old block alive.
      const uint32_t old = impl_->length;
      if (writable(old + n)) {
         copyN(impl_->data + old, s, n);
         impl_->length = old + n;
         impl_->data[old + n] = 0;
         return;
      }
      LightweightString grown;
      grown.join(impl_->data, old, nullptr, n);
      copyN(grown.impl_->data + old, s, n);
      impl_ = std::move(grown.impl_);
   }

   LightweightString& operator+=(const Ch* s)
   {
      append(s, Ops::len(s));
      return *this;
   }

   void push_back(Ch ch)
   {
      if (ch == 0)
         return;
      if (impl_ && writable(impl_->length + 1)) {
         impl_->data[impl_->length++] = ch;
         impl_->data[impl_->length] = 0;
         return;
      }
      growBy(ch);
   }

   // pos == length appends; pos beyond the length does nothing.
   void insert(unsigned pos, const Ch* s, unsigned n)
   {
      if (!s)
         return;
      n = textLength(s, n);
      const uint32_t len = size();
      if (pos > len)
         return;
      if (pos == len) {
         append(s, n);
         return;
      }
      if (n == 0)
         return;
      LightweightString out;
      out.createImpl(len + n, true);
      copyChars(out.impl_->data, impl_->data, pos);
      copyN(out.impl_->data + pos, s, n);
      copyChars(out.impl_->data + pos + n, impl_->data + pos, len - pos);
      impl_ = std::move(out.impl_);
   }

   // Replaces n characters at pos (npos or past the end: up to the end) by m characters of s.
   void replace(unsigned pos, unsigned n, const Ch* s, unsigned m)
   {
      const uint32_t len = size();
      if (pos >= len)
         return;
      if (n == npos || uint64_t(pos) + n > len)
         n = len - pos;
      m = textLength(s, m);
      LightweightString out;
      out.createImpl(len - n + m, true);
      if (out.impl_) {
         copyChars(out.impl_->data, impl_->data, pos);
         copyN(out.impl_->data + pos, s, m);
         copyChars(out.impl_->data + pos + m, impl_->data + pos + n, len - pos - n);
      }
      impl_ = std::move(out.impl_);
   }

   // A position beyond the length erases nothing (resizing there would leave unset characters).
   void erase(unsigned pos, unsigned n = npos)
   {
      if (pos > size())
         return;
      if (n != npos && uint64_t(pos) + n < size())
         replace(pos, n, nullptr, 0);
      else
         resize(pos);
   }

   // Characters beyond the old length are not set.
   void resize(unsigned n)
   {
      const uint32_t len = size();
      if (n == len)
         return;
      if (n == 0) {
         impl_.reset();
         return;
      }
      if (writable(n)) {
         impl_->length = n;
         impl_->data[n] = 0;
         return;
      }
      if (len == 0) {
         resizeFor(n);
         return;
      }
      LightweightString out;
      out.createImpl(n, true);
      copyChars(out.impl_->data, impl_->data, n < len ? n : len);
      impl_ = std::move(out.impl_);
   }

   // When the capacity is below n + 1, moves the text into an exact block of capacity n + 1.
   // On the empty string this makes a block of length 0 for later appends to fill in place.
   void reserve(unsigned n)
   {
      if (capacity() >= n + 1 || (n == 0 && !impl_))
         return;
      const uint32_t len = size();
      ImplPtr block = makeBlock(len, n + 1);
      if (len)
         copyChars(block->data, impl_->data, len);
      impl_ = std::move(block);
   }

   // Gives a shared block up for a private copy of the text.
   void unshare()
   {
      if (!impl_ || impl_.useCount() == 1)
         return;
      LightweightString copy;
      copy.join(impl_->data, impl_->length, nullptr, 0);
      impl_ = std::move(copy.impl_);
   }

   void substituteInPlace(Ch from, Ch to)
   {
      if (empty() || from == to)
         return;
      const Ch* first = Traits::find(impl_->data, impl_->length, from);
      if (!first)
         return;
      uint32_t i = static_cast<uint32_t>(first - impl_->data);
      unshare();
      for (Ch* text = impl_->data; i < impl_->length; ++i)
         if (text[i] == from)
            text[i] = to;
   }

   // Replaces every occurrence of the plen characters of pattern by the rlen characters of
   // repl. The search resumes behind each inserted replacement, so its text is never matched
   // again. An empty pattern changes nothing.
   void substitute(const Ch* pattern, unsigned plen, const Ch* repl, unsigned rlen)
   {
      if (!pattern || plen == 0)
         return;
      if (plen == npos)
         plen = Ops::len(pattern);
      rlen = textLength(repl, rlen);
      // Each replacement moves the text to a new block: copy arguments that live in the old one.
      LightweightString patternCopy, replCopy;
      if (aliases(pattern)) {
         patternCopy.join(pattern, plen, nullptr, 0);
         pattern = patternCopy.c_str();
      }
      if (aliases(repl)) {
         replCopy.join(repl, rlen, nullptr, 0);
         repl = replCopy.c_str();
      }
      uint32_t from = 0;
      for (int32_t at; (at = findN(pattern, plen, from)) >= 0;) {
         replace(static_cast<uint32_t>(at), plen, repl, rlen);
         from = static_cast<uint32_t>(at) + rlen;
      }
   }

   // Queries and derived strings -------------------------------------------------------
   LightweightString substr(unsigned pos, unsigned n = npos) const
   {
      LightweightString out;
      const uint32_t len = size();
      if (pos >= len)
         return out;
      if (n == npos || uint64_t(pos) + n > len)
         n = len - pos;
      out.join(impl_->data + pos, n, nullptr, 0);
      return out;
   }

   // Index of the first occurrence of pattern at or after from, or -1.
   int32_t find(const Ch* pattern, unsigned from = 0) const
   {
      if (from >= size())
         return -1;
      if (!pattern)
         return static_cast<int32_t>(from);
      const Ch* at = Ops::str(impl_->data + from, pattern);
      return at ? static_cast<int32_t>(at - impl_->data) : -1;
   }

   // Index of the last character at or before from (npos: the last one) that occurs in set, or -1.
   int32_t find_last_of(const Ch* set, unsigned from = npos) const
   {
      const uint32_t len = size();
      const uint32_t setLength = Ops::len(set);
      if (len == 0 || setLength == 0)
         return -1;
      for (uint32_t i = from < len ? from + 1 : len; i-- > 0;)
         if (Traits::find(set, setLength, impl_->data[i]))
            return static_cast<int32_t>(i);
      return -1;
   }

   bool startsWith(const Ch* s, bool caseSensitive = true) const
   {
      if (!s || empty())
         return false;
      const uint32_t n = Ops::len(s);
      return (caseSensitive ? Ops::ncmp(impl_->data, s, n) : Ops::nicmp(impl_->data, s, n)) == 0;
   }

   bool endsWith(const Ch* s, bool caseSensitive = true) const
   {
      if (!s || empty())
         return false;
      const uint32_t n = Ops::len(s);
      if (n > size())
         return false;
      const Ch* tail = impl_->data + (impl_->length - n);
      return (caseSensitive ? Ops::cmp(tail, s) : Ops::icmp(tail, s)) == 0;
   }

   LightweightString operator+(const Ch* s) const
   {
      LightweightString out;
      out.join(c_str(), size(), s, Ops::len(s));
      return out;
   }

   LightweightString operator+(const LightweightString& s) const
   {
      LightweightString out;
      out.join(c_str(), size(), s.c_str(), s.size());
      return out;
   }

   // Adds ch whatever its value, 0 included.
   LightweightString operator+(Ch ch) const
   {
      LightweightString out;
      out.join(c_str(), size(), nullptr, 1);
      out.impl_->data[out.impl_->length - 1] = ch;
      return out;
   }

   LightweightString substitute(const LightweightString& pattern, const LightweightString& repl) const
   {
      LightweightString out(*this);
      out.substitute(pattern.c_str(), pattern.size(), repl.c_str(), repl.size());
      return out;
   }

   LightweightString substitute(const Ch* pattern, const LightweightString& repl) const
   {
      LightweightString out(*this);
      if (pattern)
         out.substitute(pattern, Ops::len(pattern), repl.c_str(), repl.size());
      return out;
   }

   // Comparison ------------------------------------------------------------------------
   // Null and the empty text are equal and sort before every non-empty text.
   static int compare(const Ch* a, const Ch* b)
   {
      if (a == b)
         return 0;
      if (a && *a)
         return b ? Ops::cmp(a, b) : 1;
      if (!b || !*b)
         return 0;
      return a ? Ops::cmp(a, b) : -1;
   }
   static int icompare(const Ch* a, const Ch* b)
   {
      if (a == b)
         return 0;
      if (a && *a)
         return b ? Ops::icmp(a, b) : 1;
      if (!b || !*b)
         return 0;
      return a ? Ops::icmp(a, b) : -1;
   }

   bool operator==(const LightweightString& o) const
   {
      // Same block, or same length and characters, settle it without a text walk; anything
      // else is decided by compare, which stops at a 0 inside the text.
      const Impl* a = impl_.get();
      const Impl* b = o.impl_.get();
      if (a == b)
         return true;
      if (a && b && a->length == b->length && a->length != 0 &&
          std::memcmp(textOf(a), textOf(b), a->length * sizeof(Ch)) == 0)
         return true;
      return compare(c_str(), o.c_str()) == 0;
   }
   bool operator!=(const LightweightString& o) const { return !(*this == o); }
   bool operator==(const Ch* s) const { return compare(c_str(), s) == 0; }
   bool operator!=(const Ch* s) const { return !(*this == s); }
   bool operator<(const LightweightString& o) const { return compare(c_str(), o.c_str()) < 0; }

   // Orders strings without regard to letter case (for sets of names).
   struct ICompare
   {
      bool operator()(const LightweightString& a, const LightweightString& b) const
      {
         return icompare(a.c_str(), b.c_str()) < 0;
      }
   };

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
      void* raw = ::operator new(sizeof(Impl) + uint64_t(capacity) * sizeof(Ch)); // throws std::bad_alloc
      Impl* impl = static_cast<Impl*>(raw);
      impl->data = reinterpret_cast<Ch*>(reinterpret_cast<char*>(raw) + sizeof(Impl));
      impl->length = len;
      impl->capacity = capacity;
      impl->count = 1; // the handle made below holds it
      impl->data[len] = 0;
      return ImplPtr::adoptRaised(&impl->count, impl);
   }

   // The characters of a block lie right behind its fields; computing their address spares
   // a dependent load where speed matters.
   static const Ch* textOf(const Impl* impl) { return reinterpret_cast<const Ch*>(impl + 1); }

   // Whether the block may take n characters in place: held alone, terminator slot left.
   bool writable(uint32_t n) const { return impl_ && n < impl_->capacity && impl_.useCount() == 1; }

   // Whether s points into this string's block.
   bool aliases(const Ch* s) const
   {
      if (!impl_ || !s)
         return false;
      const auto at = reinterpret_cast<uintptr_t>(s);
      const auto first = reinterpret_cast<uintptr_t>(impl_->data);
      return at >= first && at < first + uintptr_t(impl_->capacity) * sizeof(Ch);
   }

   // The count of a (text, count) pair: 0 for null, npos for the whole text.
   static uint32_t textLength(const Ch* s, uint32_t n)
   {
      if (!s)
         return 0;
      return n == npos ? Ops::len(s) : n;
   }

   // memcpy rather than the wide character functions, so that sanitizers check both widths.
   static void copyChars(Ch* dst, const Ch* src, size_t n)
   {
      if (n)
         std::memcpy(dst, src, n * sizeof(Ch));
   }

   // n characters with strncpy semantics: stops at a 0 in src and fills the rest with 0.
   static void copyN(Ch* dst, const Ch* src, uint32_t n)
   {
      uint32_t k = n;
      if (!src)
         k = 0;
      else if (const Ch* zero = Traits::find(src, n, Ch(0)))
         k = static_cast<uint32_t>(zero - src);
      copyChars(dst, src, k);
      if (k < n)
         Traits::assign(dst + k, n - k, Ch(0));
   }

   // The slow path of push_back, kept out of line so that the fast path inlines.
   __attribute__((noinline)) void growBy(Ch ch)
   {
      LightweightString grown;
      grown.join(c_str(), size(), nullptr, 1);
      grown.impl_->data[grown.impl_->length - 1] = ch;
      impl_ = std::move(grown.impl_);
   }

   // Index of the first plen characters equal to pattern at or after from, or -1.
   int32_t findN(const Ch* pattern, uint32_t plen, uint32_t from) const
   {
      const uint32_t len = size();
      if (from >= len || len - from < plen)
         return -1;
      const Ch* text = impl_->data;
      const Ch* last = text + (len - plen);
      for (const Ch* at = text + from; at <= last; ++at) {
         at = Traits::find(at, static_cast<size_t>(last - at) + 1, pattern[0]);
         if (!at)
            return -1;
         if (std::memcmp(at, pattern, plen * sizeof(Ch)) == 0)
            return static_cast<int32_t>(at - text);
      }
      return -1;
   }

   ImplPtr impl_;
};
