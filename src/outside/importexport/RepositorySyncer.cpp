#include "outside/importexport/RepositorySyncer.h"

#include "misc/PathsLite.h"
#include "outside/importexport/MediaFileRepositoryBase.h"

namespace {

LightweightString<wchar_t> separator()
{
   const wchar_t text[2] = {OS()->fileMgr()->getPathSeparator(), 0};
   return LightweightString<wchar_t>(text);
}

} // namespace

bool RepositorySyncer::isSafeFolderName(const LightweightString<wchar_t>& text)
{
   return MediaFileRepositoryBase::isSafeFileName(text);
}

LightweightString<wchar_t> RepositorySyncer::getRepositoryLocation(const LightweightString<wchar_t>& name)
{
   if (!isSafeFolderName(name))
      return {};
   return Zb::PathsLite::getUserDataPath() + L"Repositories" + separator() + name + separator();
}

LightweightString<wchar_t> RepositorySyncer::getServerSpaceLocation(const LightweightString<wchar_t>& name,
                                                                    const LightweightString<wchar_t>& serverID)
{
   const LightweightString<wchar_t> repository = getRepositoryLocation(name);
   if (repository.empty() || !isSafeFolderName(serverID))
      return {};
   return repository + serverID + separator();
}

LightweightString<wchar_t> RepositorySyncer::getLocalProjectsLocation(const LightweightString<wchar_t>& name,
                                                                      const LightweightString<wchar_t>& serverID,
                                                                      const LightweightString<wchar_t>& user)
{
   const LightweightString<wchar_t> space = getServerSpaceLocation(name, serverID);
   if (space.empty() || !isSafeFolderName(user))
      return {};
   return space + L"Users" + separator() + user + separator();
}

LightweightString<wchar_t> RepositorySyncer::getTempFolder(const LightweightString<wchar_t>& name,
                                                           const LightweightString<wchar_t>& serverID)
{
   const LightweightString<wchar_t> space = getServerSpaceLocation(name, serverID);
   return space.empty() ? space : space + L"Temp" + separator();
}
