#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/GlobCreationInfo.h"

// The creation record of a widget that shows one view: the view (none: the widget shows
// nothing and is inactive) and the widget's option word.
class ViewWidgetArgs : public GlobCreationInfo
{
public:
   ViewWidgetArgs(const Zb::Ptr<Vob>& vob, int option, int w, int h) : GlobCreationInfo(w, h), vob(vob), option(option) {}
   Zb::Ptr<Vob> vob;
   int option = 0;
};
