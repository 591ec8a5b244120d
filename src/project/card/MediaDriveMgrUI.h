#pragma once

#include "OS/LightweightString.h"
#include "OS/NormalisedRGB.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "outside/importexport/MediaDrive.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/FileBrowserBase.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TableWidget.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>

// The media locations table: one row per media location (DiskManager) with its name, which
// the user may edit, and a bar of how full its volume is; a button adds a folder chosen in
// a folder browser, another removes the tagged locations after a confirmation. Tags belong
// to drives, not rows, so they follow a drive when the rows are put in another order.
// Main thread.
class PROJECT_API MediaDriveMgrUI : public StandardPanel
{
public:
   static constexpr const char* kAddMsg = "AddMsg";
   static constexpr const char* kQueryRemoveMsg = "QueryRemoveMsg";
   static constexpr const char* kRemoveMsg = "RemoveMsg";
   static constexpr const char* kFolderChosenMsg = FileBrowserBase::fileBrowserSelectedMsg;
   static constexpr const char* kTagsChangedMsg = "TableWidget::tagsChanged";

   // The usage bar of a location: how wide its filled part is inside a frame, its colour
   // and its text ("used / capacity").
   struct UsageBar
   {
      enum eColour
      {
         ePlenty, // more than 14 GiB free
         eSome,   // more than 4 GiB free
         eLow     // the colour scheme's warning colour
      };
      uint64_t used = 0;
      int filled = 0;
      eColour colour = eLow;
      LightweightString<wchar_t> text;
   };
   // Capacity 0 gives an empty bar; free space above the capacity counts as nothing used.
   static UsageBar calcUsageBar(uint64_t freeBytes, uint64_t capacityBytes, int innerWidth);
   static NormalisedRGB barColour(UsageBar::eColour colour);

   explicit MediaDriveMgrUI(const StandardPanel::InitArgs& args);
   ~MediaDriveMgrUI() override;

   static XY<int> calcMinSize();

   // Table data; a cell is (column, row).
   unsigned short getSize() const;
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const;
   bool getTag(unsigned row) const;
   void setTags(const std::map<unsigned, bool>& tags, bool flag);
   unsigned getNumTagged() const;
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell);
   // The name column, then the details column of field type kDetailsField, whose cells the
   // table draws and handles through the panel's details cell editor: the usage bar, the
   // folder, its tool-tip text (the folder) and a click that shows the folder in the
   // desktop's file browser.
   std::vector<TableColumnDescription> getColumnDefinitions() const;
   static constexpr int kDetailsField = 1001;

   TableWidget* getTable() const { return table_; }
   Button* getAddButton() const { return add_; }
   Button* getRemoveButton() const { return remove_; }
   FileBrowserBase* getFolderBrowser() const { return browser_.get(); }

   void addMediaLocation();
   void queryRemoveMediaLocation();
   void removeMediaLocation();
   void saveCurrentSize();

   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;
   // The panel hears the toolkit's time events (EventTimeServer) from its construction to its
   // destruction, on the user-interface thread. While it is shown, the first one refreshes
   // the drives and redraws the details column, and later ones do so again once the process's
   // processor time (clock()) has moved on by more than 30,000,000 ticks since the last
   // refresh: the refresh follows processor time, not wall-clock time.
   void handleTimerEvent();
   // The same with the processor time given.
   void handleTimerEvent(clock_t now);
   void resize(double width, double height);

private:
   void createWidgets();
   void updateRemoveButton();
   void refreshTable();
   int handleFolderChosen(const NotifyMsg& message);
   int handleRemoveConfirmed(const NotifyMsg& message);

   TableWidget* table_ = nullptr;
   Button* add_ = nullptr;
   Button* remove_ = nullptr;
   GlobHandle<FileBrowserBase> browser_;
   std::map<DriveId, bool> tags_;
   std::optional<clock_t> lastRefresh_;
   class TimeEvents;
   Zb::Ptr<TimeEvents> timeEvents_;
};
