#pragma once

#include "OS/LightweightString.h"
#include "OS/iObject.h"
#include "edit/MountPointInfo.h"

namespace ZbSarn {

// A folder of a media space as the browser shows it: its path from the space's root, always
// with '/' separators and a leading '/', its name, and the space.
class Folder : public iObject
{
public:
   Folder(const MountPointInfo& space, const LightweightString<wchar_t>& parentPath, const LightweightString<wchar_t>& name);

   LightweightString<wchar_t> path;
   LightweightString<wchar_t> name;
   MountPointInfo space;
};

} // namespace ZbSarn
