/*
 * Reads and writes room files: a settings block followed by one block for each window, with
 * version 1 the only one accepted. load fills the object from its path, either the settings alone
 * or the windows too, and applyStereoModes then hands the remembered stereo modes to the current
 * project. save goes the other way, but takes the views, user and stereo modes from the running
 * session. Occupancy is asked of the project share, and the path serves as the room's identity
 * throughout.
 */
#include "project/rooms/Room.h"

#include "OS/PathFunctions.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/StereoModes.h"
#include "outside/editing/Vob.h"
#include "outside/editing/iProjectShare.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/Log.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/TextFile.h"
#include "outside/utility/configb.h"
#include "project/card/Stereo3DPanel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

namespace {

using Target = eStereoOutputTargets::eStereoOutputTarget;
using Mode = eStereoModes::eStereoMode;

// A target's position here is its index in stereo_, which load fills and applyStereoModes reads.
// The file stores each mode under the target's own string, so it does not depend on this order.
constexpr Target kStereoTargets[4] = {eStereoOutputTargets::eViewer, eStereoOutputTargets::eSecondDisplay,
                                      eStereoOutputTargets::eRecordMonitor, eStereoOutputTargets::eVideoOutput};

// "VERSION" as a whole decimal number; 0 for anything else.
int32_t readVersion(const configb& block)
{
   const LightweightString<char> text = block.read<LightweightString<char>>("VERSION");
   char* end = nullptr;
   errno = 0;
   const long value = std::strtol(text.c_str(), &end, 10);
   // The whole text must be a number that fits: "1" gives 1, while "1x" stops at the x and gives
   // 0. errno catches what overflows long, the range test what fits long but not 32 bits.
   if (text.empty() || errno != 0 || *end != 0 || value < INT32_MIN || value > INT32_MAX)
      return 0;
   return int32_t(value);
}

} // namespace

Room::Room() = default;
Room::Room(const Room&) = default;
Room::Room(Room&&) noexcept = default;
Room& Room::operator=(const Room&) = default;
Room& Room::operator=(Room&&) noexcept = default;
Room::~Room() = default;

// load's result is dropped here; a version of 1 afterwards tells that the room was read.
Room::Room(const LightweightString<wchar_t>& roomPath, bool headerOnly) : path(roomPath)
{
   load(headerOnly);
}

// Version 1 marks the room as complete, so load on it returns true without touching a file if
// there are windows. The path stays unset until save supplies one.
Room::Room(const std::vector<GlobCreationInfo>& roomWindows, const LightweightString<wchar_t>& roomName)
   : windows(roomWindows), version(1), name(roomName)
{
}

bool Room::load(bool headerOnly)
{
   // Windows already present are never read again or doubled. A room read by header only has none,
   // so a later full load still goes to the file.
   if (!windows.empty())
      return version == 1;
   // Cleared first, so that a file with no lines or no readable header leaves 0 behind and not an
   // earlier value.
   version = 0;
   // A header read converts the settings block only, not the window blocks after it.
   const TextFile file = headerOnly ? TextFile(path, "}") : TextFile(path, false);
   if (file.getNumLines() == 0)
      return false;
   configb header;
   // Carries the position from the header to the window blocks: buildFrom takes it by reference
   // and readGlobsFromFile goes on from it. It counts from 0, hence the + 1 in the log message.
   unsigned next = 0;
   if (!header.buildFrom(file, next)) {
      Log("Room file %s has no readable header (line %u)\n", toUTF8(path).c_str(), next + 1);
      return false;
   }
   version = readVersion(header);
   if (version != 1) {
      Log("Room file %s is of version %d, not 1; not read\n", toUTF8(path).c_str(), int(version));
      return false;
   }
   name = fromUTF8(header.read<LightweightString<char>>("NAME"));
   lastOccupant = fromUTF8(header.read<LightweightString<char>>("LASTOCCUPANT"));
   decor = fromUTF8(header.read<LightweightString<char>>("DECOR"));
   sourceViewID = header.read<LightweightString<char>>("SourceViewID");
   recViewID = header.read<LightweightString<char>>("RecViewID");
   focusViewID = header.read<LightweightString<char>>("FocusViewID");
   sourceLogID = Cookie(header.read<LightweightString<char>>("SourceLogID"));
   recLogID = Cookie(header.read<LightweightString<char>>("RecLogID"));
   for (int i = 0; i < 4; ++i)
      stereo_[i] = header.read<LightweightString<char>>(getPersistableString(kStereoTargets[i]));
   if (!headerOnly)
      GlobManager::readGlobsFromFile(windows, file, next);
   return true;
}

