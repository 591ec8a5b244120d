#pragma once

#include "OS/LightweightString.h"
#include "OSPrivate/iHTTPServer.h"

namespace ZbSarn {

// The editor's permissions as the Sarn server grants them. So far it keeps the rights the
// connection hands it at sign-in and a copy of the connection's request; its questions come
// with its own code. Class-wide state, safe from any thread.
class PermissionsManager
{
public:
   static void setProjectCreationAllowed(bool allowed);
   static void setMetadataWriteAccess(bool allowed);
   static void setLockedMetadataWriteAccess(bool allowed);
   static void setLocalExportAllowed(bool allowed);

   static bool isProjectCreationAllowed();
   static bool hasMetadataWriteAccess();
   static bool hasLockedMetadataWriteAccess();
   static bool isLocalExportAllowed();

   // Takes over the connection's details and application id.
   static void updateServer();
   // How often updateServer has run.
   static unsigned getServerUpdates();
   // The user name of the request taken over last.
   static LightweightString<wchar_t> getUserName();
};

} // namespace ZbSarn
