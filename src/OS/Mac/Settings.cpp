/*
 * Holds text pairs grouped by section in memory and mirrors them to a file of "[section]" headers
 * and "key=value" lines. The constructor loads the file; after that, reads and changes touch only
 * the map, and a real change sets changed_. The file is rewritten as a whole by persist, and only
 * while that flag is set. The destructor does not write, so changes last only if persist is called
 * after them. One critical section guards both the map and the flag.
 */
#include "OS/Mac/Settings.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "OS/iThreadManager.h"
#include "OS/iUtils.h"
#include "platform/Foundation/TemporaryBeside.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kGlobalDefaultSection[] = "Configuration";

bool hasLineEnd(const char* text)
{
   return std::strpbrk(text, "\r\n") != nullptr;
}

bool isControl(char c)
{
   // Where char is signed, bytes from 128 up are negative and would pass as below 32; the cast
   // keeps the bytes of UTF-8 letters from counting as control characters.
   const unsigned char u = static_cast<unsigned char>(c);
   return u < 32 || u == 127;
}

// Why a pair cannot be stored so that loading the file gives it back, or null when it can.
// A key beginning with '[' would be read back as a section header.
const char* refusal(const char* key, const char* value, const char* section)
{
   if (hasLineEnd(key))
      return "line end in key";
   // Loading splits a line at its first '=', so key "a=b" with value "c" would come back as key
   // "a" with value "b=c". An '=' in the value does no harm.
   if (std::strchr(key, '='))
      return "'=' in key";
   if (key[0] == '[')
      return "key begins with '['";
   if (hasLineEnd(value))
      return "line end in value";
   // Loading strips control characters from the end of a line (its line end among them).
   if (*value && isControl(value[std::strlen(value) - 1]))
      return "value ends in a control character";
   // Loading ends a section name at the first ']', so "x]y" would come back as "x".
   if (hasLineEnd(section) || std::strchr(section, ']'))
      return "line end or ']' in section name";
   return nullptr;
}

bool readWhole(const char* path, std::vector<char>& data)
{
   const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
   if (fd < 0)
      return false;
   struct stat info = {};
   // The size only saves reallocations; the loop below reads until the end of the file whatever
   // fstat said.
   if (::fstat(fd, &info) == 0 && info.st_size > 0)
      data.reserve(size_t(info.st_size));
   char chunk[65536];
   bool ok = true;
   for (;;) {
      const ssize_t got = ::read(fd, chunk, sizeof(chunk));
      if (got > 0) {
         data.insert(data.end(), chunk, chunk + got);
         continue;
      }
      if (got < 0 && errno == EINTR)
         continue;
      // Zero is the end of the file, a negative result a read error. After an error data may hold
      // a part of the file, which restore drops.
      ok = got == 0;
      break;
   }
   ::close(fd);
   return ok;
}

bool writeAll(int fd, const std::string& text)
{
   const char* at = text.data();
   size_t left = text.size();
   while (left > 0) {
      const ssize_t put = ::write(fd, at, left);
      if (put < 0 && errno == EINTR)
         continue;
      // One write may take only part of the text, hence the loop. A result of zero counts as
      // failure, as retrying it could spin forever.
      if (put <= 0)
         return false;
      at += put;
      left -= size_t(put);
   }
   return true;
}

// The bytes from `from` to `to` up to the first zero: names and values are C texts, so a
// zero in the file ends one.
LightweightString<char> textOf(const char* from, const char* to)
{
   const char* zero = static_cast<const char*>(std::memchr(from, 0, size_t(to - from)));
   return LightweightString<char>(from, unsigned((zero ? zero : to) - from));
}

} // namespace

Settings::Settings(iSettings::eType type)
   : type_(type), lock_(OS()->threadMgr()->createCriticalSection(0))
{
   restore();
}

Settings::~Settings() = default;

const char* Settings::sectionName(const char* section) const
{
   // User settings keep a null or empty section as the section "", saved under the header "[]";
   // the other types put such pairs under "Configuration".
   if (type_ != eUser && (!section || !*section))
      return kGlobalDefaultSection;
   return section ? section : "";
}

