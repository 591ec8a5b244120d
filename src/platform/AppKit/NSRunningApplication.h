#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// One application of the user's session, as the shared workspace's runningApplications
// lists it. Backed by /proc: every process of the calling user is an application; its
// name is the executable's file name (or the kernel's short name when the executable
// cannot be read). Processes have no bundles here, so the bundle path is empty.
class NSRunningApplication
{
public:
   // NSWorkspace.sharedWorkspace.runningApplications, in ascending process id.
   static std::vector<NSRunningApplication> runningApplications();

   // Texts are UTF-8, as the platform's strings give them.
   const std::string& localizedName() const { return localizedName_; }
   pid_t processIdentifier() const { return processIdentifier_; }
   const std::string& executableURLPath() const { return executableURLPath_; }
   const std::string& bundleURLPath() const { return bundleURLPath_; }

private:
   std::string localizedName_;
   pid_t processIdentifier_ = -1;
   std::string executableURLPath_;
   std::string bundleURLPath_;
};
