#pragma once

#include "OS/LightweightString.h"
#include "OS/XY.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/toolkit/EventHandler.h"

#include <memory>
#include <thread>
#include <vector>

class BinHandle;
class iBinDataContainer;

// The handler of files dropped onto the editor's windows from the desktop: it checks the
// dropped files and either imports them at once (an import task of the import framework,
// shown in the bin under the drop) or puts them into a batch import panel.
//
// Threads: called on the user-interface thread, which only counts the drop's paths. A thread
// of the handler's splits the drop's text, lists the dropped folders and decides, one drop at
// a time in drop order; the next drop is listed once the user-interface thread has taken the
// last one's items.
// Paths waiting to be listed count, with a batch panel's waiting items, against
// "ImportDropFileLimit"; those past it are left out with a log line.
class WindowsFileImportHandler : public EventHandler
{
public:
   using Paths = std::vector<LightweightString<wchar_t>>;

   WindowsFileImportHandler();
   ~WindowsFileImportHandler() override;
   WindowsFileImportHandler(const WindowsFileImportHandler&) = delete;
   WindowsFileImportHandler& operator=(const WindowsFileImportHandler&) = delete;

   // A file drop (message: the paths joined by '|', at the event's root position) is
   // handled (1); any other event 0.
   int handleEvent(Event& event) override;
   // The dropped text split at '|': empty pieces, and pieces of one character between two
   // separators, are dropped.
   static Paths splitDropText(const LightweightString<char>& text);
   // How many paths splitDropText makes of the text, counted without making them.
   static size_t countDropPieces(const LightweightString<char>& text);
   // The first `count` paths of a drop's text; x, y: the drop position in root coordinates.
   // The text is split and the drop's folders listed, and the items imported or put into
   // the batch panel, after the call returns.
   void handleDrop(const LightweightString<char>& text, size_t count, int x, int y);
   // Whether dropped paths wait to be listed or their items to be taken.
   bool isReading() const;
   // Whether the dropped files may be imported: not from a mounted media drive of the remote
   // project space (message 13557 per such file), and no ".aaf" from the projects folder
   // while there is a remote space.
   static bool canImport(const Paths& items);
   // Whether a path is on a drive mounted at location: the location itself or below it.
   static bool isOnMediaDrive(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& location);
   static bool canImport(const ImportItems& items);
   // Whether the drop needs the batch import panel (the preference "DragDropASAP" is on), by
   // each item's import format in turn: an audio-only media file, an edit decision list say
   // yes; an item of several source files decides anew.
   static bool needsBatchPanel(const ImportItems& items);
   // The bin container under a root position (the widget there or one above it); null for
   // none.
   static iBinDataContainer* findBinAt(const XY<int>& position);

private:
   struct Reading;
   // The listed items of a drop, on the user-interface thread: imported or put into a panel.
   static void handleItems(ImportItems& items, const Paths& paths, const BinHandle& bin, bool batch);
   static void read(const std::shared_ptr<Reading>& reading);

   std::shared_ptr<Reading> reading_;
   std::thread reader_;
};
