#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

// The archiver of projects. An archive folder holds, besides the project's files, the log
// the archiver wrote while making it; its file extension marks archives for file browsers.
class IMPORTEXPORT_API Archiver
{
public:
   // "arclog", with a leading dot when asked.
   static LightweightString<wchar_t> logFileExtension(bool withDot);
};
