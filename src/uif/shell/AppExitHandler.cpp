/*
 * Answers key events on the low interception stack with a verdict code. The constructor pushes the
 * filter, and intercept then consults the project library only for a press that means exit.
 */
#include "uif/shell/AppExitHandler.h"

#include "outside/toolkit/FilterStack.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/KeybindingManager.h"
#include "project/texts/EditorTexts.h"
#include "project/views/ProjectViewBase.h"

namespace {

// The event types the filter sees: key presses, releases and text.
void* const kKeyEventMask = reinterpret_cast<void*>(static_cast<uintptr_t>(0x600));

} // namespace

AppExitHandler::AppExitHandler()
{
   getEventInterceptStack(eInterceptStackLow).push(this, kKeyEventMask);
}

AppExitHandler::~AppExitHandler() = default;

void AppExitHandler::init()
{
   static AppExitHandler handler;

   const CommandMapRec rec(
      "ExitApp", Cmd::Function(&AppExitHandler::dummyCommandFunction),
      Cmd::Presentation(UIString(EditorTexts::kQuit), UIString(EditorTexts::kQuitDescription), UIString(kNoResId)),
      eCmdScopeGlobal, MapItem(0, 0x80000000u, 0x04000007u, 0));
   CommandMap::instance()->registerCommand(rec);
}

int AppExitHandler::handleEvent(Event&)
{
   return 0;
}

int AppExitHandler::intercept(Event& event)
{
   // The mask also lets releases and text through, so without this test one stroke could ask more
   // than once.
   if (!isKeyPressEvent(event))
      return 0;
   // kExitKey is compared first, so it means exit even when bound to another command.
   if (event.keyboard_.key != kExitKey &&
       KeybindingManager::instance()->findCommandBoundToKey(0, event.keyboard_.key, 0) != "ExitApp")
      return 0;
   return ProjectViewBase::isProjectExitAllowed() ? 3 : 1;
}

void AppExitHandler::dummyCommandFunction()
{
}
