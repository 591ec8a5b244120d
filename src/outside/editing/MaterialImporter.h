#pragma once

#include "OS/ZbExport.h"

// The import of material files into the project.
class EDITING_API MaterialImporter
{
public:
   // The length (seconds) a still picture is given as a clip.
   static double getStillsClipLength();
};
