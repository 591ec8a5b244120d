#pragma once

#include "outside/toolkit/GenIcon.h"

// The export tool icon of the editor's desktop, and the command "Export" (F2), which opens
// the export panel or, when one is open, closes it.
class ExportIcon : public GenIcon
{
public:
   explicit ExportIcon(const GlobCreationInfo& info);
   ~ExportIcon() override;

   // Registers the command "Export", then the component type "ExportIcon"; returns the
   // result of the component registration.
   static bool registerTypes();
   static Glob* create(GlobCreationInfo* info);
   // The command's function: toggles the export panel (the component "Export"); in the lobby
   // nothing; without exportable items a message.
   static void showExportPanel();
   // Whether the current project has items to export: an item other than the clipboard in
   // the bin of its clips.
   static bool haveExportableItems();

   // Replaces an open export panel by a new one beside the icon.
   void generateTool() override;
   void reloadIcon() override;
   int dragDropType() const override { return 9; }
   LightweightString<char> getType() const override { return "export"; }
};
