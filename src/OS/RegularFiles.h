#pragma once

#include "OS/ZbExport.h"

#include <cstdint>

// Files read from places a user, an archive or a peer controls: only regular files are read,
// and opening one never waits (a pipe with no writer or a device would block an open for
// ever).
namespace Zb {

// Opens path (UTF-8) for reading when it is a regular file, also through links, without
// waiting on a pipe or device; the descriptor is in blocking mode again (unless keepNonBlocking,
// for a caller that reads the file itself and calls setBlocking when a read answers EAGAIN),
// and the caller closes it. -1 otherwise, with `why` saying so ("missing" for no file, "not a
// regular file" for a pipe, device or folder, else the system's reason); size, when given,
// gets the size.
HOSTOS_API int openRegularFile(const char* path, const char*& why, uint64_t* size = nullptr,
                               bool keepNonBlocking = false);

// Puts a descriptor in blocking mode; false, with errno, when it cannot.
HOSTOS_API bool setBlocking(int fd);

} // namespace Zb
