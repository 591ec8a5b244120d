#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iFile.h"
#include "OS/iFileManager.h"
#include "OSPrivate/iHTTPServer.h"
#include "Zb/CriticalSection.h"
#include "outside/utility/iMemHolder.h"

#include <cstdint>

// A read-only file whose bytes are read from an HTTP resource on demand, through ranged
// GETs on one connection; a block around each read is kept so that small sequential reads
// cost one request per block, and a read of a block or more is received straight into the
// caller's buffer. Writes, asynchronous reads and time changes fail. Safe to use from
// several threads (reads are serialised). Every file is listed by its name in
// Zb::StreamingFileMap while it exists.
class IMPORTEXPORT_API StreamingFile : public iFile
{
public:
   // The file of the resource at path (relative to the connection, query included), named
   // name. localCopy: a local file holding the whole resource; when it exists the bytes
   // come from it and nothing is requested (empty: none). size: the resource's size when
   // known, 0 to learn it from the first reply. Null without a connection or a path.
   static Zb::Ptr<StreamingFile> create(const Zb::Ptr<iHTTPServer>& server, const LightweightString<wchar_t>& path,
                                        const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& localCopy,
                                        uint64_t size);
   // The same, keeping what is fetched in a partial file: the file holds the resource's
   // first bytes, reads within them come from it, and each block fetched where it ends is
   // added to it, so a later file on the same partial file (another run, a copy that was
   // cancelled) fetches only what is missing. Bytes of the partial file are the resource's
   // own, so two files filling one partial file at once write the same bytes. Without a
   // partial file (it cannot be opened) the file streams as create would.
   static Zb::Ptr<StreamingFile> createWithPartialFile(const Zb::Ptr<iHTTPServer>& server, const LightweightString<wchar_t>& path,
                                                       const LightweightString<wchar_t>& name,
                                                       const LightweightString<wchar_t>& partialFile, uint64_t size);
   ~StreamingFile() override;

   // Ends the file: later reads answer nothing and the partial file is let go (deleted
   // with discardPartial). False when it was closed already. Zb::StreamingFileMap::closeFile
   // reaches every open file of a name through this.
   bool close(bool discardPartial);

   // Copies the whole resource to destination, with the file manager's copy results:
   // eCopied, eCopyFailed, eTargetExists (failIfExists and destination exists) or
   // eCopyCancelled (progress answered false, or the running background task was stopped).
   // The bytes go to a new file beside destination that replaces it only once complete,
   // so a failed or cancelled copy leaves destination as it was.
   int saveAs(const LightweightString<wchar_t>& destination, bool failIfExists, iFileManager::ProgressCallback progress);

   // iFile
   LightweightString<wchar_t> getFileName() const override;
   uint32_t read(void* buffer, unsigned int count) override;
   uint32_t readAt(unsigned long long position, void* buffer, unsigned int count) override;
   bool readAsync(void*, unsigned int, Zb::Ptr<iAsyncContext>) override { return false; }
   bool readAtAsync(unsigned long long, void*, unsigned int, Zb::Ptr<iAsyncContext>) override { return false; }
   bool write(void*, unsigned int) override { return false; }
   bool writeAsync(void*, unsigned int, Zb::Ptr<iAsyncContext>) override { return false; }
   bool writeAt(unsigned long long, void*, unsigned int) override { return false; }
   bool writeAtAsync(unsigned long long, void*, unsigned int, Zb::Ptr<iAsyncContext>) override { return false; }
   bool positionAt(unsigned long long position) override;
   uint64_t getPosition() override;
   uint64_t getTime(eTimeType) override { return 0; }
   bool setTime(eTimeType, unsigned long long const&) override { return false; }
   // The resource's size; 0 when it cannot be learnt.
   uint64_t getSize() override;
   bool truncate(unsigned long long) override { return false; }
   bool isOpen() const override;

private:
   StreamingFile(const Zb::Ptr<iHTTPServer>& server, const LightweightString<wchar_t>& path,
                 const LightweightString<wchar_t>& name, const Zb::Ptr<iFile>& local, const LightweightString<wchar_t>& localPath,
                 uint64_t size);

   // Makes the block hold the bytes from position on; false when it cannot (a failed
   // request, or position at or past the end). Called with the lock held.
   // wanted: the bytes the caller still needs; a request asks for at least one block.
   bool fetch(uint64_t position, uint32_t wanted = 0);
   // Whether position is past the last byte, as far as is known.
   bool atEnd(uint64_t position) const { return sizeKnown_ && position >= size_; }
   uint32_t readLocked(uint64_t position, void* buffer, uint32_t count);
   // Takes a ranged reply for position as the block, learning the size; whether the block
   // now holds position.
   bool takeReply(const Zb::Ptr<iHTTPResponse>& response, uint64_t position, uint64_t total);
   // Reads up to count bytes from position straight into buffer: how many; 0 when none can
   // be had; -1 when the reply became the block instead (read from it).
   int64_t fetchInto(uint64_t position, char* buffer, uint32_t count);
   // Adds the block, or other bytes of the resource, to the partial file when they reach
   // past where the partial bytes end.
   void keepBlock();
   void keepBytes(uint64_t start, const char* bytes, uint64_t size);

   int saveRemote(const LightweightString<wchar_t>& destination, bool failIfExists, iFileManager::ProgressCallback progress);

   Zb::Ptr<iHTTPServer> server_;
   LightweightString<wchar_t> path_;
   LightweightString<wchar_t> name_;
   Zb::Ptr<iFile> local_;
   LightweightString<wchar_t> localPath_;
   Zb::Ptr<iFile> partial_;
   LightweightString<wchar_t> partialPath_;
   uint64_t partialSize_ = 0; // the resource's bytes the partial file holds

   mutable CriticalSection lock_;
   uint64_t size_; // 0: not known yet
   bool sizeKnown_;
   uint64_t position_ = 0;
   uint64_t blockStart_ = 0;
   Zb::Ptr<iMemHolder> block_; // the body of the last reply, as received
   uint64_t blockSize_ = 0;
   bool closed_ = false;

   bool inBlock(uint64_t position) const { return position >= blockStart_ && position < blockStart_ + blockSize_; }
   const char* blockBytes() const { return static_cast<const char*>(block_->getBuffer()); }
};
