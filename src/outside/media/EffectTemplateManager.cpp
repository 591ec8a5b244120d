/*
 * Records the initialisation in the journal, noting only whether a log was given.
 */
#include "outside/media/EffectTemplateManager.h"

#include "outside/utility/Journal.h"

void EffectTemplateManager::init(const Zb::Ptr<iTaskLog>& log)
{
   if (log)
      Journal::record("EffectTemplateManager::init", {"log"});
   else
      Journal::record("EffectTemplateManager::init");
}
