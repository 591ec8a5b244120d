#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "outside/editing/ProjectSummary.h"

// The project the user chose in the lobby, with the room to open: the payload of the
// browser's notice and of the upgrade task's completion.
class PROJECT_API ProjectSelection : public iObject
{
public:
   // An empty room path lets the view choose the room.
   ProjectSelection(const Zb::ProjectSummary& summary, const LightweightString<wchar_t>& roomPath)
      : summary_(summary), roomPath_(roomPath)
   {
   }

   Zb::ProjectSummary summary_;
   LightweightString<wchar_t> roomPath_;
   // A new room is to be made.
   bool newRoom_ = false;
};
