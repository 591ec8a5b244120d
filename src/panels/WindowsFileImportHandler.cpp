/*
 * Passes each file drop from the user-interface thread to a reading thread and back. handleDrop
 * queues the paths the bound allows, read splits the text and expands folders, and handleItems,
 * posted back, starts an import or fills a batch panel. Both threads share one Reading record,
 * owned through shared pointers, so a posted call can still look at it after the handler is gone.
 * Its lock guards the queue, the pending count and the busy flag, and busy holds back the next
 * drop until the last one's items are taken.
 */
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
#include "outside/utility/Log.h"
#include "outside/utility/RecentPaths.h"
#include "outside/utility/StringConversion.h"
#include "panels/BatchImportPanel.h"
#include "panels/UIThreadWork.h"
#include "panels/texts/ImportTexts.h"
#include "uif/texts/FilmTexts.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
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
   // Lower case lets "A.WAV" match the endings listed above. A null c_str() is replaced by an
   // empty text because std::wstring must not be built from a null pointer.
   WString extension = getExtension(path);
   std::wstring lower(extension.c_str() ? extension.c_str() : L"");
   for (wchar_t& c : lower)
      c = wchar_t(std::towlower(wint_t(c)));
   return WString(lower.c_str());
}

} // namespace

// What the handler shares with its thread and the calls that thread posts.
struct WindowsFileImportHandler::Reading
{
   struct Drop
   {
      // The drop's text, split on the reading thread into the first `count` paths.
      LightweightString<char> text;
      // First the number the bound granted; read lowers it when the conversion gives fewer paths.
      size_t count = 0;
      Paths paths;
      BinHandle bin;
      // The bound, and the items a batch panel had read or waiting, when the drop came.
      size_t limit = 0;
      size_t inPanel = 0;
   };
   mutable std::mutex lock;
   std::condition_variable changed;
   std::deque<Drop> waiting;
   // The paths of waiting and of the drop being listed, until its items are taken.
   size_t pending = 0;
   // A drop is being listed or its items wait for the user-interface thread.
   bool busy = false;
   // Set once by the destructor and never cleared. It is atomic because the posted call tests it
   // without the lock.
   std::atomic<bool> stopped{false};
};

WindowsFileImportHandler::WindowsFileImportHandler() : reading_(std::make_shared<Reading>()) {}

WindowsFileImportHandler::~WindowsFileImportHandler()
{
   {
      // Setting the flag under the lock keeps the reader from missing it between testing its wait
      // condition and going to sleep.
      std::lock_guard<std::mutex> hold(reading_->lock);
      reading_->stopped = true;
   }
   reading_->changed.notify_all();
   // The thread exists only after a first drop was queued. It looks at the stop flag only at its
   // wait, so the join lasts until a listing under way is finished.
   if (reader_.joinable())
      reader_.join();
}

bool WindowsFileImportHandler::isReading() const
{
   std::lock_guard<std::mutex> hold(reading_->lock);
   return reading_->busy || !reading_->waiting.empty();
}

WindowsFileImportHandler::Paths WindowsFileImportHandler::splitDropText(const LightweightString<char>& text)
{
   const WString wide = fromUTF8(text);
   Paths pieces;
   const uint32_t size = wide.size();
   uint32_t start = 0;
   // start may equal size, so the empty piece after a closing separator is visited too and then
   // dropped. The step past the last piece makes start greater than size and ends the loop.
   while (start <= size) {
      int32_t end = wide.find(L"|", start);
      const bool last = end < 0;
      if (last)
         end = int32_t(size);
      const uint32_t length = uint32_t(end) - start;
      // The first and last pieces are not inner and may be one character long: "a|b" gives both,
      // while "ab|x|cd" gives only "ab" and "cd".
      const bool inner = start > 0 && !last;
      if (length > 0 && (!inner || length >= 2))
         pieces.push_back(wide.substr(start, length));
      start = uint32_t(end) + 1;
   }
   return pieces;
}

