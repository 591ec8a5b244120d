#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/StandardPanel.h"

// The lobby's full-screen project browser: covers the root canvas, neither movable nor
// resizable.
class PROJECT_API FullscreenProjectBrowser : public StandardPanel
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs();
   };

   explicit FullscreenProjectBrowser(const InitArgs& args);
   ~FullscreenProjectBrowser() override;

   // The size of the root canvas.
   static XY<int> calcSize();
};
