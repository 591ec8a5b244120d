/*
 * Takes a block from the OS heap on construction and returns it on destruction; data_ must be
 * declared before size_, whose initialiser reads it.
 */
#include "outside/utility/ByteBufferImpl.h"

#include "OS/iHeap.h"
#include "OS/iOperatingSystem.h"

ByteBufferImpl::ByteBufferImpl(unsigned size)
   : data_(alloc(size)), size_(data_ ? size : 0)
{
}

ByteBufferImpl::~ByteBufferImpl()
{
   if (data_)
      OS()->heap()->deAlloc(data_);
}

void* ByteBufferImpl::alloc(std::size_t size)
{
   return size ? OS()->heap()->alloc(size) : nullptr;
}
