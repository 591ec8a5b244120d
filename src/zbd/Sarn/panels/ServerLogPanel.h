#pragma once

#include "OS/XY.h"
#include "outside/toolkit/StandardPanel.h"

class LoggingJSONServer;

namespace ZbSarn {

// The request log of one server client, at its saved position ("ServerLogPanel : Position")
// or centred.
class ServerLogPanel : public StandardPanel
{
public:
   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      explicit InitArgs(LoggingJSONServer& server);
      LoggingJSONServer* server_;
   };

   explicit ServerLogPanel(const InitArgs& args);
   static ServerLogPanel* create(LoggingJSONServer& server);
   LoggingJSONServer* getServer() const { return server_; }

private:
   LoggingJSONServer* server_;
};

} // namespace ZbSarn
