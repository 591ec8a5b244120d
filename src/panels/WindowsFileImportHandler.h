#pragma once

#include "OS/LightweightString.h"
#include "outside/toolkit/EventHandler.h"

#include <vector>

// The handler of files dropped onto the editor's windows from the desktop: it checks the
// dropped files and either imports them at once into the current project or puts them into a
// batch import panel. Main thread.
class WindowsFileImportHandler : public EventHandler
{
public:
   using Paths = std::vector<LightweightString<wchar_t>>;

   // Kinds of import by file ending (what the drop decides on).
   enum eImportFormat
   {
      eMediaFile = 6,
      eProjectFile = 7,
      eEditList = 8
   };

   WindowsFileImportHandler();
   ~WindowsFileImportHandler() override;

   // A file drop (message: the paths joined by '|') is handled (1); any other event 0.
   int handleEvent(Event& event) override;
   // The dropped text split at '|': empty pieces, and pieces of one character between two
   // separators, are dropped.
   static Paths splitDropText(const LightweightString<char>& text);
   void handleFiles(const Paths& paths, int x, int y);
   // Whether the dropped files may be imported: not from a mounted media drive of the remote
   // project space (message 13557 per such file), and no ".aaf" from the projects folder
   // while there is a remote space.
   static bool canImport(const Paths& items);
   // Whether a path is on a drive mounted at location: the location itself or below it.
   static bool isOnMediaDrive(const LightweightString<wchar_t>& path, const LightweightString<wchar_t>& location);
   // Whether the drop needs the batch import panel (the preference "DragDropASAP" is on).
   static bool needsBatchPanel(const Paths& items);
   static int getImportFormat(const LightweightString<wchar_t>& path);
   // Files of the dropped paths, a folder standing for the files in it (and below).
   static Paths expandFolders(const Paths& paths);
};
