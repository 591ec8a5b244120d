#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"

class iFont;

// A path shortened to fit a width in the font: as it is when it fits, else "..." and as
// much of its end as fits (the end names the file or folder). A null font or a width of
// no text gives the path as it is.
TOOLKIT_API LightweightString<wchar_t> clipFilenameToFit(const LightweightString<wchar_t>& path, const Zb::Ptr<iFont>& font,
                                                         int width);
