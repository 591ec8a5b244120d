#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iCriticalSection.h"
#include "OS/iFile.h"

// A file over a platform descriptor, for ordinary paths. Never throws: a file that cannot
// be opened stays closed (isOpen() false) for its whole life. Transfers are serialised by
// the file's own recursive lock; positionAt, getPosition, getTime, setTime and getSize are
// not, so callers that mix them with transfers on several threads order them themselves.
class File : public iFile
{
public:
   // access: 1 read, 2 write, 3 both. share is ignored. Attribute 0x20 deletes the file
   // when the object goes, if this object had opened it.
   File(const LightweightString<wchar_t>& name, uint32_t access, eOpenBehaviour behaviour, eShareMode share,
        uint32_t attributes);
   ~File() override;
   File(const File&) = delete;
   File& operator=(const File&) = delete;

   LightweightString<wchar_t> getFileName() const override;
   // Bytes read, 0 at the end of the file, 0xFFFFFFFF on an error.
   uint32_t read(void* buffer, unsigned int count) override;
   // 0 when the position cannot be reached.
   uint32_t readAt(unsigned long long position, void* buffer, unsigned int count) override;
   bool readAsync(void* buffer, unsigned int count, Zb::Ptr<iAsyncContext> context) override;
   bool readAtAsync(unsigned long long position, void* buffer, unsigned int count,
                    Zb::Ptr<iAsyncContext> context) override;
   // True only when every byte was written.
   bool write(void* buffer, unsigned int count) override;
   bool writeAsync(void* buffer, unsigned int count, Zb::Ptr<iAsyncContext> context) override;
   bool writeAt(unsigned long long position, void* buffer, unsigned int count) override;
   bool writeAtAsync(unsigned long long position, void* buffer, unsigned int count,
                     Zb::Ptr<iAsyncContext> context) override;
   bool positionAt(unsigned long long position) override;
   uint64_t getPosition() override;
   uint64_t getTime(eTimeType type) override;
   // The creation time cannot be set; any other type sets access and modification times.
   bool setTime(eTimeType type, unsigned long long const& time) override;
   uint64_t getSize() override;
   bool truncate(unsigned long long size) override;
   bool isOpen() const override;

private:
   Zb::Ptr<iCriticalSection> lock_;
   int fd_ = -1;
   uint32_t attributes_;
   LightweightString<char> osPath_;
   LightweightString<wchar_t> name_;
};

namespace FileTimes {

constexpr uint64_t kTicksPerSecond = 10000000ull;

// Time values of the system from the platform's whole seconds, and back.
inline uint64_t fromSeconds(int64_t seconds)
{
   return uint64_t(seconds) * kTicksPerSecond;
}

inline int64_t toSeconds(uint64_t time)
{
   return int64_t(time / kTicksPerSecond);
}

// The time of the given type from a descriptor's status; 0 when it cannot be read.
uint64_t ofDescriptor(int fd, iFile::eTimeType type);
// Sets access and modification times of a descriptor; the creation time cannot be set.
bool setOnDescriptor(int fd, iFile::eTimeType type, uint64_t time);

} // namespace FileTimes