// Must follow the same rules as splitDropText, since the bound is applied to this count before the
// text is split.
size_t WindowsFileImportHandler::countDropPieces(const LightweightString<char>& text)
{
   // As splitDropText, with lengths in characters (UTF-8 continuation bytes not counted).
   const char* data = text.c_str();
   const size_t size = text.size();
   size_t pieces = 0, length = 0;
   bool first = true;
   for (size_t i = 0; i <= size; ++i) {
      // The end of the text closes the last piece like a separator; the test for it comes first,
      // so data is not read at index size.
      if (i == size || data[i] == '|') {
         const bool inner = !first && i < size;
         if (length > 0 && (!inner || length >= 2))
            ++pieces;
         length = 0;
         first = false;
      } else if ((static_cast<unsigned char>(data[i]) & 0xC0) != 0x80) {
         // A two-byte character such as 0xC3 0xA9 adds one here, so between two separators it is
         // dropped as a single character, as in splitDropText.
         ++length;
      }
   }
   return pieces;
}

int WindowsFileImportHandler::handleEvent(Event& event)
{
   if (event.type_ != eFileDropEvent)
      return 0;
   // A drop without a usable path stops here but still counts as handled.
   if (const size_t count = countDropPieces(event.message_))
      handleDrop(event.message_, count, event.mouse_.root.x, event.mouse_.root.y);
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
   // Without a remote project space every non-empty list passes; neither check below applies.
   if (!space)
      return true;
   bool result = true;
   const std::vector<WString> drives = space->getMediaDriveMountLocations();
   // All the items are looked at before the refusal, so each offending file gets its message; the
   // break keeps a file that matches two mount locations from getting two.
   for (const WString& item : items)
      for (const WString& location : drives)
         if (!location.empty() && isOnMediaDrive(item, location)) {
            makeMessage(UIString(FilmTexts::kFilesAlreadyInSpace));
            result = false;
            break;
         }
   if (!result)
      return false;
   // This refusal shows no message.
   for (const WString& item : items)
      if (lowerExtension(item) == WString(L"aaf") && isPathInFolder(item, getProjectsBaseDirectory()))
         return false;
   return true;
}

bool WindowsFileImportHandler::canImport(const ImportItems& items)
{
   Paths paths;
   // Null items are skipped; a list with nothing else becomes empty and is refused.
   for (const Zb::Ptr<ImportFileInfoRep>& item : items)
      if (item)
         paths.push_back(item->name());
   return canImport(paths);
}

iBinDataContainer* WindowsFileImportHandler::findBinAt(const XY<int>& position)
{
   // Starts at the widget under the position and climbs its parents, so the nearest enclosing
   // container wins.
   for (Glob* glob = getOverlappedAtPosn(position); glob; glob = glob->parent())
      if (auto* container = dynamic_cast<iBinDataContainer*>(glob))
         return container;
   return nullptr;
}

