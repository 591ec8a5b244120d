/*
 * Records the registration of external application effects as a single journal line.
 */
#include "outside/media/ExternalAuthoringAppManager.h"

#include "outside/utility/Journal.h"

void ExternalAuthoringAppManager::registerExternalApplicationEffects()
{
   Journal::record("ExternalAuthoringAppManager::registerExternalApplicationEffects");
}
