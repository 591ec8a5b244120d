#pragma once

#include "OS/LightweightStringFwd.h"
#include "outside/toolkit/StandardPanel.h"

#include <vector>

// The batch import table: a floating panel listing the files chosen for import.
class BatchImportPanel : public StandardPanel
{
public:
   using Paths = std::vector<LightweightString<wchar_t>>;

   explicit BatchImportPanel(const InitArgs& args);
   ~BatchImportPanel() override;

   // Registers "ImportPanel" and "ImportController"; returns true.
   static bool registerTypes();
   // Creator of "ImportPanel": a centred panel.
   static Glob* create(GlobCreationInfo* info);
   // Creator of "ImportController": starts a quick import and makes no widget.
   static Glob* invokeQuickImport(GlobCreationInfo* info);

   // Lists the files to import.
   void setupImportFileListFrom(const Paths& paths);
   const Paths& getFiles() const { return files_; }

private:
   Paths files_;
};
