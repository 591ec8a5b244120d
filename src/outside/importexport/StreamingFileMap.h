#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <map>
#include <mutex>
#include <set>

class StreamingFile;

namespace Zb {

// The open streaming files, by name. A file registers itself when it is made and leaves
// when it is destroyed; the map holds no reference, so it never keeps a file alive.
// closeFile ends every open file of a name (its later reads answer nothing) and takes it off
// the map. Safe from any thread.
class IMPORTEXPORT_API StreamingFileMap
{
public:
   // Closes every open file named name; with discardPartial their partial files are deleted
   // too, so a later file of that name fetches everything again. The number of files closed.
   static int closeFile(const LightweightString<wchar_t>& name, bool discardPartial);
   // How many files of that name are open.
   static int count(const LightweightString<wchar_t>& name);

   static void add(StreamingFile* file, const LightweightString<wchar_t>& name);
   static void remove(StreamingFile* file, const LightweightString<wchar_t>& name);

private:
   static std::mutex& lock();
   static std::map<std::wstring, std::set<StreamingFile*>>& files();
};

} // namespace Zb
