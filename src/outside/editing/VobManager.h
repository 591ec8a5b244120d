#pragma once

#include "OS/ZbExport.h"

#include <atomic>

// The viewers of edits (vobs). Journal stand-in: made once, recorded once
// ("VobManager::instance").
class EDITING_API VobManager
{
public:
   static VobManager* instance();

   // Whether a vob's total duration counts only the selection; false until set.
   static std::atomic<bool> totalDurationBySelection_;

   VobManager(const VobManager&) = delete;
   VobManager& operator=(const VobManager&) = delete;

private:
   VobManager() = default;
};
