#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"

// The bar between two panes that the user drags to share space between them.
class TOOLKIT_API Splitter : public Glob
{
public:
   explicit Splitter(const GlobCreationInfo& info);
   ~Splitter() override;
   // How thick a bar is across the two panes it divides.
   static int calcThickness();
   // The bar, with a grip in its middle; lighter under the pointer.
   void draw() override;
};
