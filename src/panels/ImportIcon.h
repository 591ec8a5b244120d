#pragma once

#include "outside/toolkit/Glob.h"

// The import tool icon of the editor's desktop.
class ImportIcon : public Glob
{
public:
   explicit ImportIcon(const GlobCreationInfo& info);
   ~ImportIcon() override;

   // Registers "ImportIcon"; returns what the toolkit's registration returns.
   static bool registerTypes();
   static Glob* create(GlobCreationInfo* info);
};
