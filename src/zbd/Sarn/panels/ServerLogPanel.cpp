#include "zbd/Sarn/panels/ServerLogPanel.h"

#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UifStd.h"
#include "zbd/Sarn/server/LoggingJSONServer.h"

namespace ZbSarn {

ServerLogPanel::InitArgs::InitArgs(LoggingJSONServer& server)
   : StandardPanel::InitArgs(24 * UifStd::getRowHeight(), 16 * UifStd::getRowHeight()), server_(&server)
{
}

ServerLogPanel::ServerLogPanel(const InitArgs& args) : StandardPanel(args), server_(args.server_)
{
}

ServerLogPanel* ServerLogPanel::create(LoggingJSONServer& server)
{
   InitArgs args(server);
   return GlobManager::createModal<ServerLogPanel>(args);
}

} // namespace ZbSarn
