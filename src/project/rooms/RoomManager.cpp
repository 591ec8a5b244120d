#include "project/rooms/RoomManager.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/utility/FileData.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/iMemHolder.h"

#include <algorithm>
#include <string>

std::vector<Room> RoomManager::getRooms(const Cookie& project)
{
   std::vector<Room> rooms;
   const LightweightString<wchar_t> folder = getRoomsDir(project);
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(folder + L"*.Room", items, true, false);
   for (const iFileManager::DirectoryItem& item : items) {
      Room room;
      room.path_ = folder + item.name;
      const Zb::Ptr<iMemHolder> bytes = loadStoredFile(room.path_, StoredFile::eSetting);
      const std::string text = bytes ? std::string(static_cast<const char*>(bytes->getBuffer()), bytes->getUsed()) : std::string();
      bool versionOne = false;
      for (size_t start = 0; start < text.size();) {
         size_t end = text.find('\n', start);
         if (end == std::string::npos)
            end = text.size();
         const std::string line = text.substr(start, end - start);
         if (line.rfind("NAME=", 0) == 0)
            room.name_ = fromUTF8(LightweightString<char>(line.substr(5).c_str()));
         else if (line == "VERSION=1")
            versionOne = true;
         start = end + 1;
      }
      if (versionOne)
         rooms.push_back(room);
   }
   std::sort(rooms.begin(), rooms.end(), [](const Room& a, const Room& b) {
      const int byName = LightweightString<wchar_t>::compare(a.name_.c_str(), b.name_.c_str());
      return byName != 0 ? byName < 0 : LightweightString<wchar_t>::compare(a.path_.c_str(), b.path_.c_str()) < 0;
   });
   return rooms;
}

LightweightString<wchar_t> RoomManager::getRoomCountFileName()
{
   return L"Count.txt";
}

bool RoomManager::loadRoom(const LightweightString<wchar_t>& path)
{
   if (!path.empty())
      ProjectSpacesManager::setRoomFileName(path);
   return true;
}

void RoomManager::loadNewRoom()
{
}

bool RoomManager::saveRoom(bool)
{
   return false;
}

void RoomManager::leaveCurrentRoom(bool)
{
   ProjectSpacesManager::setRoomFileName(LightweightString<wchar_t>());
}

bool RoomManager::changeRooms(const LightweightString<wchar_t>& path)
{
   ProjectSpacesManager::setRoomFileName(path);
   return true;
}
