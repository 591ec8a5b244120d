#include "project/rooms/SecondaryDisplay.h"

#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"

SecondaryDisplay* SecondaryDisplay::instance()
{
   static SecondaryDisplay display;
   return &display;
}

void SecondaryDisplay::startup()
{
   Journal::record("SecondaryDisplay::startup");
   instance()->init();
}

void SecondaryDisplay::init()
{
   initialised_ = true;
}

void SecondaryDisplay::registerCommands()
{
   Journal::record("SecondaryDisplay::registerCommands");
   CommandMap* map = CommandMap::instance();
   // F11 and F12.
   map->registerCommand(CommandMapRec("ToggleFullScreen", Cmd::Function(&SecondaryDisplay::toggleFullScreen),
                                      Cmd::Presentation(UIString(11706), UIString(11707), UIString(11935)),
                                      eCmdScopeNudge, {MapItem(0, 0, 0x08000045), MapItem(0, 0, 0x08000046)}));
   map->registerCommand(CommandMapRec("ToggleFullScreenScale", Cmd::Function(&SecondaryDisplay::toggleFullScreenScale)));
}

void SecondaryDisplay::toggleVisibility()
{
   visible_ = !visible_;
}

void SecondaryDisplay::toggleScaleToFit()
{
   scaleToFit_ = !scaleToFit_;
}

void SecondaryDisplay::toggleFullScreen(const Cmd::Context& context)
{
   if (context.callType_ == Cmd::eEndCall)
      instance()->toggleVisibility();
}

void SecondaryDisplay::toggleFullScreenScale()
{
   instance()->toggleScaleToFit();
}
