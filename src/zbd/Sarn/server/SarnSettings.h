#pragma once

namespace ZbSarn {

// Global configuration values of the connection, read together on first use and kept for
// the process.
struct SarnSettings
{
   unsigned gatewayPort = 8006;    // "GatewayPort": the REST port when a request names none
   unsigned leaseSeconds = 30;     // "sarn_lease_secs"
   unsigned amqpPort = 8006;       // "AMQPPort"
   unsigned broadcastPort = 10101; // "BroadcastPort"

   static const SarnSettings& get();
};

} // namespace ZbSarn
