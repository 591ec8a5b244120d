#include "panels/WindowsFileImportHandler.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/importexport/Importer.h"
#include "outside/toolkit/Drawable.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/RecentPaths.h"
#include "outside/utility/StringConversion.h"
#include "panels/BatchImportPanel.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

using WString = LightweightString<wchar_t>;

// Endings with which a media file sends the drop to the batch panel.
const wchar_t* const kAudioOnlyTypes[] = {L"wav", L"mp3", L"snd", L"aif", L"aiff", L"aifc"};

bool dragDropASAP()
{
   return prefs().getPreference("DragDropASAP", true);
}

WString lowerExtension(const WString& path)
{
   WString extension = getExtension(path);
   std::wstring lower(extension.c_str() ? extension.c_str() : L"");
   for (wchar_t& c : lower)
      c = wchar_t(std::towlower(wint_t(c)));
   return WString(lower.c_str());
}

bool isFolder(const WString& path)
{
   return (OS()->fileMgr()->getInfo(path).flags & iFileManager::eFolderFlag) != 0;
}

void addFiles(const WString& path, WindowsFileImportHandler::Paths& files, int depth)
{
   if (!isFolder(path)) {
      files.push_back(path);
      return;
   }
   if (depth > 16)
      return;
   std::vector<iFileManager::DirectoryItem> items;
   OS()->fileMgr()->getDirectoryContents(joinPaths(path, L"*"), items, true, true);
   std::sort(items.begin(), items.end(),
             [](const auto& a, const auto& b) { return wstrxcmp(a.name, b.name) < 0; });
   for (const iFileManager::DirectoryItem& item : items)
      addFiles(joinPaths(path, item.name), files, depth + 1);
}

} // namespace

WindowsFileImportHandler::WindowsFileImportHandler() = default;

WindowsFileImportHandler::~WindowsFileImportHandler() = default;

WindowsFileImportHandler::Paths WindowsFileImportHandler::splitDropText(const LightweightString<char>& text)
{
   const WString wide = fromUTF8(text);
   Paths pieces;
   const uint32_t size = wide.size();
   uint32_t start = 0;
   while (start <= size) {
      int32_t end = wide.find(L"|", start);
      const bool last = end < 0;
      if (last)
         end = int32_t(size);
      const uint32_t length = uint32_t(end) - start;
      const bool inner = start > 0 && !last;
      if (length > 0 && (!inner || length >= 2))
         pieces.push_back(wide.substr(start, length));
      start = uint32_t(end) + 1;
   }
   return pieces;
}

int WindowsFileImportHandler::handleEvent(Event& event)
{
   if (event.type_ != eFileDropEvent)
      return 0;
   const Paths paths = splitDropText(event.message_);
   if (!paths.empty())
      handleFiles(paths, event.mouse_.local.x, event.mouse_.local.y);
   return 1;
}

int WindowsFileImportHandler::getImportFormat(const WString& path)
{
   const WString extension = lowerExtension(path);
   for (const wchar_t* edl : {L"edl", L"xml", L"aaf", L"otio"})
      if (extension == WString(edl))
         return eEditList;
   for (const wchar_t* project : {L"zip", L"zbproj"})
      if (extension == WString(project))
         return eProjectFile;
   return eMediaFile;
}

WindowsFileImportHandler::Paths WindowsFileImportHandler::expandFolders(const Paths& paths)
{
   Paths files;
   for (const WString& path : paths)
      addFiles(path, files, 0);
   return files;
}

bool WindowsFileImportHandler::isOnMediaDrive(const WString& path, const WString& location)
{
   return isPathInFolder(path, location);
}

bool WindowsFileImportHandler::canImport(const Paths& items)
{
   if (items.empty())
      return false;
   iRemoteProjectSpace* space = ProjectSpacesManager::getResourceForRemoteProjectSpace(WString());
   if (!space)
      return true;
   bool result = true;
   const std::vector<WString> drives = space->getMediaDriveMountLocations();
   for (const WString& item : items)
      for (const WString& location : drives)
         if (!location.empty() && isOnMediaDrive(item, location)) {
            makeMessage(UIString(13557));
            result = false;
            break;
         }
   if (!result)
      return false;
   for (const WString& item : items)
      if (lowerExtension(item) == WString(L"aaf") && isPathInFolder(item, getProjectsBaseDirectory()))
         return false;
   return true;
}

bool WindowsFileImportHandler::needsBatchPanel(const Paths& items)
{
   bool batch = false;
   for (const WString& item : items) {
      switch (getImportFormat(item)) {
      case eMediaFile:
         if (std::any_of(std::begin(kAudioOnlyTypes), std::end(kAudioOnlyTypes),
                         [&](const wchar_t* type) { return lowerExtension(item) == WString(type); }))
            batch = true;
         break;
      case eProjectFile:
         // A later project file decides the drop (a single source file imports at once).
         batch = false;
         break;
      case eEditList:
         batch = true;
         break;
      }
   }
   return batch;
}

void WindowsFileImportHandler::handleFiles(const Paths& paths, int, int)
{
   if (EditManager::inLobby())
      return;
   const Paths items = expandFolders(paths);
   if (!canImport(items))
      return;
   if (dragDropASAP() && !needsBatchPanel(items)) {
      for (const WString& item : items) {
         Importer importer{LoggerHandle()};
         importer.start(Zb::Ptr<ImportFileInfoRep>(new ImportFileInfoRep(item, 0, Cookie(), 1, WString())));
      }
      RecentPaths::instance()->add(getPath(paths[0]));
      return;
   }
   Drawable::disableRedraws();
   BatchImportPanel* panel = dynamic_cast<BatchImportPanel*>(findGlob("ImportPanel"));
   if (panel)
      panel->popToTop(false);
   else
      panel = dynamic_cast<BatchImportPanel*>(BatchImportPanel::create(nullptr));
   // The panel adds the dropped items to its rows.
   if (panel)
      panel->setupImportFileListFrom(items);
   Drawable::enableRedraws();
   if (panel)
      panel->redraw();
}
