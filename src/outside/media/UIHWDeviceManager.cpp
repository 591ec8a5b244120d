#include "outside/media/UIHWDeviceManager.h"

#include "outside/utility/Journal.h"

UIHWDeviceManager* UIHWDeviceManager::instance()
{
   static UIHWDeviceManager* const manager = [] {
      Journal::record("UIHWDeviceManager::instance");
      return new UIHWDeviceManager;
   }();
   return manager;
}
