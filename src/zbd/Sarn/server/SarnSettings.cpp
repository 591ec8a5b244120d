/*
 * Fills the settings in the initialiser of a function-local static, which C++ runs once even when
 * threads race to the first get(); each member's own default is the fallback passed to config_int.
 */
#include "zbd/Sarn/server/SarnSettings.h"

#include "outside/utility/GlobalConfig.h"

namespace ZbSarn {

const SarnSettings& SarnSettings::get()
{
   static const SarnSettings settings = [] {
      SarnSettings read;
      read.gatewayPort = unsigned(config_int("GatewayPort", int(read.gatewayPort)));
      read.leaseSeconds = unsigned(config_int("sarn_lease_secs", int(read.leaseSeconds)));
      read.amqpPort = unsigned(config_int("AMQPPort", int(read.amqpPort)));
      read.broadcastPort = unsigned(config_int("BroadcastPort", int(read.broadcastPort)));
      return read;
   }();
   return settings;
}

} // namespace ZbSarn
