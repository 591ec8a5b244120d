#include "panels/FileMsgManager.h"

#include "outside/utility/Journal.h"

FileMsgManager* FileMsgManager::theManager_ = nullptr;

bool FileMsgManager::start()
{
   Journal::record("FileMsgManager::start");
   if (!theManager_)
      theManager_ = new FileMsgManager;
   Shutdown::addCallback(&FileMsgManager::shutdown, 100);
   return true;
}

void FileMsgManager::shutdown(Shutdown::eExitType)
{
   delete theManager_;
   theManager_ = nullptr;
}
