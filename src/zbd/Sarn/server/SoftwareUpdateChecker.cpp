/*
 * Finds the server whose space folder begins the current project space, asks it for client builds
 * and compares the first one listed with this release's build number. Until a build has been read,
 * each early return hands back the default record, so a caller cannot tell an inactive checker
 * from an unmatched space or an unusable reply.
 */
#include "zbd/Sarn/server/SoftwareUpdateChecker.h"

#include "OSPrivate/HTTPRequest.h"
#include "OSPrivate/JSONServer.h"
#include "OSPrivate/OSPrivate.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "zbd/Sarn/server/SarnServer.h"

namespace ZbSarn {

namespace {

// This release's build number, the last part of the version.
const char* const kThisBuild = "132343";

} // namespace

SoftwareUpdateChecker::SoftwareUpdateChecker() : ZbResourceTypeBase("Sarn::SoftwareUpdateChecker", makeKind("SRUC"), 999)
{
}

bool SoftwareUpdateChecker::isActive() const
{
   return ProjectSpacesManager::getCurrentProjectSpaceType() == ProjectSpacesManager::eRemote;
}

iSoftwareUpdateChecker::UpdateDetails SoftwareUpdateChecker::checkForUpdates() const
{
   UpdateDetails details;
   if (!isActive())
      return details;

   iHTTPServer::ConnectionRequest request;
   const LightweightString<wchar_t> current = ProjectSpacesManager::getCurrentProjectSpace();
   for (const ServerSpace& space : RepositorySyncer::getServerSpaces(L"Sarn")) {
      // Spaces without an address or a folder are skipped: there would be no host to ask, and an
      // empty folder would count as the start of whatever project space is current. The first
      // match ends the search, so the order of the spaces decides between nested folders.
      if (space.addresses_.empty() || space.folder_.empty() || !current.startsWith(space.folder_.c_str()))
         continue;
      request.host = space.addresses_.front().host_;
      request.secure = true;
      request.port = 8006;
      break;
   }
   if (request.host.empty())
      return details;

   JSONServer server;
   server.setServer(OSPrivate()->network()->createHTTPServer(request));
   HTTPRequest clients(Server::getEndPoint(eClients));
   clients.addOpt(L"product", L"fable");
   clients.addOpt(L"platform", getOS());
   const Zb::Ptr<JSON::Element> reply = server.get(clients.asString(HTTPRequest::eEscaped));
   // Only the first element counts; a reply that is missing, not an array or empty ends the check
   // with the default record.
   const Zb::Ptr<JSON::Element> first = reply && reply->isArray() ? reply->getChild(0) : Zb::Ptr<JSON::Element>();
   if (!first)
      return details;
   details.build_ = first->getWString("build");
   details.version_ = first->getWString("version");
   details.downloadURL_ = URIBuilder::join(L"http://", request.host);
   // Compared in the low 32 bits as unsigned numbers, so a negative build counts as newer.
   details.updateAvailable_ = uint32_t(Zb::Int64FromWString(details.build_, 0)) > UIntFromString(kThisBuild);
   return details;
}

} // namespace ZbSarn
