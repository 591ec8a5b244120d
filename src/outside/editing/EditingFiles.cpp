#include "outside/editing/EditingFiles.h"

#include "outside/utility/FileData.h"

namespace EditingFiles {

bool writeText(const LightweightString<wchar_t>& path, const LightweightString<char>& text)
{
   return saveFile(path, text.c_str(), text.size());
}

} // namespace EditingFiles
