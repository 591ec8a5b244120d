#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "misc/TimedTaskBase.h"

// The process's timed tasks by name, so that code in any library times its steps under one
// shared task:
//
//    TaskRecorder timing(TimedTaskManager::getTimedTask("Vellum"), "decode");
//
// Thread-safe; tasks live until the process ends.
class UTILITY_API TimedTaskManager
{
public:
   // The task of that name, made on the first request.
   static Zb::Ptr<TimedTaskBase> getTimedTask(const LightweightString<char>& name);
};
