#include "panels/WindowsFileImportHandler.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditManager.h"
#include "outside/importexport/ZbImport.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/importexport/ImportTask.h"
#include "outside/importexport/ImportController.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/BinUtils.h"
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
#include "panels/texts/ImportTexts.h"
#include "uif/texts/FilmTexts.h"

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
      handleFiles(paths, event.mouse_.root.x, event.mouse_.root.y);
   return 1;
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
            makeMessage(UIString(FilmTexts::kFilesAlreadyInSpace));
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

bool WindowsFileImportHandler::canImport(const ImportItems& items)
{
   Paths paths;
   for (const Zb::Ptr<ImportFileInfoRep>& item : items)
      if (item)
         paths.push_back(item->name());
   return canImport(paths);
}

iBinDataContainer* WindowsFileImportHandler::findBinAt(const XY<int>& position)
{
   for (Glob* glob = getOverlappedAtPosn(position); glob; glob = glob->parent())
      if (auto* container = dynamic_cast<iBinDataContainer*>(glob))
         return container;
   return nullptr;
}

bool WindowsFileImportHandler::needsBatchPanel(const ImportItems& items)
{
   bool batch = false;
   for (const Zb::Ptr<ImportFileInfoRep>& item : items) {
      if (!item)
         continue;
      // An item joined from several files (the batch table's) keeps its format.
      const int format = item->getImportFormat() == eImportMultiSource ? int(eImportMultiSource) : Importer::getImportFormat(item->name());
      switch (format) {
      case eImportMediaFile:
         if (std::any_of(std::begin(kAudioOnlyTypes), std::end(kAudioOnlyTypes),
                         [&](const wchar_t* type) { return lowerExtension(item->name()) == WString(type); }))
            batch = true;
         break;
      case eImportMultiSource:
         // A later item of several files decides the drop anew.
         batch = item->getSourceFile(0).size() > 1;
         break;
      case eImportEDL:
         batch = true;
         break;
      default:
         break;
      }
   }
   return batch;
}

void WindowsFileImportHandler::handleFiles(const Paths& paths, int x, int y)
{
   if (EditManager::inLobby())
      return;
   Zb::CurrentProject::setDefaultVideoFrameRate(ZbImport::getDefaultVideoFrameRate());
   Zb::CurrentProject::setDefaultAudioFrameRate(ZbImport::getDefaultAudioFrameRate());
   ImportItems items = Importer::expandFolders(paths);
   if (!canImport(items))
      return;
   BinHandle dropBin;
   if (const iBinDataContainer* container = findBinAt(XY<int>(x, y)))
      dropBin = BinHandle(container->getBinID());
   if (dragDropASAP() && !needsBatchPanel(items)) {
      Importer::setupImportMode(items, -1);
      Importer::setupAudioOnlyFiles(items);
      auto* task = new ImportTask(items, MediaSpaceFolder(), ZbImport::RevealLocation());
      const Zb::Ptr<iBackgroundTask> held(task);
      task->setRevealLocation(ZbImport::RevealLocation(dropBin));
      ImportController::instance().startImport(held);
      RecentPaths::instance()->add(getPath(paths[0]));
      return;
   }
   Drawable::disableRedraws();
   BatchImportPanel* panel = nullptr;
   if (!BatchImportPanel::instances().empty()) {
      panel = *BatchImportPanel::instances().begin();
      panel->popToTop(false);
   } else if (dragDropASAP()) {
      BatchImportPanel::InitArgs args(UIString(ImportTexts::kImportDroppedFiles), 0);
      args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
      panel = new BatchImportPanel(args);
      panel->setPersistable(false);
   } else {
      BatchImportPanel::InitArgs args(UIString(ImportTexts::kBatchImportTitle), 3);
      args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
      panel = new BatchImportPanel(args);
   }
   // The panel reads the dropped items into its rows off this thread.
   panel->readIntoRows(items);
   panel->setRevealLocation(ZbImport::RevealLocation(dropBin));
   Drawable::enableRedraws();
   panel->redraw();
}
