/*
 * Reduces a video standard to a UTF-8 text, whichever constructor builds it. Format numbers are
 * not checked: any number makes an OutputFormat, and number 2 becomes the text "format 2".
 */
#include "outside/media/PictureSettings.h"

#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"

#include <string>

namespace Legacy {

OutputFormat OutputFormat::getFormat(int id)
{
   Journal::record("Legacy::OutputFormat::getFormat", {std::to_string(id)});
   return OutputFormat(id);
}

PictureSettings::PictureSettings(const LightweightString<wchar_t>& text)
   : text_(toUTF8(text))
{
}

PictureSettings::PictureSettings(const LightweightString<char>& text)
   : text_(text)
{
}

PictureSettings::PictureSettings(const OutputFormat& format)
   : text_(("format " + std::to_string(format.getId())).c_str())
{
}

} // namespace Legacy
