#pragma once

#include "platform/Foundation/NSURL.h"

#include <atomic>
#include <cstdint>

// The platform's file handle and its byte buffer, over POSIX descriptors. Every object is
// handed out holding one reference, which the receiver gives up with release(); the last
// release frees it (a file handle closes its descriptor then).

using NSUInteger = unsigned long;

// Why an operation failed: the POSIX error number.
class NSError
{
public:
   static NSError* errorWithPOSIXCode(int code);
   int code() const { return code_; }
   void release();

private:
   explicit NSError(int code) : code_(code) {}
   int code_;
};

// Immutable bytes.
class NSData
{
public:
   // Refers to the caller's bytes; with freeWhenDone they are given to free() at the end.
   static NSData* dataWithBytesNoCopy(void* bytes, NSUInteger length, bool freeWhenDone);
   const void* bytes() const { return bytes_; }
   NSUInteger length() const { return length_; }
   void release() const;

private:
   NSData(void* bytes, NSUInteger length, bool freeWhenDone) : bytes_(bytes), length_(length), free_(freeWhenDone) {}
   ~NSData();
   void* bytes_;
   NSUInteger length_;
   bool free_;
   mutable std::atomic<int> count_{1};
};

// An open file. The handle is not guarded: callers serialise their own transfers.
class NSFileHandle
{
public:
   // Null when the file cannot be opened (*error, when given, then says why). Nothing is
   // created or emptied.
   static NSFileHandle* fileHandleForReadingFromURL(const NSURL& url, NSError** error);
   static NSFileHandle* fileHandleForWritingToURL(const NSURL& url, NSError** error);
   static NSFileHandle* fileHandleForUpdatingURL(const NSURL& url, NSError** error);

   // Up to length bytes from the current offset; fewer only at the end of the file or on an
   // error. Never null.
   NSData* readDataOfLength(NSUInteger length);
   // All bytes of data at the current offset; false (and *error) when they could not be.
   bool writeData(const NSData* data, NSError** error);
   uint64_t offsetInFile() const;
   // Moves to the end and returns the new offset, the file's size.
   uint64_t seekToEndOfFile();
   bool seekToOffset(uint64_t offset, NSError** error);
   int fileDescriptor() const { return fd_; }
   void closeFile();
   void retain() const { count_.fetch_add(1); }
   void release() const;

private:
   explicit NSFileHandle(int fd) : fd_(fd) {}
   ~NSFileHandle();
   static NSFileHandle* open(const NSURL& url, int flags, NSError** error);

   int fd_;
   mutable std::atomic<int> count_{1};
};
