#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"
#include "outside/toolkit/Logger.h"

// A log window: a titled, top-level Logger over a task log of its own, for an operation
// that reports as it goes.
class TOOLKIT_API CLogger : public Logger
{
public:
   // A window of that width (height: the default), at a root position (bottom-left).
   CLogger(const UIString& title, int width, const XY<int>& position);
   ~CLogger() override;

   static InitArgs makeArgs(const UIString& title, int width, const XY<int>& position);
};
