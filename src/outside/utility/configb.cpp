/*
 * Keeps settings as an ordered list of keys and values, with keys matched regardless of ASCII
 * letter case, and stores them as a block of "key=value" lines between "{" and "}". Short lists
 * are scanned; past kIndexFrom entries a hash index from key to position takes over. Changes to
 * the list keep that index in step. Reading a block goes through set, so a repeated key takes the
 * later value.
 */
#include "outside/utility/configb.h"

#include "outside/utility/StringConversion.h"
#include "outside/utility/TextFile.h"

#include "outside/utility/Log.h"

#include <cstring>

namespace {

// Bytes outside A to Z pass unchanged, so UTF-8 sequences stay intact whatever the locale.
char lowerASCII(char c)
{
   return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameKey(const configb::String& a, const configb::String& b)
{
   if (a.size() != b.size())
      return false;
   const char* x = a.c_str();
   const char* y = b.c_str();
   for (unsigned i = 0; i < a.size(); ++i)
      if (lowerASCII(x[i]) != lowerASCII(y[i]))
         return false;
   return true;
}

} // namespace

size_t configb::KeyHash::operator()(const String& key) const
{
   // FNV-1a over the bytes with ASCII letters lowered, so keys equal by sameKey hash alike.
   uint64_t hash = 14695981039346656037ull;
   const char* text = key.c_str();
   for (unsigned i = 0; i < key.size(); ++i) {
      hash ^= static_cast<unsigned char>(lowerASCII(text[i]));
      hash *= 1099511628211ull;
   }
   return size_t(hash);
}

bool configb::KeyEqual::operator()(const String& a, const String& b) const
{
   return sameKey(a, b);
}

void configb::buildIndex()
{
   index_.clear();
   index_.reserve(entries_.size());
   for (size_t i = 0; i < entries_.size(); ++i)
      index_.emplace(entries_[i].key, int(i));
}

void configb::set(String key, String value)
{
   const int index = in(key);
   if (index >= 0) {
      // An existing entry keeps its place and the spelling of its key.
      entries_[size_t(index)].value = std::move(value);
      return;
   }
   entries_.push_back({std::move(key), std::move(value)});
   // The key was moved into the list, so it is read back from there. A filled index must cover
   // each entry, or in() would miss this one.
   if (!index_.empty())
      index_.emplace(entries_.back().key, int(entries_.size() - 1));
   else if (entries_.size() > kIndexFrom)
      buildIndex();
}

int configb::in(const String& key) const
{
   // An empty index means a list short enough to scan.
   if (!index_.empty()) {
      const auto found = index_.find(key);
      return found == index_.end() ? -1 : found->second;
   }
   for (size_t i = 0; i < entries_.size(); ++i)
      if (sameKey(entries_[i].key, key))
         return int(i);
   return -1;
}

bool configb::remove(const String& key)
{
   const int index = in(key);
   if (index < 0)
      return false;
   entries_.erase(entries_.begin() + index);
   // Erasing shifts the later positions down by one, so the index is rebuilt whole, or dropped
   // once the list is short again.
   if (entries_.size() > kIndexFrom)
      buildIndex();
   else
      index_.clear();
   return true;
}

void configb::clear()
{
   entries_.clear();
   index_.clear();
}

bool configb::dump(const LightweightString<wchar_t>& path) const
{
   TextFile file(path, true);
   writeTo(file, 0);
   return file.save(path, TextFile::eLF);
}

bool configb::readFromFile(const LightweightString<wchar_t>& path)
{
   // An unreadable file has no lines, which buildFrom refuses for lack of a "{".
   const TextFile file(path, false);
   unsigned line = 0;
   if (buildFrom(file, line))
      return true;
   LogStringW(LightweightString<wchar_t>(L"Settings block not read from ") + path + L"\n");
   return false;
}

namespace {

// Keeps a value on one line. The backslash is doubled so that C:\new is saved as C:\\new and does
// not read back with a line break.
LightweightString<char> escapeValue(const configb::String& value)
{
   LightweightString<char> out;
   for (char c : value) {
      if (c == '\\')
         out.append("\\\\", 2);
      else if (c == '\n')
         out.append("\\n", 2);
      else if (c == '\r')
         out.append("\\r", 2);
      else
         out.push_back(c);
   }
   return out;
}

LightweightString<char> unescapeValue(const char* text, unsigned length)
{
   // Most values hold no escape: copied whole.
   if (std::memchr(text, '\\', length) == nullptr)
      return LightweightString<char>(text, length);
   LightweightString<char> out;
   for (unsigned i = 0; i < length; ++i) {
      char c = text[i];
      // A lone backslash at the very end stands for itself.
      if (c == '\\' && i + 1 < length) {
         const char next = text[++i];
         // Any other escaped character gives itself, which also turns a doubled backslash into
         // one.
         c = next == 'n' ? '\n' : next == 'r' ? '\r' : next;
      }
      out.push_back(c);
   }
   return out;
}

} // namespace

void configb::writeTo(TextFile& file, int) const
{
   file.appendLineUTF8("{");
   for (const Entry& entry : entries_)
      file.appendLineUTF8(entry.key + "=" + escapeValue(entry.value));
   file.appendLineUTF8("}");
}

// Adds to the entries already held without clearing them; those set before a bad line stay. On
// failure nextLine is the line that stopped the reading.
bool configb::buildFrom(const TextFile& file, unsigned& nextLine)
{
   // Lines are looked at where the file keeps them; only keys and values are copied out.
   unsigned line = nextLine;
   while (line < file.getNumLines() && file.getLineBytes(line).empty())
      ++line;
   if (line >= file.getNumLines() || file.getLineBytes(line) != "{") {
      nextLine = line;
      return false;
   }
   for (++line; line < file.getNumLines(); ++line) {
      const std::string_view text = file.getLineBytes(line);
      if (text == "}") {
         // Just past the block, where a caller can go on reading.
         nextLine = line + 1;
         return true;
      }
      // The first '=' divides the line, so "a=b=c" gives key "a" and value "b=c".
      const size_t equals = text.find('=');
      // A line without a key or without '=', blank ones included, ends the reading.
      if (equals == 0 || equals == std::string_view::npos) {
         nextLine = line;
         return false;
      }
      const size_t at = equals + 1;
      set(String(text.data(), unsigned(equals)), unescapeValue(text.data() + at, unsigned(text.size() - at)));
   }
   // The lines ran out before a "}".
   nextLine = line;
   return false;
}
