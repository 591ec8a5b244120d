#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"

#include <map>
#include <mutex>
#include <utility>

class iHostImage;

// The full path of an icon image of the application: the icon folder followed by the name.
// The icon folder is the global configuration's "icon_folder" (a path ending with the
// separator) when it is set, otherwise the application's resources folder.
TOOLKIT_API LightweightString<wchar_t> getIconPath(const LightweightString<wchar_t>& name);
// The icon folder itself, ending with the separator.
TOOLKIT_API LightweightString<wchar_t> getIconsDirectory();

// Icon images loaded through the OS layer's image manager, kept by path and state. A file
// that does not load gives an empty image, asked again next time. Any thread.
class TOOLKIT_API IconCache
{
public:
   static IconCache* instance();

   Zb::Ptr<iHostImage> getIcon(const LightweightString<wchar_t>& path, int state);
   void clear();

private:
   IconCache() = default;
   ~IconCache() = default;

   std::mutex lock_;
   std::map<std::pair<std::wstring, int>, Zb::Ptr<iHostImage>> icons_;
};
