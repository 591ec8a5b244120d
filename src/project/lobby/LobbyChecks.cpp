/*
 * Decides whether a typed lobby name can serve as a folder name and whether a lobby folder may be
 * deleted. The deletion check sorts the folder's entries into client files and projects by
 * extension and cookie kind, and answers with the text to show the user.
 */
#include "project/lobby/LobbyChecks.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditManager.h"
#include "outside/utility/Cookie.h"
#include "outside/utility/StringConversion.h"
#include "project/texts/LobbyTileTexts.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

// The cast to unsigned char is needed: toupper is undefined for the negative values a plain char
// can hold in UTF-8 text.
std::string upper(std::string text)
{
   std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
   return text;
}

} // namespace

bool LobbyChecks::isValidLobbyName(const LightweightString<wchar_t>& name)
{
   if (name.empty() || name == LightweightString<wchar_t>(L".") || name == LightweightString<wchar_t>(L".."))
      return false;
   for (uint32_t i = 0; i < name.size(); ++i)
      if (name[i] == L'/' || name[i] == L'\\' || name[i] == 0)
         return false;
   return true;
}

ResId LobbyChecks::checkLobbyDeletion(const LightweightString<wchar_t>& lobbyFolder, const LightweightString<wchar_t>& thisUser)
{
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(lobbyFolder + L"*", items, true, true);
   const Cookie lobby = EditManager::lobbyCookie();
   // For a user "anna" this is "ANNA.CLI"; that one client file does not count as another machine.
   const std::string mine = upper(std::string(toUTF8(thisUser).c_str()) + ".CLI");
   int projects = 0;
   int others = 0;
   for (const iFileManager::DirectoryItem& item : items) {
      const std::string name = upper(toUTF8(item.name).c_str());
      const size_t dot = name.rfind('.');
      // Without a dot rfind gives npos, and the stem is the whole name.
      const std::string stem = name.substr(0, dot);
      const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
      if (extension == ".CLI") {
         if (name != mine)
            ++others;
         continue;
      }
      const Cookie cookie(LightweightString<char>(stem.c_str()));
      if ((cookie.kind() == Cookie::eProject || cookie.kind() == Cookie::eOldProject) && !(cookie == lobby))
         ++projects;
   }
   // Projects are reported first when both reasons apply.
   if (projects > 0)
      return LobbyTileTexts::kLobbyHoldsProjects;
   if (others > 0)
      return LobbyTileTexts::kOtherMachinesSignedIn;
   return 0;
}
