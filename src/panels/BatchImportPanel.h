#pragma once

#include "OS/LightweightString.h"
#include "misc/UIString.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/importexport/ZbImport.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/iTableAdaptor.h"

#include <deque>
#include <memory>
#include <set>
#include <thread>
#include <vector>

class ImportFileBrowser;
class MenuGlob;
class PushButton;
class TableWidget;
class TextLabel;
class TitledDiskButton;

// The batch import table: a floating panel listing the files chosen for import, one row per
// import item (name, content, frame rate, video format and, in the full panel, the encoding
// or import mode), whose cells the user corrects through drop-down cell editors; the do-it
// button hands the tagged rows, or all rows, to the import framework as one import task.
class BatchImportPanel : public StandardPanel, public iTableAdaptor
{
public:
   using Paths = std::vector<LightweightString<wchar_t>>;

   // Flag bit 0: the file row (choose and remove buttons, size label, drive button); bit 1:
   // the fifth column and the wide panel.
   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(const UIString& title, unsigned flags);
      UIString titleText;
      unsigned flags = 0;
   };

   explicit BatchImportPanel(const InitArgs& args);
   ~BatchImportPanel() override;

   // Registers "ImportPanel" and "ImportController"; returns true.
   static bool registerTypes();
   // Creator of "ImportPanel": the full panel (flags 3), sized from its settings or calcSize(3).
   static Glob* create(GlobCreationInfo* info);
   // Creator of "ImportController": starts a quick import and makes no widget.
   static Glob* invokeQuickImport(GlobCreationInfo* info);
   static XY<int> calcSize(unsigned flags);
   // The live panels, by address.
   static const std::set<BatchImportPanel*>& instances();

   // Adds items as rows (their metadata gathered, joined and given the default import mode);
   // exactly the new rows are tagged.
   void setupImportFileListFrom(ImportItems& files);
   // The same for paths (a folder gives its files).
   void setupImportFileListFrom(const Paths& paths);
   // The same, read on a thread of its own while a progress indicator shows how far it is:
   // the rows are added once all are read; items given meanwhile are read next. At most
   // "ImportDropFileLimit" items are read or wait at once, the rest left out with a log line.
   void readIntoRows(const ImportItems& files);
   // How many items given to readIntoRows are read or wait.
   size_t getPendingCount() const { return pending_; }
   // "ImportDropFileLimit": the most files drops have read or waiting at once (100000 unless
   // set to more than 0).
   static size_t getDropFileLimit();
   // How many of given files are taken while waiting others are read or wait: those within
   // the bound; a log line of who says how many were left out.
   static size_t takeWithinBound(const char* who, size_t given, size_t waiting);
   // Whether items given to readIntoRows are still being read.
   bool isReading() const { return reading_ != nullptr; }
   // The indicator of the reading under way, null when none is.
   Glob* getReadingProgress() const { return readingProgress_.get(); }
   const ImportItems& getItems() const { return files_; }
   Paths getFiles() const;
   void setRevealLocation(const ZbImport::RevealLocation& reveal) { revealLocation_ = reveal; }
   const ZbImport::RevealLocation& getRevealLocation() const { return revealLocation_; }
   unsigned getFlags() const { return flags_; }

   TableWidget* getTable() const { return table_; }
   PushButton* getChooseFilesButton() const { return chooseFilesButton_; }
   PushButton* getRemoveFilesButton() const { return removeFilesButton_; }
   TextLabel* getSizeLabel() const { return sizeLabel_; }
   TitledDiskButton* getDiskButton() const { return diskButton_; }
   ImportFileBrowser* getFileBrowser() const;

   // iTableAdaptor
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override;
   unsigned getSize() const override { return unsigned(files_.size()); }
   std::vector<TableColumnDescription> getColumnDefinitions() const override;
   void getFieldColours(const XY<int>& cell, TableCellColours& colours) const override;
   // The cell's field type: 117 text, 119 a choice, 1003 to 1007 the panel's own editors.
   int getCellFieldType(const XY<int>& cell) const override;
   bool getTag(unsigned row) const override;
   bool isReadOnly(const XY<int>& cell) const override;
   void getFieldChoices(const XY<int>& cell, std::vector<MenuItem>& choices) const override;
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell) override;
   void setTags(const std::map<unsigned, bool>& tags, int) override;

   // The content flags an item's format allows, less what its streams lack.
   static int getAllowedContentTypes(const ImportFileInfoRep& item);
   static LightweightString<wchar_t> importContentAsString(int content);

   // Rebuilds the panel's menu: its title and, where allowed, the sync toggle.
   void reviewMenu(MenuGlob& menu);
   bool getSyncUsingFilenames() const { return syncUsingFilenames_; }
   void setSyncUsingFilenames(bool sync);

   int handleEvent(Event& event) override;
   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   void resized() override;
   uint64_t getSelectedFilesTotalSize();

private:
   void init(const UIString& title);
   void createWidgets();
   void postAddFiles();
   void updateSelectedSize();
   void startImport();
   void removeRow(unsigned row);
   void removeTagged();
   void updateButtons();
   static void setupTransferSettings(ImportFileInfoRep& item);
   // An item whose size is 0 is measured from its contents (the entries not listed left out).
   static void measure(const Zb::Ptr<ImportFileInfoRep>& item);
   void addRows(ImportItems& files);
   struct Reading;
   void startReading();
   void endReading();
   void stopReading();

   ImportItems files_;
   unsigned flags_ = 0;
   bool syncUsingFilenames_ = false;
   GlobHandle<Glob> fileBrowser_;
   ZbImport::RevealLocation revealLocation_;
   TableWidget* table_ = nullptr;
   PushButton* chooseFilesButton_ = nullptr;
   PushButton* removeFilesButton_ = nullptr;
   TextLabel* sizeLabel_ = nullptr;
   TitledDiskButton* diskButton_ = nullptr;
   // The menu whose sync entry the toggle relabels (the last one reviewed).
   MenuGlob* menu_ = nullptr;
   // The items being read off the user-interface thread, by reader_, and those given since.
   std::shared_ptr<Reading> reading_;
   std::deque<ImportItems> waiting_;
   // The items of reading_ and waiting_, counted against the bound.
   size_t pending_ = 0;
   std::thread reader_;
   GlobHandle<Glob> readingProgress_;
};
