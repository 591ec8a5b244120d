#include "uif/shell/FilmListsPanel.h"

#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"

FilmListsPanel::FilmListsPanel(const InitArgs& args) : StandardPanel(args)
{
   setIdString("filmbox");
}

FilmListsPanel::~FilmListsPanel() = default;

void FilmListsPanel::registerTypes()
{
   Journal::record("FilmListsPanel::registerTypes");
   GlobManager::registerUiComponentType("filmbox", &FilmListsPanel::create, true);
}

void FilmListsPanel::registerCommands()
{
   Journal::record("FilmListsPanel::registerCommands");
   if (prefs().getPreference("Behaviour : Film", true))
      CommandRegistrar("ShowFilmListsPanel", &FilmListsPanel::show, UIString(10630), UIString(10631), eCmdScopeGlobal);
}

Glob* FilmListsPanel::create(GlobCreationInfo* info)
{
   InitArgs args(24 * UifStd::getRowHeight(), 14 * UifStd::getRowHeight());
   if (info)
      args.config = info->config;
   args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   return GlobManager::create<FilmListsPanel>(args);
}

void FilmListsPanel::show()
{
   create(nullptr);
}
