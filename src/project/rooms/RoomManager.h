#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "Zb/LightweightVector.h"
#include "outside/utility/Cookie.h"
#include "project/rooms/Room.h"

#include <vector>

// Enters, leaves, saves, creates, switches, lists and deletes the rooms of the current
// project, and numbers new rooms through the counter file "Count.txt" of the rooms folder.
// The current room's name and file are held by ProjectSpacesManager; a shared project's
// rooms are claimed through iProjectShare. A null cookie (or one of kind 'I') means the
// current project. User-interface thread.
class PROJECT_API RoomManager
{
public:
   // Enters the room at path, or, with an empty path, the room chosen for this user (the
   // first last saved by this user, else the last free one, else a new one). False when
   // the claim is refused (warned) or the room cannot be entered.
   static bool loadRoom(const LightweightString<wchar_t>& path);
   static void loadNewRoom();
   // Saves the current room when forced, when a window changed or when its name changed;
   // true when written. Never in the lobby or while dumping is off.
   static bool saveRoom(bool force);
   // Saves and closes the current room; flag goes to deleteAllGlobs. The claim stays.
   static void leaveCurrentRoom(bool flag);
   // Leaves the current room and enters path, or a new room for an empty path.
   static bool changeRooms(const LightweightString<wchar_t>& path);
   // The project's rooms of version 1, header only, sorted by Room::nameCompare.
   static LightweightVector<Room> getRooms(const Cookie& cookie);
   // Deletes a free room's thumbnail, then its file; only a "Room" file inside the current
   // project's rooms folder. True when the room file was deleted.
   static bool destroyRoom(const LightweightString<wchar_t>& path);
   // "Count.txt".
   static LightweightString<wchar_t> getRoomCountFileName();
   // Whether a window of that UI type is present (while entering: listed in the room).
   static bool isGlobPresent(const LightweightString<char>& type);

   static bool loadRoomInternal(const LightweightString<wchar_t>& path);
   // The new room's path.
   static LightweightString<wchar_t> loadNewRoomInternal();
   static void postLoadRoom();
   // The project's rooms folder exists and is writable, or can be made now.
   static bool isWritable(const Cookie& cookie);
   // Full paths of the room files, in directory order.
   static std::vector<LightweightString<wchar_t>> getRoomFiles(const Cookie& cookie);
   // The next room number, kept in "Count.txt" (a number out of range counts as 0).
   static int getNewRoomIndex(const Cookie& cookie);
};
