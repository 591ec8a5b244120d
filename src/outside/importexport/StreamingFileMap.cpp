/*
 * Lists the open StreamingFile objects of the process by name, so closeFile can end them without
 * knowing who holds them. The public functions share one mutex. closeFile takes each file's own
 * lock while holding it, so code that holds a file's lock must not call in here.
 */
#include "outside/importexport/StreamingFileMap.h"

#include "outside/importexport/StreamingFile.h"

#include <string>

namespace Zb {

namespace {

std::wstring keyOf(const LightweightString<wchar_t>& name)
{
   return std::wstring(name.c_str(), name.size());
}

} // namespace

std::mutex& StreamingFileMap::lock()
{
   static std::mutex* const mutex = new std::mutex; // outlives files closed at exit
   return *mutex;
}

std::map<std::wstring, std::set<StreamingFile*>>& StreamingFileMap::files()
{
   // Not destroyed at exit either, and used only with lock() held.
   static auto* const map = new std::map<std::wstring, std::set<StreamingFile*>>;
   return *map;
}

void StreamingFileMap::add(StreamingFile* file, const LightweightString<wchar_t>& name)
{
   std::lock_guard<std::mutex> hold(lock());
   files()[keyOf(name)].insert(file);
}

void StreamingFileMap::remove(StreamingFile* file, const LightweightString<wchar_t>& name)
{
   std::lock_guard<std::mutex> hold(lock());
   const auto found = files().find(keyOf(name));
   // Nothing is found when closeFile has already dropped the name; newer files listed under it are
   // left alone by the erase below.
   if (found == files().end())
      return;
   found->second.erase(file);
   if (found->second.empty())
      files().erase(found);
}

int StreamingFileMap::count(const LightweightString<wchar_t>& name)
{
   std::lock_guard<std::mutex> hold(lock());
   const auto found = files().find(keyOf(name));
   return found == files().end() ? 0 : int(found->second.size());
}

int StreamingFileMap::closeFile(const LightweightString<wchar_t>& name, bool discardPartial)
{
   // Under the lock: a file being destroyed waits in remove until this is done with it.
   std::lock_guard<std::mutex> hold(lock());
   const auto found = files().find(keyOf(name));
   if (found == files().end())
      return 0;
   int closed = 0;
   // A file already closed directly answers false and is not counted.
   for (StreamingFile* file : found->second)
      closed += file->close(discardPartial) ? 1 : 0;
   files().erase(found); // closed files are no longer open ones
   return closed;
}

} // namespace Zb
