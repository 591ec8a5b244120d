#pragma once

#include "OS/ZbExport.h"
#include "outside/importexport/MediaDrive.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/Cookie.h"

#include <vector>

// Moves or copies media to another media location: the media files of the chosen items,
// or, with a source location chosen, every file of that location. A move first releases
// the items' play files and caches. The outcome goes to a log window. Main thread.
class PROJECT_API MediaMovePanel : public StandardPanel
{
public:
   static constexpr const char* doItMsg = "MediaMovePanel::doIt";

   explicit MediaMovePanel(const StandardPanel::InitArgs& args);
   ~MediaMovePanel() override;

   // The items whose media are relocated while no source location is chosen.
   void setItems(const std::vector<Cookie>& items) { items_ = items; }
   // Mode: entry 0 move, entry 1 copy.
   DropDownMenuButton* getModeMenu() const { return mode_; }
   // Source: entry 0 the items; further entries the locations, in DiskManager row order.
   DropDownMenuButton* getSourceMenu() const { return source_; }
   // Target: the locations, in DiskManager row order.
   DropDownMenuButton* getTargetMenu() const { return target_; }
   Button* getDoItButton() const { return doIt_; }

   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;

private:
   DropDownMenuButton* makeMenu(const char* id, const UIString& title, int top);
   DriveId chosenDrive(const DropDownMenuButton* menu) const;
   void relocate();

   DropDownMenuButton* mode_ = nullptr;
   DropDownMenuButton* source_ = nullptr;
   DropDownMenuButton* target_ = nullptr;
   Button* doIt_ = nullptr;
   std::vector<Cookie> items_;
};
