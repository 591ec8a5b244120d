#pragma once

#include <string>

// The machine the process runs on.
class NSHost
{
public:
   // The host's network name as the system knows it (e.g. "studio.local"); empty when it
   // cannot be read.
   static std::string currentHostName();
};
