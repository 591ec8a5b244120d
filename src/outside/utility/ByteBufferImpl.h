#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/iMemHolder.h"

#include <cstddef>

// A byte block of a fixed size from the OS heap; the used length starts at 0 and is set by
// whoever fills it. Not thread-safe: one writer at a time.
class UTILITY_API ByteBufferImpl : public iMemHolder
{
public:
   explicit ByteBufferImpl(unsigned size);
   ~ByteBufferImpl() override;

   ByteBufferImpl(const ByteBufferImpl&) = delete;
   ByteBufferImpl& operator=(const ByteBufferImpl&) = delete;

   void* getBuffer() const override { return data_; }
   unsigned getUsed() const override { return used_; }
   unsigned getSize() const override { return size_; }

   // Clamped to the size.
   void setUsed(unsigned used) { used_ = used < size_ ? used : size_; }

   // The data block of a buffer: size bytes from the OS heap, null for 0 bytes or when the
   // heap has none left (the buffer then reports size 0).
   static void* alloc(std::size_t size);

private:
   void* data_;
   unsigned size_;
   unsigned used_ = 0;
};
