#pragma once

#include "OS/LightweightString.h"

#include <vector>

// A component (resource type 23) that exports what the user drags out of the editor, in one
// of several formats named by display texts.
class iDragDropExporter
{
public:
   virtual ~iDragDropExporter() = default;
   // The display texts of the formats, in the exporter's order.
   virtual std::vector<LightweightString<wchar_t>> getFormats() = 0;
   virtual LightweightString<wchar_t> getDefaultFormat() = 0;
   // Makes the format with this display text the default; a text of no format is ignored.
   virtual void setDefaultFormat(const LightweightString<wchar_t>& format) = 0;
};
