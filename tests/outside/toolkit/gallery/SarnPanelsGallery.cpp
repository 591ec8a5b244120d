// Gallery sections of the Sarn panels: the folder archive panel with its destination drop-down
// (nothing chosen, so its action is inactive), and the server log with a message of each bus
// kind.

#include "outside/toolkit/gallery/Gallery.h"
#include "outside/utility/JSON.h"
#include "zbd/Sarn/panels/SarnFolderArchivePanel.h"
#include "zbd/Sarn/panels/ServerLogPanel.h"
#include "zbd/Sarn/server/LoggingJSONServer.h"

namespace ZbTest {
namespace {

GalleryRegistrar folderArchive({"s-sarn-folder-archive", 420, 160, [](Glob* area) {
                                   const std::vector<MediaSpaceFolder> folders = {
                                      MediaSpaceFolder(L"on-1", L"Online", L"Shoots/Day 1")};
                                   auto* panel = new SarnFolderArchivePanel(SarnFolderArchivePanel::InitArgs(nullptr, folders));
                                   showOnRootCanvas(area, panel, 10, 10);
                                }});

LoggingJSONServer& shownLog()
{
   static LoggingJSONServer* log = [] {
      auto* made = new LoggingJSONServer;
      made->setRecordMask(LoggingJSONServer::eAMQP | LoggingJSONServer::eAMQPStatus | LoggingJSONServer::eAMQPReply);
      const Zb::Ptr<JSON::Element> json = JSON::parse(LightweightString<char>("{\"clip_id\":7}"));
      made->log(LoggingJSONServer::eAMQP, L"asset:metadata:updated", json);
      made->log(LoggingJSONServer::eAMQPStatus, L"scan:job:changed", json);
      made->log(LoggingJSONServer::eAMQPReply, L"automation:message", Zb::Ptr<JSON::Element>());
      return made;
   }();
   return *log;
}

GalleryRegistrar serverLog({"s-sarn-server-log", 680, 680, [](Glob* area) {
                               auto* panel = new ZbSarn::ServerLogPanel(ZbSarn::ServerLogPanel::InitArgs(shownLog()));
                               showOnRootCanvas(area, panel, 10, 10);
                            }});

} // namespace
} // namespace ZbTest
