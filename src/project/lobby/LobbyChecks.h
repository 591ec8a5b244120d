#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "misc/ResourceStrings.h"

// The checks the lobby set-up panel makes before it creates or deletes a network lobby.
class PROJECT_API LobbyChecks
{
public:
   // A typed lobby name names one folder: not empty, not "." or "..", no separator.
   static bool isValidLobbyName(const LightweightString<wchar_t>& name);
   // Why the lobby folder may not be deleted: 11972 while it holds projects (entries that
   // parse as 'U' or 'P' cookies other than the lobby's own, letter case ignored), 11971
   // while another machine's client file (".CLI", any case) is there; 0 when it may go.
   // `thisUser` names this machine's client file.
   static ResId checkLobbyDeletion(const LightweightString<wchar_t>& lobbyFolder, const LightweightString<wchar_t>& thisUser);
};
