#pragma once

#include <cstdint>

// Copies the running executable's path, with its terminator, into buf. Returns 0; when
// *bufsize is too small, returns -1 and sets *bufsize to the size needed.
int _NSGetExecutablePath(char* buf, uint32_t* bufsize);
