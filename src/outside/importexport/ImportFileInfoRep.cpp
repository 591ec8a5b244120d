#include "outside/importexport/ImportFileInfoRep.h"

ImportFileInfoRep::ImportFileInfoRep(const LightweightString<wchar_t>& path, int number, const Cookie& cookie,
                                     int logType, const LightweightString<wchar_t>& text)
   : path_(path), number_(number), cookie_(cookie), logType_(logType), text_(text)
{
}
