#pragma once

#include "OS/ZbExport.h"

// The process-wide manager of context hints. The program only makes it exist during the
// background start-up; hints themselves come later.
class PROJECT_API HintManager
{
public:
   // Built on the first call (thread-safe), destroyed at process exit.
   static HintManager* instance();

   // The preference "UI : Show hints" (default true).
   bool getHintsEnabled() const;
   // Stores "UI : Show hints"; with reset, also forgets every hint seen (the preferences
   // whose keys are hint ids), so that they show again.
   void setHintsEnabled(bool enabled, bool reset);

   HintManager(const HintManager&) = delete;
   HintManager& operator=(const HintManager&) = delete;

private:
   HintManager();
};
