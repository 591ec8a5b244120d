#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "Zb/StdAllocator.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

class TextFile;

// A block of keyed text values (a configuration record), in the order the keys were first
// set. Keys are compared without regard to ASCII letter case; a key keeps the spelling it was
// first set with. A block of more than a few keys finds them through a hash index, so reading
// a block of n keys takes time in n, not n squared.
class UTILITY_API configb
{
public:
   using String = LightweightString<char>;

   // Adds key, or replaces its text.
   void set(String key, String value);
   // Removes key's entry; false when there was none.
   bool remove(const String& key);
   // The index of key's entry; -1 when the block has no such key.
   int in(const String& key) const;
   // The text of the entry at index (from in()).
   const String& valueAt(int index) const { return entries_[size_t(index)].value; }
   const String& keyAt(int index) const { return entries_[size_t(index)].key; }
   int size() const { return int(entries_.size()); }
   void clear();

   // The whole block as a file of one block (writeTo), written through saveFile: a failed
   // write keeps the former file. False when it cannot be written.
   bool dump(const LightweightString<wchar_t>& path) const;
   // Adds the entries of the file's block (buildFrom) to this block. False, with a log line
   // naming the file, when it is missing, unreadable or holds no whole block; the entries read
   // before a malformed line are kept.
   bool readFromFile(const LightweightString<wchar_t>& path);

   // Text form, one block of lines: "{", then "key=value" per entry in order (in a value,
   // a backslash, line feed and carriage return are written as a backslash followed by
   // the backslash, 'n' and 'r'), then "}".
   // Appends the block to the file's lines; flags are kept for the editor (0).
   void writeTo(TextFile& file, int flags) const;
   // Reads the block that starts at line nextLine (blank lines before it are passed over)
   // into this block's entries. On success nextLine is the first line after the block;
   // false, with the entries read so far, for a block that is missing, cut short or holds
   // a line that is no entry (nextLine then names that line).
   bool buildFrom(const TextFile& file, unsigned& nextLine);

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
   // Keys hashed and compared without regard to ASCII letter case.
   struct KeyHash
   {
      size_t operator()(const String& key) const;
   };
   struct KeyEqual
   {
      bool operator()(const String& a, const String& b) const;
   };
   using Index = std::unordered_map<String, int, KeyHash, KeyEqual, StdAllocator<std::pair<const String, int>>>;

   // Blocks up to this many keys are searched in order, without an index.
   static constexpr size_t kIndexFrom = 8;

   void buildIndex();

   std::vector<Entry, StdAllocator<Entry>> entries_;
   // Each key's entry, once the block holds more than kIndexFrom keys; empty before.
   Index index_;
};

// A string field of the option store: the form in which a configb entry holds one text. The
// stored form is the text itself, so options written as plain text read back unchanged.
class UTILITY_API strp_field
{
public:
   strp_field() = default;
   explicit strp_field(const LightweightString<char>& text) : string_(text) {}

   // Reads a field from its stored form.
   static strp_field parse(const LightweightString<char>& stored) { return strp_field(stored); }
   // The field's string; empty when it has none.
   const LightweightString<char>& getString() const { return string_; }
   // The stored form.
   LightweightString<char> asStored() const { return string_; }

private:
   LightweightString<char> string_;
};
