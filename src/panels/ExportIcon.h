#pragma once

#include "outside/toolkit/Glob.h"

// The export tool icon of the editor's desktop, and the command "Export" (F2).
class ExportIcon : public Glob
{
public:
   explicit ExportIcon(const GlobCreationInfo& info);
   ~ExportIcon() override;

   // Registers the command "Export", then the component type "ExportIcon"; returns the
   // result of the component registration.
   static bool registerTypes();
   static Glob* create(GlobCreationInfo* info);
   // The command's function: opens the export panel (the component "Export").
   static void showExportPanel();
};
