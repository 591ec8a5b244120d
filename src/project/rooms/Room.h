#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/GlobCreationInfo.h"
#include "outside/utility/Cookie.h"

#include <vector>

// A saved arrangement of a project's floating windows: one text file with the extension
// "Room" in the project's rooms folder. The file is a settings block (keys "VERSION",
// "NAME", "LASTOCCUPANT", "DECOR", the viewers' identifiers and edits, the four stereo
// modes, in that order) followed by one creation block per window. Rooms are written by
// other users of a shared project, so reading never trusts the file: anything malformed
// gives a room of version 0 or a skipped window, with a log line. Equal rooms have equal
// paths. User-interface thread.
class PROJECT_API Room
{
public:
   Room();
   Room(const Room&);
   Room(Room&&) noexcept;
   Room& operator=(const Room&);
   Room& operator=(Room&&) noexcept;
   // Reads the file at once (see load).
   Room(const LightweightString<wchar_t>& path, bool headerOnly);
   // A room of version 1 holding the windows.
   Room(const std::vector<GlobCreationInfo>& windows, const LightweightString<wchar_t>& name);
   ~Room();

   // Reads the file at path unless the room already holds windows; with headerOnly the
   // window blocks are left unread. Stereo modes are applied only by applyStereoModes
   // (entering a room), never by a read. True when the file is a room of version 1.
   bool load(bool headerOnly);
   // Writes the room, with the live viewers, the saving user and the project's stereo
   // modes, to path as one whole file (a temporary beside it renamed over it). On failure
   // the file at path is left as it was, "Room::save() : Failed to rename room file" is
   // logged and false is answered.
   bool save(const LightweightString<wchar_t>& path);
   // Sets the current project's stereo preview modes to those read from the file (a mode
   // its output does not offer becomes mode 1; an absent one is left alone).
   void applyStereoModes() const;

   bool operator==(const Room& other) const;
   bool operator!=(const Room& other) const { return !(*this == other); }

   // Whether any user (this one included) occupies the room file.
   bool isOccupied() const;
   // The user who occupies the room file; empty for none.
   LightweightString<wchar_t> getOccupant() const;

   LightweightString<wchar_t> getThumbnailFile() const;
   // The path's stem followed by "." and "tga"; empty for an empty path.
   static LightweightString<wchar_t> getThumbnailFile(const LightweightString<wchar_t>& path);
   static LightweightString<wchar_t> getThumbnailFileExtension();
   // Whether a sorts before b: by name in the editor's collation, equal names by path
   // ignoring case.
   static bool nameCompare(const Room& a, const Room& b);

   std::vector<GlobCreationInfo> windows;
   int32_t version = 0;
   LightweightString<wchar_t> name;
   LightweightString<wchar_t> lastOccupant;
   LightweightString<wchar_t> path;
   LightweightString<wchar_t> decor;
   LightweightString<char> sourceViewID;
   LightweightString<char> recViewID;
   LightweightString<char> focusViewID;
   Cookie sourceLogID;
   Cookie recLogID;

private:
   // The four stereo values as read (empty: not in the file), outputs 1 to 4.
   LightweightString<char> stereo_[4];
};
