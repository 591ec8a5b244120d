#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iCriticalSection.h"
#include "OS/iFile.h"

class NSFileHandle;

// A file over the platform's file handle, for paths that look like URLs. The open behaviour
// is not acted on (nothing is created or emptied) and the attributes are kept only. Reads,
// writes and the size query are serialised by the file's own recursive lock.
class CocoaFile : public iFile
{
public:
   // access: 1 read, 2 write, anything else read and write. share is ignored.
   CocoaFile(const LightweightString<wchar_t>& name, uint32_t access, eOpenBehaviour behaviour, eShareMode share,
             uint32_t attributes);
   ~CocoaFile() override;
   CocoaFile(const CocoaFile&) = delete;
   CocoaFile& operator=(const CocoaFile&) = delete;

   LightweightString<wchar_t> getFileName() const override;
   // Bytes read, 0 when nothing came back.
   uint32_t read(void* buffer, unsigned int count) override;
   // 0 when the position cannot be reached.
   uint32_t readAt(unsigned long long position, void* buffer, unsigned int count) override;
   bool readAsync(void* buffer, unsigned int count, Zb::Ptr<iAsyncContext> context) override;
   bool readAtAsync(unsigned long long position, void* buffer, unsigned int count,
                    Zb::Ptr<iAsyncContext> context) override;
   // True when every byte was written; the caller keeps its buffer.
   bool write(void* buffer, unsigned int count) override;
   bool writeAsync(void* buffer, unsigned int count, Zb::Ptr<iAsyncContext> context) override;
   bool writeAt(unsigned long long position, void* buffer, unsigned int count) override;
   bool writeAtAsync(unsigned long long position, void* buffer, unsigned int count,
                     Zb::Ptr<iAsyncContext> context) override;
   bool positionAt(unsigned long long position) override;
   uint64_t getPosition() override;
   uint64_t getTime(eTimeType type) override;
   bool setTime(eTimeType type, unsigned long long const& time) override;
   uint64_t getSize() override;
   bool truncate(unsigned long long size) override;
   bool isOpen() const override;

private:
   Zb::Ptr<iCriticalSection> lock_;
   NSFileHandle* handle_ = nullptr;
   uint32_t attributes_;
   LightweightString<char> osPath_;
   LightweightString<wchar_t> name_;
};
