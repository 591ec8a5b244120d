#pragma once

#include "OS/LightweightStringFwd.h"
#include "outside/importexport/UnArchiver.h"

#include <cstddef>
#include <cstdint>

// What one unpack or folder restore has made so far, against UnArchiver::getUnpackBounds.
// Each count answers why it is over a bound, or null while it is within them.
class UnpackBudget
{
public:
   // What a folder made takes on disk.
   static constexpr uint64_t kFolderBytes = 4096;
   // What a file of `bytes` takes on disk: whole blocks.
   static constexpr uint64_t onDisk(uint64_t bytes) { return bytes / kBlockBytes * kBlockBytes + (bytes % kBlockBytes ? kBlockBytes : 0); }

   // sourceSize: the archive file's size, or what an archive folder takes on disk.
   UnpackBudget(const UnArchiver::UnpackBounds& bounds, uint64_t sourceSize);

   // The bytes that may be written, folders included.
   uint64_t allowance() const { return allowance_; }
   // One more entry, its path `depth` names deep and its name `nameBytes` long.
   const char* entry(size_t depth, uint64_t nameBytes = 0);
   // One more folder made.
   const char* folder();
   // The folder unpacked into, made by the unpack: it takes its bytes, and is none of the
   // archive's folders that ArchiveFolderLimit counts.
   const char* destination();
   // Whether files of `bytes` in all, with the folders made, fit.
   const char* bytes(uint64_t bytes) const;

   // How many names deep a path given from outside is ('/' and '\\' separate, empty names and
   // "." do not count).
   static size_t depthOf(const LightweightString<wchar_t>& path);

private:
   static constexpr uint64_t kBlockBytes = 4096;

   UnArchiver::UnpackBounds bounds_;
   uint64_t allowance_ = 0;
   uint64_t entries_ = 0;
   uint64_t folders_ = 0;
   uint64_t destinations_ = 0;
   uint64_t nameBytes_ = 0;
};
