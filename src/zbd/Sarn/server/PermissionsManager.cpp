#include "zbd/Sarn/server/PermissionsManager.h"

#include "zbd/Sarn/server/SarnConnection.h"

#include <atomic>
#include <mutex>

namespace ZbSarn {

namespace {

struct State
{
   std::atomic<bool> projectCreation{false};
   std::atomic<bool> metadataWrite{false};
   std::atomic<bool> lockedMetadataWrite{false};
   std::atomic<bool> localExport{false};
   std::atomic<unsigned> updates{0};
   std::mutex lock;
   iHTTPServer::ConnectionRequest request;
   LightweightString<wchar_t> appID;
};

State& state()
{
   static State* s = new State; // outlives every user at exit
   return *s;
}

} // namespace

void PermissionsManager::setProjectCreationAllowed(bool allowed)
{
   state().projectCreation = allowed;
}
void PermissionsManager::setMetadataWriteAccess(bool allowed)
{
   state().metadataWrite = allowed;
}
void PermissionsManager::setLockedMetadataWriteAccess(bool allowed)
{
   state().lockedMetadataWrite = allowed;
}
void PermissionsManager::setLocalExportAllowed(bool allowed)
{
   state().localExport = allowed;
}
bool PermissionsManager::isProjectCreationAllowed()
{
   return state().projectCreation;
}
bool PermissionsManager::hasMetadataWriteAccess()
{
   return state().metadataWrite;
}
bool PermissionsManager::hasLockedMetadataWriteAccess()
{
   return state().lockedMetadataWrite;
}
bool PermissionsManager::isLocalExportAllowed()
{
   return state().localExport;
}

void PermissionsManager::updateServer()
{
   const Connection* connection = Connection::instance();
   std::lock_guard<std::mutex> hold(state().lock);
   state().request = connection->getConnectionDetails();
   state().appID = connection->getAppID();
   ++state().updates;
}

unsigned PermissionsManager::getServerUpdates()
{
   return state().updates;
}

LightweightString<wchar_t> PermissionsManager::getUserName()
{
   std::lock_guard<std::mutex> hold(state().lock);
   return state().request.credentials.getUserName();
}

} // namespace ZbSarn
