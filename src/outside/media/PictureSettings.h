#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

// The engine's video standards.
namespace Legacy {

// An output format by number (1: the PAL family, 2: the NTSC family).
class MEDIA_API OutputFormat
{
public:
   // Recorded as "Legacy::OutputFormat::getFormat" with the number.
   static OutputFormat getFormat(int id);

   int getId() const { return id_; }

private:
   explicit OutputFormat(int id) : id_(id) {}

   int id_;
};

// A video standard, built from its text (a user's resolution setting) or from an output
// format. Its text form says which: the text itself, or "format N".
class MEDIA_API PictureSettings
{
public:
   PictureSettings() = default;
   explicit PictureSettings(const LightweightString<wchar_t>& text);
   explicit PictureSettings(const LightweightString<char>& text);
   explicit PictureSettings(const OutputFormat& format);

   LightweightString<char> asString() const { return text_; }

private:
   LightweightString<char> text_;
};

} // namespace Legacy
