#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/iTaskLog.h"

// The catalogue of effect templates. Journal stand-in.
class MEDIA_API EffectTemplateManager
{
public:
   // Recorded as "EffectTemplateManager::init", with "log" when a log is given.
   static void init(const Zb::Ptr<iTaskLog>& log);
};
