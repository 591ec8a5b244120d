/*
 * Picks, claims, loads, saves, leaves, lists and deletes a project's rooms, which are .Room files
 * in its rooms folder. Entry goes from loadRoom or changeRooms through a claim at the project
 * share to loadRoomInternal, which rebuilds viewers and windows, or to loadNewRoomInternal, which
 * names and writes a fresh room. They share the held room, the loading_ flag and the room file
 * name kept by ProjectSpacesManager; while that name is empty, saveRoom writes nothing. Leaving
 * must save before the windows are deleted, because saveRoom collects the room's contents from the
 * live windows.
 */
#include "project/rooms/RoomManager.h"

#include "OS/DirectoryNames.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/CookieJar.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editorpanels/StandardGlobs.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/editing/iProjectShare.h"
#include "outside/media/SourceImageGrabber.h"
#include "outside/media/TransitStatus.h"
#include "outside/media/ZbImage.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/SystemWatchdog.h"
#include "outside/utility/TextFile.h"
#include "project/texts/RoomTexts.h"
#include "project/views/ProjectThumbManager.h"
#include "project/views/ProjectViewBase.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <numeric>
#include <string>

namespace {

using WString = LightweightString<wchar_t>;

// The room entered last (or saved last); empty until the first entry.
Room& currentRoom()
{
   static Room room;
   return room;
}

// True while loadRoomInternal runs: it turns away a nested entry and makes isGlobPresent answer
// from the saved list.
bool loading_ = false;

// Life support of the watchdog for the scope, and the entry flag cleared on every return.
class EntryScope
{
public:
   EntryScope() { SystemWatchdog::beginLifeSupport(); }
   ~EntryScope()
   {
      if (entered_)
         loading_ = false;
      SystemWatchdog::endLifeSupport();
   }
   bool enter()
   {
      if (loading_)
         return false;
      loading_ = entered_ = true;
      return true;
   }

private:
   // Set only in the scope that raised loading_, so a refused nested scope leaves the outer one's
   // flag alone when it ends.
   bool entered_ = false;
};

const Cookie& currentProject()
{
   static const Cookie current(Cookie::eInvalid, 0);
   return current;
}

// The first line as a decimal number (leading blanks and a sign allowed); 0 for a line
// that does not start with one or for one out of range.
long firstNumber(const WString& line)
{
   const std::string text = toUTF8(line).c_str();
   char* end = nullptr;
   errno = 0;
   const long value = std::strtol(text.c_str(), &end, 10);
   // INT_MAX itself is refused because getNewRoomIndex adds one: "2147483647" gives 0, so the
   // count restarts at 1 instead of overflowing. The errno test matters where long is no wider
   // than int.
   if (end == text.c_str() || errno != 0 || value < INT_MIN || value >= INT_MAX)
      return 0;
   return value;
}

// A viewer of the room: the view of its edit under its identifier, made that machine.
Zb::Ptr<Vob> restoreViewer(const LightweightString<char>& viewID, const Cookie& edit)
{
   if (viewID.empty() || edit.isNull() || !EditManager::exists(edit))
      return {};
   return VobManager::createVob(edit, viewID);
}

} // namespace

bool RoomManager::loadRoom(const WString& path)
{
   iProjectShare* share = iProjectShare::instance();
   WString chosen = path;
   // Without a path, the last file that is of version 1 and not occupied by someone else wins,
   // unless one last used by this user ends the search early. With usable files A, B and C, B is
   // taken if it was this user's, else C.
   if (chosen.empty()) {
      const WString me = share->getCurrentUserName();
      for (const WString& file : getRoomFiles(currentProject())) {
         const Room room(file, true);
         if (room.version != 1)
            continue;
         if (room.isOccupied() && room.getOccupant() != me)
            continue;
         chosen = file;
         if (room.lastOccupant == me)
            break;
      }
   }
   if (chosen.empty())
      return !loadNewRoomInternal().empty();
   if (!share->claimRoom(chosen)) {
      Warn::fileWriteFailure(chosen, nullptr);
      return false;
   }
   return loadRoomInternal(chosen);
}

void RoomManager::loadNewRoom()
{
   loadNewRoomInternal();
}

bool RoomManager::saveRoom(bool force)
{
   if (!GlobManager::getDumpEnable() || EditManager::inLobby())
      return false;
   Room& room = currentRoom();
   const WString file = ProjectSpacesManager::getRoomFileName();
   const WString name = ProjectSpacesManager::getRoomName();
   if (file.empty())
      return false;
   // An unforced save is skipped when no window is dirty and the name is unchanged; a rename alone
   // is enough to write.
   if (!force && !GlobManager::anyDirty() && name == room.name)
      return false;
   GlobManager::getDumpableGlobs(room.windows);
   room.name = name;
   if (!room.save(file))
      return false;
   // Reached only after a successful write, so dirty windows stay dirty when the file could not be
   // saved.
   GlobManager::makeClean();
   if (const Zb::Ptr<iHostImage> shot = ProjectThumbManager::takeScreenshot()) {
      const WString thumbnail = Room::getThumbnailFile(file);
      OS()->fileMgr()->deleteFile(thumbnail);
      // The new picture reuses the old path, so a cached copy under that path would be out of
      // date. Without a screenshot the old thumbnail stays and the save still counts.
      ZbImage::Cache::instance()->evict(thumbnail);
      ImageServices::saveImage(shot, thumbnail, 0);
   }
   return true;
}

