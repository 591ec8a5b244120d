#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

#include <vector>

// A saved arrangement of a project's floating windows: a text file with the extension
// "Room" in the project's rooms folder, with lines "NAME=..." (UTF-8) and "VERSION=...".
class PROJECT_API Room
{
public:
   LightweightString<wchar_t> name_;
   LightweightString<wchar_t> path_;
   // Another user has the room open.
   bool occupied_ = false;
   bool isOccupied() const { return occupied_; }
};

class PROJECT_API RoomManager
{
public:
   // The rooms of version 1 in the project's rooms folder (kind 'I' or null: the current
   // project), by name, equal names by path.
   static std::vector<Room> getRooms(const Cookie& project);
   // The room counter of a rooms folder: "Count.txt".
   static LightweightString<wchar_t> getRoomCountFileName();

   // Entering and leaving rooms of the current project. For now the current room is only
   // the project-spaces service's room file name: entering a path names it, leaving clears it.
   static bool loadRoom(const LightweightString<wchar_t>& path);
   static void loadNewRoom();
   // Whether the room was written (nothing is written yet).
   static bool saveRoom(bool force);
   static void leaveCurrentRoom(bool flag);
   static bool changeRooms(const LightweightString<wchar_t>& path);
};
