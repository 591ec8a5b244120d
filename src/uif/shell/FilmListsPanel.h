#pragma once

#include "outside/toolkit/StandardPanel.h"

// The film change-list panel ("filmbox"), opened by the command "ShowFilmListsPanel".
class FilmListsPanel : public StandardPanel
{
public:
   explicit FilmListsPanel(const InitArgs& args);
   ~FilmListsPanel() override;

   // Registers the component type "filmbox".
   static void registerTypes();
   // Registers "ShowFilmListsPanel" when the preference "Behaviour : Film" (default true) is
   // on; otherwise the command does not exist.
   static void registerCommands();
   static Glob* create(GlobCreationInfo* info);
   // The command's function: opens the panel.
   static void show();
};