bool Settings::setValue(const char* key, const char* value, const char* section)
{
   // A null key or value is stored as empty text. A refused pair is logged and leaves the map as
   // it was.
   key = key ? key : "";
   value = value ? value : "";
   section = sectionName(section);
   if (const char* why = refusal(key, value, section)) {
      char line[128];
      std::snprintf(line, sizeof(line), "Settings::setValue() : %s; not stored\n", why);
      OS()->utils()->log(line, nullptr);
      return false;
   }

   CriticalSectionLock hold(lock_);
   auto sectionAt = sections_.find(section);
   if (sectionAt == sections_.end())
      sectionAt = sections_.emplace(LightweightString<char>(section), Section()).first;
   Section& pairs = sectionAt->second;
   auto pairAt = pairs.find(key);
   if (pairAt == pairs.end()) {
      pairs.emplace(LightweightString<char>(key), LightweightString<char>(value));
      changed_ = true;
   } else if (std::strcmp(pairAt->second.c_str(), value) != 0) {
      // Storing the value a key already has leaves changed_ alone, so it causes no write.
      pairAt->second = value;
      changed_ = true;
   }
   return true;
}

LightweightString<char> Settings::getValue(const char* key, const char* defaultValue, const char* section)
{
   CriticalSectionLock hold(lock_);
   auto sectionAt = sections_.find(sectionName(section));
   if (sectionAt != sections_.end()) {
      auto pairAt = sectionAt->second.find(key);
      // A key stored with an empty value counts as found and gives that empty text; the default
      // serves only when the section or key is missing.
      if (pairAt != sectionAt->second.end())
         return pairAt->second;
   }
   return LightweightString<char>(defaultValue);
}

bool Settings::removeValue(const char* key, const char* section)
{
   CriticalSectionLock hold(lock_);
   auto sectionAt = sections_.find(sectionName(section));
   if (sectionAt == sections_.end())
      return false;
   auto pairAt = sectionAt->second.find(key);
   if (pairAt == sectionAt->second.end())
      return false;
   // A section that loses its last pair stays in the map: getMultipleValues still returns true for
   // it and adds nothing, while save leaves it out of the file.
   sectionAt->second.erase(pairAt);
   changed_ = true;
   return true;
}

bool Settings::getMultipleValues(PairVector& values, const char* section)
{
   CriticalSectionLock hold(lock_);
   auto sectionAt = sections_.find(sectionName(section));
   if (sectionAt == sections_.end())
      return false;
   // The pairs are added after whatever the caller's vector already holds.
   values.reserve(values.size() + sectionAt->second.size());
   for (const auto& [name, value] : sectionAt->second)
      values.push_back(NameValuePair{name, value});
   return true;
}

void Settings::persist()
{
   // Held across the write and the clearing of the flag, so no change can slip in between and be
   // taken for saved. Since save takes the same lock again, the critical section must let its
   // owner re-enter.
   CriticalSectionLock hold(lock_);
   // A failed write keeps the flag, so the next persist tries again.
   if (changed_ && save())
      changed_ = false;
}

LightweightString<wchar_t> Settings::getPath() const
{
   // Without a user data folder the path is empty: restore then leaves the settings empty and save
   // fails. Otherwise asking for the path also creates the folder, even when only loading.
   const LightweightString<wchar_t> home = OS()->shell()->getFolderLocation(iShell::eUserData);
   if (home.empty())
      return {};
   iFileManager* files = OS()->fileMgr();
   const LightweightString<wchar_t> folder = home + files->getAppDescription() + L"/Preferences";
   if (!files->createDirectory(folder) && !files->fileExists(folder)) {
      // Missing parents: make each level from the top down.
      for (uint32_t i = 1; i <= folder.size(); ++i) {
         // Cuts at each '/' after the first character and at the end: "/a/b/Preferences" gives
         // "/a", "/a/b" and "/a/b/Preferences".
         if (i < folder.size() && folder[i] != L'/')
            continue;
         const LightweightString<wchar_t> level = folder.substr(0, i);
         if (!files->fileExists(level))
            files->createDirectory(level);
      }
   }
   return folder + (type_ == eUser ? L"/UserSettings.txt" : L"/GlobalSettings.txt");
}

