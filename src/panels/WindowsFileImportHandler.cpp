#include "panels/WindowsFileImportHandler.h"

#include "outside/toolkit/GlobManager.h"
#include "outside/utility/StringConversion.h"
#include "panels/BatchImportPanel.h"

#include <algorithm>
#include <string>

WindowsFileImportHandler::WindowsFileImportHandler() = default;

WindowsFileImportHandler::~WindowsFileImportHandler() = default;

int WindowsFileImportHandler::handleEvent(Event& event)
{
   if (event.type_ != eFileDropEvent)
      return 0;
   BatchImportPanel::Paths paths;
   const std::string joined(event.message_.c_str());
   size_t start = 0;
   while (start <= joined.size()) {
      const size_t end = std::min(joined.find('|', start), joined.size());
      if (end > start)
         paths.push_back(fromUTF8(LightweightString<char>(joined.substr(start, end - start).c_str())));
      start = end + 1;
   }
   if (paths.empty())
      return 0;
   auto* panel = dynamic_cast<BatchImportPanel*>(BatchImportPanel::create(nullptr));
   if (panel)
      panel->setupImportFileListFrom(paths);
   return 1;
}
