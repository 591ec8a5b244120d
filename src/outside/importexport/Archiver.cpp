/*
 * Supplies the archive log's file extension, with or without its dot.
 */
#include "outside/importexport/Archiver.h"

#include "OS/LightweightString.h"

LightweightString<wchar_t> Archiver::logFileExtension(bool withDot)
{
   return withDot ? L".arclog" : L"arclog";
}
