#pragma once

#include "outside/toolkit/EventHandler.h"

// The handler of files dropped onto the editor's windows from the desktop: the dropped
// files go into a batch import panel.
class WindowsFileImportHandler : public EventHandler
{
public:
   WindowsFileImportHandler();
   ~WindowsFileImportHandler() override;

   // A file drop (message paths joined by '|') fills a new batch import panel and answers
   // 1; any other event 0.
   int handleEvent(Event& event) override;
};
