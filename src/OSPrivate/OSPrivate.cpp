#include "OSPrivate/OSPrivate.h"

#include "outside/network/MountServices.h"
#include "outside/network/NetworkServices.h"

namespace {

class Facade : public iOSPrivate
{
public:
   iNetworkServices* network() override { return &network_; }
   iMountServices* mounts() override { return &mounts_; }

private:
   NetworkServices network_;
   MountServices mounts_;
};

} // namespace

iOSPrivate* OSPrivate()
{
   // Never destroyed: connections may outlive static destruction in other libraries.
   static Facade* facade = new Facade;
   return facade;
}
