#include "project/lobby/LobbySetupPanel.h"

#include "misc/ResourceStrings.h"
#include "outside/toolkit/FileBrowserBase.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "project/lobby/AddRepositoryServerPanel.h"

LobbySetupPanel* LobbySetupPanel::theOne_ = nullptr;

namespace {

void showLobbySetupPanel()
{
   LobbySetupPanel::InitArgs args;
   args.placement = Glob::Centre(0, 0, 2);
   GlobManager::create<LobbySetupPanel>(args);
}

const CommandRegistrar showLobbySetupPanelCommand("showLobbySetupPanel", &showLobbySetupPanel, UIString(999999), UIString(999999),
                                                  2, MapItem());

} // namespace

LobbySetupPanel::InitArgs::InitArgs() : StandardPanel::InitArgs(calcSize().x, calcSize().y)
{
}

XY<int> LobbySetupPanel::calcSize()
{
   return XY<int>(18 * UifStd::getRowHeight(), 12 * UifStd::getRowHeight());
}

LobbySetupPanel::LobbySetupPanel(const InitArgs& args) : StandardPanel(args)
{
   init();
   theOne_ = this;
}

LobbySetupPanel::~LobbySetupPanel()
{
   if (theOne_ == this)
      theOne_ = nullptr;
   guards_.clear();
}

void LobbySetupPanel::init()
{
   setIdString("LobbySetupPanel");
   setTitle(resourceStrW(11987, 5));
   setResizable(false);
}

int LobbySetupPanel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent)
      return handleMessageEvent(event.message_, event.sender_);
   return StandardPanel::handleEvent(event);
}

int LobbySetupPanel::handleMessageEvent(const LightweightString<char>&, Glob*)
{
   return 0;
}

int LobbySetupPanel::handleAddRepository(const NotifyMsg&)
{
   return 0;
}

int LobbySetupPanel::handleEditRepository(const NotifyMsg&)
{
   return 0;
}

int LobbySetupPanel::handleRemoveRepository(const NotifyMsg&)
{
   return 0;
}

int LobbySetupPanel::addServerSpace(const NotifyMsg&)
{
   return 0;
}

int LobbySetupPanel::editServerSpace(const NotifyMsg&)
{
   return 0;
}

int LobbySetupPanel::handleProjectSpaceChange(const NotifyMsg&)
{
   return 0;
}

AddRepositoryServerPanel* LobbySetupPanel::getServerSpaceDialog() const
{
   return serverDialog_.get();
}

FileBrowser* LobbySetupPanel::getLocalChooser() const
{
   return localChooser_.get();
}

FileBrowser* LobbySetupPanel::getSharedChooser() const
{
   return sharedChooser_.get();
}

Warn* LobbySetupPanel::getWarning() const
{
   return warning_.get();
}