void Settings::restore()
{
   CriticalSectionLock hold(lock_);
   // Cleared before anything can fail, so a missing or unreadable file means empty settings, with
   // nothing to save.
   sections_.clear();
   changed_ = false;

   const LightweightString<wchar_t> path = getPath();
   if (path.empty())
      return;
   const LightweightString<char> file = OS()->utils()->toUTF8(path);
   TemporaryBeside::removeStale(file.c_str());
   std::vector<char> data;
   if (!readWhole(file.c_str(), data))
      return;

   // Whole lines, however long. A pair lands in the section of the last header above it;
   // every line with an '=' is one, however short ("a=" and "=1" are what setValue stores).
   LightweightString<char> current;
   // Looked up at the first pair after a header, so a header without pairs makes no section. A
   // repeated header adds to the same section, and a repeated key keeps its last value.
   Section* pairs = nullptr;
   const char* at = data.data();
   const char* const end = at + data.size();
   while (at < end) {
      const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
      const char* next = lineEnd ? lineEnd + 1 : end;
      if (!lineEnd)
         lineEnd = end;
      const char* line = at;
      at = next;

      if (*line == '[') {
         const char* close = static_cast<const char*>(std::memchr(line, ']', size_t(lineEnd - line)));
         // A line that begins with '[' but has no ']' is skipped, and the pairs after it stay in
         // the section before.
         if (close) {
            current = textOf(line + 1, close);
            pairs = nullptr;
         }
         continue;
      }
      const char* equals = static_cast<const char*>(std::memchr(line, '=', size_t(lineEnd - line)));
      if (!equals)
         continue;
      const char* zero = static_cast<const char*>(std::memchr(equals + 1, 0, size_t(lineEnd - equals - 1)));
      const char* valueEnd = zero ? zero : lineEnd;
      // The value is cut at a zero first, then trimmed: "a=1\r\n" gives "1". The bound just after
      // the '=' lets "a=\r\n" give an empty value.
      while (valueEnd > equals + 1 && isControl(valueEnd[-1]))
         --valueEnd;
      if (!pairs)
         pairs = &sections_[current];
      (*pairs)[textOf(line, equals)] = textOf(equals + 1, valueEnd);
   }
}

bool Settings::save() const
{
   CriticalSectionLock hold(lock_);
   const LightweightString<wchar_t> path = getPath();
   if (path.empty())
      return false;

   std::string text;
   for (const auto& [name, pairs] : sections_) {
      // A section "View" with a = 1 is written as "[View]", "a=1" and an empty line.
      if (pairs.empty())
         continue;
      text.append("[").append(name.c_str(), name.size()).append("]\n");
      for (const auto& [key, value] : pairs)
         text.append(key.c_str(), key.size()).append("=").append(value.c_str(), value.size()).append("\n");
      text.append("\n");
   }

   // Written beside the old file and renamed over it, so a crash leaves one whole file.
   const std::string target = OS()->utils()->toUTF8(path).c_str();
   TemporaryBeside::removeStale(target);
   std::string temporary;
   TemporaryBeside::Hold saving;
   const int fd = TemporaryBeside::create(target, temporary, 0666, saving);
   if (fd < 0)
      return false;
   // The bytes are flushed before the rename, so the target's name does not move to a file whose
   // contents have yet to reach the disk.
   bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
   // close stands first so that it runs even after a failed write, and its own failure stops the
   // rename.
   ok = ::close(fd) == 0 && ok;
   ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
   // The old file is still in place here; only the temporary one goes, and the false result makes
   // persist keep changed_.
   if (!ok)
      ::unlink(temporary.c_str());
   return ok;
}
