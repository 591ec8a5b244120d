#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

class EditPtr;

// The marker description panel of the editor; what others use of it.
class EDITORPANELS_API CueDescriptionPanel
{
public:
   // A time in the edit as "hh:mm:ss:ff" in the edit's own frame rate (25 when it has none);
   // empty for an edit that is not open.
   static LightweightString<wchar_t> getCueTimecode(const EditPtr& edit, double time);
};
