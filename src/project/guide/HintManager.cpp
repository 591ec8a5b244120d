#include "project/guide/HintManager.h"

#include "outside/toolkit/Hint.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"

HintManager* HintManager::instance()
{
   // Every call is journalled, not only the first: a process may start up more than once in
   // tests, and each start-up makes the call.
   Journal::record("HintManager::instance");
   static HintManager manager;
   return &manager;
}

HintManager::HintManager() = default;

bool HintManager::getHintsEnabled() const
{
   return prefs().getPreference("UI : Show hints", true);
}

void HintManager::setHintsEnabled(bool enabled, bool reset)
{
   prefs().setPreference("UI : Show hints", enabled);
   if (!reset)
      return;
   for (const auto& [key, value] : prefs().getAVPairs())
      if (Hint::isHintID(key))
         prefs().removePreference(key);
}