void Room::applyStereoModes() const
{
   for (int i = 0; i < 4; ++i) {
      // An empty entry means the file named no mode for this output, so the project's present mode
      // is left alone.
      if (stereo_[i].empty())
         continue;
      std::vector<Mode> offered;
      Stereo3DPanel::getModesForOutput(kStereoTargets[i], offered);
      Mode mode = getStereoModeFromPersistableString(stereo_[i]);
      // The outputs on offer may differ from those when the room was saved; a mode not offered now
      // falls back to eFirstMode.
      if (std::find(offered.begin(), offered.end(), mode) == offered.end())
         mode = eStereoModes::eFirstMode;
      Zb::CurrentProject::setStereoscopicPreviewMode(kStereoTargets[i], mode, false);
   }
}

bool Room::save(const LightweightString<wchar_t>& roomPath)
{
   // Thumbnail, occupancy and equality all go by path, so from here on this object stands for the
   // room at the new path.
   path = roomPath;
   configb header;
   header.set("VERSION", "1");
   header.set("NAME", toUTF8(name));
   header.set("LASTOCCUPANT", toUTF8(iProjectShare::instance()->getCurrentUserName()));
   header.set("DECOR", toUTF8(decor));
   // The view and log IDs come from the live machines, not from the members load filled, and those
   // members are not updated. A machine that does not exist leaves its keys out.
   if (const Zb::Ptr<Vob> source = Vob::getSourceMachine()) {
      header.set("SourceViewID", source->getIdentifier());
      header.set("SourceLogID", source->getCookie().asString());
   }
   if (const Zb::Ptr<Vob> record = Vob::getRecordMachine()) {
      header.set("RecViewID", record->getIdentifier());
      header.set("RecLogID", record->getCookie().asString());
   }
   if (const Zb::Ptr<Vob> play = Vob::getPlayMachine())
      header.set("FocusViewID", play->getIdentifier());
   for (const Target target : kStereoTargets)
      header.set(getPersistableString(target), getPersistableString(Zb::CurrentProject::getStereoscopicPreviewMode(target).mode));
   TextFile file(path, true);
   // The settings block must come first: load reads it before the windows, and a header read stops
   // at its closing brace.
   header.writeTo(file, 0);
   for (const GlobCreationInfo& window : windows)
      window.writeTo(file);
   // Written whole beside the room file and renamed over it: a failure keeps the old room.
   if (!file.save(path, TextFile::eLF)) {
      LogBoth("Room::save() : Failed to rename room file\n");
      return false;
   }
   return true;
}

bool Room::operator==(const Room& other) const
{
   // Only the path counts, so a header-only copy equals the fully loaded room.
   return path == other.path;
}

bool Room::isOccupied() const
{
   return iProjectShare::instance()->isRoomOccupied(path);
}

LightweightString<wchar_t> Room::getOccupant() const
{
   return iProjectShare::instance()->getRoomOccupant(path);
}

LightweightString<wchar_t> Room::getThumbnailFile() const
{
   return getThumbnailFile(path);
}

LightweightString<wchar_t> Room::getThumbnailFile(const LightweightString<wchar_t>& roomPath)
{
   if (roomPath.empty())
      return {};
   // For example, a path ending in "Main.room" gives one ending in "Main.tga". The empty path is
   // caught above, as it would otherwise yield just ".tga".
   return stripExtension(roomPath) + L"." + getThumbnailFileExtension();
}

LightweightString<wchar_t> Room::getThumbnailFileExtension()
{
   return L"tga";
}

bool Room::nameCompare(const Room& a, const Room& b)
{
   const int byName = wstrxcmp(a.name, b.name);
   if (byName != 0)
      return byName < 0;
   // Rooms with equal names are ordered by path; when both match the result is false, as a sort's
   // comparison requires.
   return LightweightString<wchar_t>::icompare(a.path.c_str(), b.path.c_str()) < 0;
}