void RoomManager::leaveCurrentRoom(bool flag)
{
   TransitStatus::manager()->setState(0);
   ProjectViewBase::saveDefaultsForNewProjects();
   // Has to come before deleteAllGlobs, which removes the windows to be recorded, and before the
   // file name is cleared, without which saveRoom refuses.
   saveRoom(true);
   deleteAllGlobs(flag, nullptr);
   ProjectSpacesManager::setRoomFileName(WString());
}

bool RoomManager::changeRooms(const WString& path)
{
   Glib::UpdateDeferrer deferrer(nullptr);
   if (!isWritable(currentProject())) {
      Warn::fileWriteFailure(getRoomsDir(currentProject()), nullptr);
      return false;
   }
   if (path.empty()) {
      leaveCurrentRoom(false);
      return !loadNewRoomInternal().empty();
   }
   // The new room is claimed before the current one is left.
   if (!iProjectShare::instance()->claimRoom(path)) {
      Warn::fileWriteFailure(path, nullptr);
      return false;
   }
   leaveCurrentRoom(false);
   // The old room is already gone here, so if this fails the room file name stays empty and later
   // saves write nothing until a room is entered.
   return loadRoomInternal(path);
}

LightweightVector<Room> RoomManager::getRooms(const Cookie& cookie)
{
   const std::vector<WString> files = getRoomFiles(cookie);
   std::vector<Room> found;
   found.reserve(files.size());
   for (const WString& file : files) {
      Room room(file, true);
      if (room.version == 1)
         found.push_back(std::move(room));
   }

   // In Room::nameCompare's order, each name case-folded once instead of at every comparison:
   // folded names that differ decide as nameCompare would, equal ones go to nameCompare.
   std::vector<std::wstring> folded;
   folded.reserve(found.size());
   for (const Room& room : found) {
      std::wstring name(room.name.c_str());
      for (wchar_t& c : name)
         c = wchar_t(std::towlower(wint_t(c)));
      folded.push_back(std::move(name));
   }
   // Indices are sorted instead of rooms, so each room is moved just once, at the end. "Beta" and
   // "alpha" compare as "beta" and "alpha", which puts alpha first.
   std::vector<size_t> order(found.size());
   std::iota(order.begin(), order.end(), size_t(0));
   std::sort(order.begin(), order.end(), [&found, &folded](size_t a, size_t b) {
      if (const int byFolded = std::wcscmp(folded[a].c_str(), folded[b].c_str()))
         return byFolded < 0;
      return Room::nameCompare(found[a], found[b]);
   });

   LightweightVector<Room> rooms;
   rooms->reserve(found.size());
   for (size_t index : order)
      rooms->push_back(std::move(found[index]));
   return rooms;
}

bool RoomManager::destroyRoom(const WString& path)
{
   // Only a room file of the current project: never a path that climbs out of its folder.
   if (!path.endsWith(L"Room", false) || hasParentStep(path) || !isPathInFolder(path, getRoomsDir(currentProject())))
      return false;
   if (iProjectShare::instance()->isRoomOccupied(path))
      return false;
   iFileManager* files = OS()->fileMgr();
   // The thumbnail's result is ignored, as a room may have none; only the deletion of the room
   // file decides the return value.
   files->deleteFile(Room::getThumbnailFile(path));
   return files->deleteFile(path);
}

WString RoomManager::getRoomCountFileName()
{
   return L"Count.txt";
}

bool RoomManager::isGlobPresent(const LightweightString<char>& type)
{
   // During loading the windows exist only in part, so the saved list is asked instead: a window
   // still to be created already counts as present.
   if (loading_) {
      const std::vector<GlobCreationInfo>& windows = currentRoom().windows;
      return std::any_of(windows.begin(), windows.end(), [&type](const GlobCreationInfo& info) { return info.typeName == type; });
   }
   for (Glob* glob = walk_all_globs(nullptr); glob; glob = walk_all_globs(glob))
      if (glob->isType(type))
         return true;
   return false;
}

