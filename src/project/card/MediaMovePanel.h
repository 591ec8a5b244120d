#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/StandardPanel.h"

class ExportableItems;
class TitledDiskButton;
class TitleMenuButton;

// Moves or copies media to another media location: the media files of the selected items
// of the bin the panel lies over most, or, with a source location chosen, every file of
// that location. A move first releases the items' play files and caches. The outcome goes
// to a log window. Main thread.
class PROJECT_API MediaMovePanel : public StandardPanel
{
public:
   explicit MediaMovePanel(const StandardPanel::InitArgs& args);
   ~MediaMovePanel() override;

   ExportableItems* getItems() const { return items_; }
   TitledDiskButton* getTargetButton() const { return target_; }
   // Entry 0 move, entry 1 copy.
   TitleMenuButton* getModeMenu() const { return mode_; }

   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;

private:
   void relocate();

   ExportableItems* items_ = nullptr;
   TitledDiskButton* target_ = nullptr;
   TitleMenuButton* mode_ = nullptr;
};
