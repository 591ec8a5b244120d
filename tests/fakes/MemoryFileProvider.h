/*
 * Keeps a map from target name to bytes and a planned failure, and serves it to the OS layer as a
 * file provider. A test fills the map through add; openFile then counts the opening, decides
 * whether it fails, and hands out a File with its own copy of the bytes. One mutex guards the map
 * and the counters in it. An open File shares nothing with the map, so it reads without the lock
 * and keeps its content when the entry is replaced.
 */
#pragma once

// Virtual files held in memory, reached through the OS layer's file manager as
// "Virtual:<id> <target>". A file can be told to go wrong from a given opening on: that
// opening and the later ones find no file, or find one whose reads give nothing although
// its size is unchanged. Registered for the provider's whole life.

#include "OS/LightweightString.h"
#include "OS/iFile.h"
#include "OS/iFileManager.h"
#include "OS/iFileProvider.h"
#include "OS/iOperatingSystem.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace ZbTest {

class MemoryFileProvider : public iFileProvider
{
public:
   enum eFailure
   {
      eNoFailure,
      eOpenFails,
      eReadsNothing
   };

   explicit MemoryFileProvider(const wchar_t* id) : id_(id) { OS()->fileMgr()->registerFileProvider(this); }
   ~MemoryFileProvider() override { OS()->fileMgr()->deRegisterFileProvider(this); }
   // The file manager is given this object's address, and the destructor withdraws that same
   // address. A copy would withdraw one that was never registered.
   MemoryFileProvider(const MemoryFileProvider&) = delete;
   MemoryFileProvider& operator=(const MemoryFileProvider&) = delete;

   // Adds a file and returns its virtual name; failure applies from the given opening
   // (counted from 1) on.
   LightweightString<wchar_t> add(const std::wstring& target, const std::string& bytes, eFailure failure = eNoFailure,
                                  int fromOpening = 1)
   {
      std::lock_guard<std::mutex> hold(lock_);
      // Adding a target again replaces its bytes and failure plan and sets its count of openings
      // back to 0.
      files_[target] = Entry{bytes, failure, fromOpening, 0};
      return makeVirtualFileName(LightweightString<wchar_t>(target.c_str()));
   }
   int openings(const std::wstring& target) const
   {
      std::lock_guard<std::mutex> hold(lock_);
      const auto found = files_.find(target);
      // Openings made to fail are counted too; a request refused for its access mode is not, and
      // an unknown target gives 0.
      return found == files_.end() ? 0 : found->second.openings;
   }

   Zb::Ptr<iFile> openFile(const LightweightString<wchar_t>& target, uint32_t access, iFile::eOpenBehaviour, iFile::eShareMode,
                           uint32_t) override
   {
      std::lock_guard<std::mutex> hold(lock_);
      const auto found = files_.find(target.c_str());
      // Anything but plain read access is refused here, before the opening is counted.
      if (found == files_.end() || access != iFile::eRead)
         return {};
      Entry& entry = found->second;
      // The increment stands first so that files without a planned failure are counted as well.
      // With fromOpening 2, the first opening compares 1 >= 2 and succeeds, the second compares 2
      // >= 2 and fails, as do those after it.
      const bool failing = ++entry.openings >= entry.fromOpening && entry.failure != eNoFailure;
      if (failing && entry.failure == eOpenFails)
         return {};
      return Zb::Ptr<iFile>(new File(target, entry.bytes, failing));
   }
   bool fileExists(const LightweightString<wchar_t>& target) override
   {
      std::lock_guard<std::mutex> hold(lock_);
      // A file whose openings fail still exists by this answer, and asking does not count as an
      // opening.
      return files_.count(target.c_str()) != 0;
   }
   int copyFile(const LightweightString<wchar_t>&, const LightweightString<wchar_t>&, bool,
                iFileManager::ProgressCallback) override
   {
      return int(iFileManager::eCopyFailed);
   }
   LightweightString<wchar_t> getID() const override { return id_.c_str(); }
   LightweightString<wchar_t> getRealFilename(const LightweightString<wchar_t>&) override { return {}; }
   bool isStreamingFile(const LightweightString<wchar_t>&) override { return false; }
   LightweightString<wchar_t> getMountedFilename(const LightweightString<wchar_t>&) override { return {}; }
   LightweightString<wchar_t> getDisplayFilename(const LightweightString<wchar_t>& target) override { return target; }

private:
   struct Entry
   {
      std::string bytes;
      eFailure failure;
      int fromOpening;
      int openings;
   };

   // A read-only copy of the bytes at the time of opening.
   class File : public iFile
   {
   public:
      File(const LightweightString<wchar_t>& name, const std::string& bytes, bool readsNothing)
         : name_(name), bytes_(bytes), readsNothing_(readsNothing)
      {
      }
      LightweightString<wchar_t> getFileName() const override { return name_; }
      uint32_t read(void* buffer, unsigned int count) override
      {
         // The position stays where it was, and getSize still reports the full length.
         if (readsNothing_)
            return 0;
         // Reads are cut at the end of the data: with 10 bytes, position 8 and a count of 100, n
         // is 10 - 8 = 2, and the next read gives 0. The inner min keeps the unsigned subtraction
         // from wrapping.
         const std::size_t n = std::min<std::size_t>(count, bytes_.size() - std::min(position_, bytes_.size()));
         std::memcpy(buffer, bytes_.data() + position_, n);
         position_ += n;
         return uint32_t(n);
      }
      uint32_t readAt(unsigned long long position, void* buffer, unsigned int count) override
      {
         // This moves the position that read uses, so a following read continues after these
         // bytes. A position beyond the end gives 0 and moves nothing.
         return positionAt(position) ? read(buffer, count) : 0;
      }
      bool readAsync(void*, unsigned int, Zb::Ptr<iAsyncContext>) override { return false; }
      bool readAtAsync(unsigned long long, void*, unsigned int, Zb::Ptr<iAsyncContext>) override { return false; }
      bool write(void*, unsigned int) override { return false; }
      bool writeAsync(void*, unsigned int, Zb::Ptr<iAsyncContext>) override { return false; }
      bool writeAt(unsigned long long, void*, unsigned int) override { return false; }
      bool writeAtAsync(unsigned long long, void*, unsigned int, Zb::Ptr<iAsyncContext>) override { return false; }
      bool positionAt(unsigned long long position) override
      {
         // The end itself is a valid position, from which reads give 0.
         if (position > bytes_.size())
            return false;
         position_ = std::size_t(position);
         return true;
      }
      uint64_t getPosition() override { return position_; }
      uint64_t getTime(eTimeType) override { return 0; }
      bool setTime(eTimeType, unsigned long long const&) override { return false; }
      uint64_t getSize() override { return bytes_.size(); }
      bool truncate(unsigned long long) override { return false; }
      bool isOpen() const override { return true; }

   private:
      LightweightString<wchar_t> name_;
      std::string bytes_;
      bool readsNothing_;
      std::size_t position_ = 0;
   };

   std::wstring id_;
   // Guards files_ and the counters in its entries; mutable so that the const openings can take
   // it.
   mutable std::mutex lock_;
   std::map<std::wstring, Entry> files_;
};

} // namespace ZbTest