bool RoomManager::loadRoomInternal(const WString& path)
{
   EntryScope scope;
   if (!scope.enter())
      return false;
   ProjectSpacesManager::setRoomFileName(path);
   Room& room = currentRoom();
   room = Room(path, false);
   if (room.version != 1) {
      Log("Room %s cannot be entered: missing, unreadable or not of version 1\n", toUTF8(path).c_str());
      // Clearing the name keeps a later saveRoom from writing over the file that could not be
      // read.
      ProjectSpacesManager::setRoomFileName(WString());
      return false;
   }
   room.applyStereoModes();

   // Both viewers are restored before the windows are created. Either may be missing, and the
   // console focus goes to the one whose identifier the room saved as focused.
   const Zb::Ptr<Vob> record = restoreViewer(room.recViewID, room.recLogID);
   if (record) {
      Vob::setRecordMachine(record);
      if (room.focusViewID == room.recViewID)
         set_console_focus(record.get());
   }
   const Zb::Ptr<Vob> source = restoreViewer(room.sourceViewID, room.sourceLogID);
   if (source) {
      Vob::setSourceMachine(source);
      if (room.focusViewID == room.sourceViewID)
         set_console_focus(source.get());
   }

   // With dumping off, a saveRoom called while the windows are being built returns at once and
   // cannot record a half-built room. The makeClean below keeps the building itself from counting
   // as a change.
   GlobManager::setDumpEnable(false);
   GlobManager::createGlobs(room.windows);
   GlobManager::setDumpEnable(true);
   GlobManager::makeClean();

   // This can be judged only after the windows exist: a machine that has gained no clients by now
   // is closed.
   if (const Zb::Ptr<Vob> s = Vob::getSourceMachine(); s && s->getNumClients(0) == 0)
      VobManager::closeVob(s, true);
   if (const Zb::Ptr<Vob> r = Vob::getRecordMachine(); r && r->getNumClients(0) == 0)
      VobManager::closeVob(r, true);

   postLoadRoom();
   // Giving the service the room's own name keeps the two names that saveRoom compares in step.
   ProjectSpacesManager::setRoomName(room.name, true);
   return true;
}

WString RoomManager::loadNewRoomInternal()
{
   const WString path = getRoomsDir(currentProject()) + newCookie(Cookie::eRoom, 0).asWString() + L".Room";
   // The claim precedes getNewRoomIndex, so a refused claim uses up no number. Callers read the
   // empty string as failure.
   if (!iProjectShare::instance()->claimRoom(path)) {
      Warn::fileWriteFailure(path, nullptr);
      return WString();
   }
   ProjectSpacesManager::setRoomFileName(path);
   const WString name =
      resourceStrW(RoomTexts::kRoom) + L" #" + WString(std::to_wstring(getNewRoomIndex(currentProject())).c_str());
   // Nothing of the room left behind comes into the new one. Its name differs from the
   // held one until it is written, so a save refused now (dumping off while the launcher
   // builds the view) is made by the next one.
   Room& room = currentRoom();
   room = Room();
   room.path = path;
   autoGenerateTools();
   ProjectSpacesManager::setRoomName(name, true);
   saveRoom(true);
   return path;
}

void RoomManager::postLoadRoom()
{
   EditManager::getProjdb();
   createStandardGlobs();
   const Room& room = currentRoom();
   // Applies only to a room saved without either viewer. The play machine is reset first and then
   // given the focus; the local pointer holds it across the reset.
   if (room.sourceViewID.empty() && room.recViewID.empty()) {
      if (const Zb::Ptr<Vob> play = Vob::getPlayMachine()) {
         VobManager::setPlayMachine(nullptr, true);
         set_console_focus(play.get());
      }
   }
}

bool RoomManager::isWritable(const Cookie& cookie)
{
   // This test has a side effect: a missing rooms folder is created, and success counts as
   // writable.
   const WString folder = getRoomsDir(cookie);
   iFileManager* files = OS()->fileMgr();
   if (files->fileExists(folder))
      return files->isWritable(folder);
   // getRoomsDir ends in a separator, since file names are appended to it directly; it is cut off
   // for createDirectory.
   return files->createDirectory(folder.substr(0, folder.size() - 1));
}

std::vector<WString> RoomManager::getRoomFiles(const Cookie& cookie)
{
   const WString folder = getRoomsDir(cookie);
   // Names only: a room's size and dates are not needed to list it.
   std::vector<iFileManager::DirectoryItem> items;
   // The pattern leaves out the room counter and the thumbnails unless they end in .Room; the
   // order is that of the directory listing.
   getDirectoryNames(folder + L"*.Room", items, true, false);
   std::vector<WString> files;
   files.reserve(items.size());
   for (const iFileManager::DirectoryItem& item : items)
      files.push_back(folder + item.name);
   return files;
}

int RoomManager::getNewRoomIndex(const Cookie& cookie)
{
   const WString path = getRoomsDir(cookie) + getRoomCountFileName();
   TextFile file(path, false);
   int number = 1;
   TextFile out(path, true);
   if (file.getNumLines() > 0) {
      // The first line holds the number given out last: "12" yields 13 and is replaced by it,
      // while text that is no number yields 1. Further lines are copied unchanged.
      number = int(firstNumber(file.getLine(0))) + 1;
      out.appendLine(WString(std::to_wstring(number).c_str()));
      for (unsigned i = 1; i < file.getNumLines(); ++i)
         out.appendLine(file.getLine(i));
   } else {
      out.appendLine(L"1");
   }
   // A failed write is only logged, so the next room may get the same number. Rooms still differ,
   // because their file names come from new cookies.
   if (!out.save(path, TextFile::eLF))
      Log("Room counter %s could not be written\n", toUTF8(path).c_str());
   return number;
}