bool WindowsFileImportHandler::needsBatchPanel(const ImportItems& items)
{
   // The answer is carried from item to item: a .wav followed by a media file with another ending
   // stays true, because the second leaves it untouched.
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

void WindowsFileImportHandler::handleDrop(const LightweightString<char>& text, size_t count, int x, int y)
{
   if (EditManager::inLobby())
      return;
   Zb::CurrentProject::setDefaultVideoFrameRate(ZbImport::getDefaultVideoFrameRate());
   Zb::CurrentProject::setDefaultAudioFrameRate(ZbImport::getDefaultAudioFrameRate());
   Reading::Drop drop;
   // The bin is looked up at once, as other widgets may lie at this position by the time the items
   // are listed.
   if (const iBinDataContainer* container = findBinAt(XY<int>(x, y)))
      drop.bin = BinHandle(container->getBinID());
   // Counts the first open panel, the same one handleItems would reuse.
   const size_t inPanel = BatchImportPanel::instances().empty() ? 0 : (*BatchImportPanel::instances().begin())->getPendingCount();
   {
      // The lock spans both reading pending and adding to it, so the reader cannot change the sum
      // the bound was worked out from.
      std::lock_guard<std::mutex> hold(reading_->lock);
      const size_t taken = BatchImportPanel::takeWithinBound("WindowsFileImportHandler", count, reading_->pending + inPanel);
      if (taken == 0)
         return;
      drop.text = text;
      drop.count = taken;
      drop.limit = BatchImportPanel::getDropFileLimit();
      drop.inPanel = inPanel;
      reading_->pending += taken;
      reading_->waiting.push_back(std::move(drop));
   }
   reading_->changed.notify_all();
   // Started by the first queued drop and kept for later ones. The thread captures the shared
   // record and not the handler, so read depends on no member of the handler.
   if (!reader_.joinable())
      reader_ = std::thread([reading = reading_] { read(reading); });
}

void WindowsFileImportHandler::read(const std::shared_ptr<Reading>& reading)
{
   for (;;) {
      Reading::Drop drop;
      size_t room = 0;
      {
         std::unique_lock<std::mutex> hold(reading->lock);
         // After posting a drop's items the loop comes back here with busy still set, and sleeps
         // until the posted call clears it or the handler stops.
         reading->changed.wait(hold, [&] { return reading->stopped || (!reading->busy && !reading->waiting.empty()); });
         if (reading->stopped)
            return;
         drop = std::move(reading->waiting.front());
         reading->waiting.pop_front();
         reading->busy = true;
      }
      drop.paths = splitDropText(drop.text);
      drop.text = LightweightString<char>();
      // With five paths in the text and three granted, the first three go on.
      if (drop.paths.size() > drop.count)
         drop.paths.resize(drop.count);
      {
         std::lock_guard<std::mutex> hold(reading->lock);
         // Counted by characters, split by the text's conversion: what it made counts.
         reading->pending -= drop.count - drop.paths.size();
         // Corrected before the room is worked out from it. With a limit of 100, 30 paths pending
         // of which 10 are this drop's, and 20 items in the panel, the room is 100 - (30 - 10 +
         // 20) = 60. If the others already reach the limit, std::min makes it 0 instead of letting
         // the unsigned subtraction wrap.
         drop.count = drop.paths.size();
         // The drop's folders may give no more than the bound leaves beside the drops behind it.
         room = drop.limit - std::min(drop.limit, reading->pending - drop.count + drop.inPanel);
         // No call is posted for an empty drop, so busy must be cleared here or the loop would
         // wait for good. This thread is the one that waits on it, so no notification is needed.
         if (drop.paths.empty()) {
            reading->busy = false;
            continue;
         }
      }
      ImportItems items;
      if (const size_t leftOut = Importer::expandFolders(drop.paths, items, room))
         Log("WindowsFileImportHandler: the dropped folders hold %zu files more than the %zu read (ImportDropFileLimit)\n",
             leftOut, items.size());
      const bool batch = needsBatchPanel(items);
      // The call owns copies of the items and the drop, as this loop's locals are gone by the time
      // it runs. It is mutable because handleItems takes the items by non-const reference.
      onUIThread([reading, items, drop, batch]() mutable {
         if (reading->stopped)
            return;
         // Called without the lock: the mutex is not recursive, so a call from in there to
         // isReading or handleDrop would otherwise block.
         handleItems(items, drop.paths, drop.bin, batch);
         {
            std::lock_guard<std::mutex> hold(reading->lock);
            // The paths count against the bound until this point, and are released even when
            // handleItems refused the items.
            reading->pending -= drop.paths.size();
            reading->busy = false;
         }
         // Wakes the reader, which may list the next drop now that busy is false.
         reading->changed.notify_all();
      });
   }
}

void WindowsFileImportHandler::handleItems(ImportItems& items, const Paths& paths, const BinHandle& bin, bool batch)
{
   // The project may have closed while the drop was listed.
   if (EditManager::inLobby() || !canImport(items))
      return;
   // Only this combination imports without a panel. Otherwise an open panel is reused whatever the
   // preference says; if there is none, the preference picks the title and kind of the new one.
   if (dragDropASAP() && !batch) {
      Importer::setupImportMode(items, -1);
      Importer::setupAudioOnlyFiles(items);
      auto* task = new ImportTask(items, MediaSpaceFolder(), ZbImport::RevealLocation());
      // The counted pointer holds the task before it is handed on; the plain one is kept to reach
      // ImportTask's own setRevealLocation, which must be set before the import starts.
      const Zb::Ptr<iBackgroundTask> held(task);
      task->setRevealLocation(ZbImport::RevealLocation(bin));
      ImportController::instance().startImport(held);
      // read posts no drop without paths, so paths[0] exists. Only a direct import adds to the
      // recent paths here.
      RecentPaths::instance()->add(getPath(paths[0]));
      return;
   }
   // Redraws stay off until the panel has its items and reveal location, then it is drawn once. An
   // early return added below must turn them on again.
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
   // The panel reads the items' metadata into its rows off this thread.
   panel->readIntoRows(items);
   // Set for a reused panel as well, so the bin of the latest drop replaces the one set before.
   panel->setRevealLocation(ZbImport::RevealLocation(bin));
   Drawable::enableRedraws();
   panel->redraw();
}
