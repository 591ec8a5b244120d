#pragma once

#include <string>

// What the system says about the running process and the operating system it runs on.
class NSProcessInfo
{
public:
   static NSProcessInfo* processInfo();

   // Human-readable, not for parsing: "Version " + the kernel's release + " (Build " + the
   // kernel's build text + ")". Empty when the kernel cannot be asked.
   std::string operatingSystemVersionString() const;

private:
   NSProcessInfo() = default;
};
