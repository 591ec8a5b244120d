#pragma once

#include "OS/LightweightString.h"
#include "outside/editing/Edit.h"

#include <map>
#include <set>
#include <vector>

// What of an export lies on this machine: the local proxy and media files an edit
// references, the audio companions of a rendered file, and the server's media spaces as
// they are mounted here (from the connection's cached list, never refreshed).
class SarnLocalMedia
{
public:
   using FileMap = std::map<Cookie, std::set<WString>>;

   // The local proxies of the edit's clips, keyed by the clips' edits.
   static void getLocalProxyFiles(const Cookie& cookie, FileMap& files);
   // The local media files of the edit's material; with onlyUnknown, only of material the
   // server holds no files of.
   static void getLocalMediaFiles(const Cookie& cookie, FileMap& files, bool onlyUnknown);
   // The ".mxf" path's existing audio companions "<base>.a<n>.mxf", n from 1 up to the first
   // missing one, at most 8.
   static std::vector<WString> findOpAtomAudio(const WString& path);

   // By display name, the first media space of that name.
   static WString getMediaSpacePath(const WString& name);
   static bool isMediaSpaceMounted(const WString& name);
   static bool anySpacesMounted();
   static WString getMediaSpaceUUID(const WString& name);
};
