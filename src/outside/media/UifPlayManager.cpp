/*
 * Keeps the play speed, a playing flag and the last live cut in atomics, and journals each
 * operation after updating them. No operation here moves any picture or sound; callers see its
 * effect through the state getters and the journal.
 */
#include "outside/media/UifPlayManager.h"

#include "OS/Ptr.h"
#include "outside/utility/Journal.h"

#include <string>

UifPlayManager* UifPlayManager::instance()
{
   static UifPlayManager* const manager = [] {
      Journal::record("UifPlayManager::instance");
      return new UifPlayManager;
   }();
   return manager;
}

void UifPlayManager::ispeed(int32_t speed)
{
   speed_ = speed;
   // The flag follows any non-zero speed, so -1024 (backwards) counts as playing and 0 does not.
   playing_ = speed != 0;
   Journal::record("UifPlayManager::ispeed", {std::to_string(speed)});
}

void UifPlayManager::stopPlay(bool flag)
{
   speed_ = 0;
   playing_ = false;
   Journal::record("UifPlayManager::stopPlay", {flag ? "true" : "false"});
}

void UifPlayManager::halt()
{
   speed_ = 0;
   playing_ = false;
   Journal::record("UifPlayManager::halt");
}

void UifPlayManager::playGroup(const std::vector<Zb::Ptr<iObject>>& views)
{
   speed_ = 1024;
   playing_ = true;
   // Only the number of views is used; an empty group still sets normal speed and the playing
   // flag.
   Journal::record("UifPlayManager::playGroup", {std::to_string(views.size())});
}

void UifPlayManager::liveCut(int32_t source)
{
   liveCut_ = source;
   Journal::record("UifPlayManager::liveCut", {std::to_string(source)});
}

void UifPlayManager::twinPreview()
{
   // The recorded name differs from this method's own, so a journal reader must look for this
   // text.
   Journal::record("TransitStatus::Manager::twinPreview");
}

void handlers_software_shuttle_increment()
{
   Journal::record("handlers_software_shuttle_increment");
}

void handlers_software_shuttle_decrement()
{
   Journal::record("handlers_software_shuttle_decrement");
}

void CompoundEffectMonitor::moveToAdjacentKeyframe(bool next)
{
   Journal::record("CompoundEffectMonitor::moveToAdjacentKeyframe", {next ? "true" : "false"});
}
