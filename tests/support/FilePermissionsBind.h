#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace ZbTest {

// While it lives, the calling thread obeys files' permission bits even as the superuser (as CI
// runs): the capabilities that override them leave the thread's effective set and come back at
// its end. Capabilities belong to each thread, so other threads of the program keep theirs. For
// an ordinary user nothing changes. Tests still check that the bits hold before relying on it.
class FilePermissionsBind
{
public:
   FilePermissionsBind()
   {
      header_.version = _LINUX_CAPABILITY_VERSION_3;
      header_.pid = 0;
      if (syscall(SYS_capget, &header_, saved_) != 0)
         return;
      __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
      for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
         lowered[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
      changed_ = syscall(SYS_capset, &header_, lowered) == 0;
   }
   ~FilePermissionsBind()
   {
      if (changed_)
         syscall(SYS_capset, &header_, saved_);
   }
   FilePermissionsBind(const FilePermissionsBind&) = delete;
   FilePermissionsBind& operator=(const FilePermissionsBind&) = delete;

private:
   __user_cap_header_struct header_{};
   __user_cap_data_struct saved_[2]{};
   bool changed_ = false;
};

} // namespace ZbTest
