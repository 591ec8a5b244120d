#pragma once

#include "OSPrivate/iMountServices.h"

#include <mutex>

// Media-space mounts as folders of the mount root (see iMountServices).
class MountServices : public iMountServices
{
public:
   Zb::Ptr<iMount> mount(const MountPointArgs& args) override;
   std::vector<Zb::Ptr<iMount>> getMounts() override;

   // Forgets mount (its unmount); nothing when it is not listed.
   void forget(const iMount* mount);

private:
   std::mutex lock_;
   std::vector<Zb::Ptr<iMount>> mounts_;
};
