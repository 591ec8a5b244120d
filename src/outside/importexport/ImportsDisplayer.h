#pragma once

#include "OS/ZbExport.h"

// Shows the imports in progress. Journal stand-in: made once, recorded once
// ("ImportsDisplayer::instance").
class IMPORTEXPORT_API ImportsDisplayer
{
public:
   static ImportsDisplayer* instance();

   ImportsDisplayer(const ImportsDisplayer&) = delete;
   ImportsDisplayer& operator=(const ImportsDisplayer&) = delete;

private:
   ImportsDisplayer() = default;
};
