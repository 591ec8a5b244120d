#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/importexport/ServerSpace.h"

#include <vector>

// The repositories that hold projects (media repositories with a remote project space)
// and their server spaces, with the local folders of each: one folder per repository in
// "Repositories" of the user data folder, one per server id in it, and one per user in its
// "Users" folder. Every name from outside becomes exactly one folder name: a name with a
// separator, "." or ".." gives no folder (the empty text). Safe from any thread.
class IMPORTEXPORT_API RepositorySyncer
{
public:
   class Repository
   {
   public:
      std::vector<ServerSpace> serverSpaces_;
      LightweightString<wchar_t> name_;
      LightweightString<wchar_t> location_;
   };

   // The folder of the repository of that name, ending in a separator; empty for a name
   // that is not one folder name. Nothing is created.
   static LightweightString<wchar_t> getRepositoryLocation(const LightweightString<wchar_t>& name);
   // The folder of one server space of the repository; empty when either name is unsafe.
   static LightweightString<wchar_t> getServerSpaceLocation(const LightweightString<wchar_t>& name,
                                                            const LightweightString<wchar_t>& serverID);
   // The projects folder of one user of the server space; empty when a name is unsafe.
   static LightweightString<wchar_t> getLocalProjectsLocation(const LightweightString<wchar_t>& name,
                                                              const LightweightString<wchar_t>& serverID,
                                                              const LightweightString<wchar_t>& user);
   // A scratch folder of the server space; empty when a name is unsafe.
   static LightweightString<wchar_t> getTempFolder(const LightweightString<wchar_t>& name,
                                                   const LightweightString<wchar_t>& serverID);

   // Whether text can be one folder name: not empty, not "." or "..", no separator or
   // control character.
   static bool isSafeFolderName(const LightweightString<wchar_t>& text);
};
