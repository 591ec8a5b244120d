#pragma once

#include "OS/LightweightString.h"
#include "outside/film/ChangeList.h"
#include "outside/toolkit/FileBrowserBase.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/iTableAdaptor.h"

#include <memory>
#include <vector>

class Button;
class FileBrowser;
class TableWidget;
class TitleButton;
class TitleTextBox;
class WidgetGroup;
class configb;
class oledb;

// Shows the film lists table (fields 0 to 2: index, old and new short names) in a table
// widget; rows may be swapped by dragging, a list keeping its full path with its name.
class ChangeListiTableAdaptor : public iTableAdaptor
{
public:
   ChangeListiTableAdaptor(oledb* table, const Palette& palette) : table_(table), palette_(palette) {}

   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override;
   unsigned getSize() const override;
   std::vector<TableColumnDescription> getColumnDefinitions() const override;
   void getFieldColours(const XY<int>& cell, TableCellColours& colours) const override;
   char getFieldType(const XY<int>& cell) const override;
   bool storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell) override;
   bool swapFields(unsigned row1, unsigned row2, int column) override;

private:
   oledb* table_;
   Palette palette_;
};

// The film lists panel ("filmbox"): pairs of old and new cut lists, the output file's folder
// and name, and the change-list options; its do-it button hands the pairs to the film library
// and opens a film logger panel on the run. Main thread.
class FilmListsPanel : public StandardPanel
{
public:
   using WString = LightweightString<wchar_t>;
   enum eColumn : uint8_t
   {
      eOld = 1,
      eNew = 2
   };

   explicit FilmListsPanel(const InitArgs& args);
   ~FilmListsPanel() override;

   // Registers the component type "filmbox".
   static void registerTypes();
   // Registers "ShowFilmListsPanel" when the preference "Behaviour : Film" (default true) is
   // on; otherwise the command does not exist.
   static void registerCommands();
   static Glob* create(GlobCreationInfo* info);
   // The command's function: opens the panel, not in the lobby.
   static void show();

   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleEvent(Event& event) override;
   void draw() override;

   bool canMakeList() const;
   void makeChangeList(bool force);
   // Writes the files' paths into the column (eOld, eNew) after its last entry.
   void addLists(const std::vector<WString>& files, uint8_t column, bool redraw);
   // Empties the column's names and paths and drops the rows neither column uses.
   void clearLists(uint8_t column);
   static size_t getNumNonEmptyFields(const oledb& table, int32_t field);
   void getCutListsForChangeList(std::vector<CutListPair>& pairs) const;
   void getCDBsForChangeList(std::vector<CutListPair>& pairs) const;
   // The path without its extension, then ".CDB": the bare ".CDB" for the empty path.
   static WString getCDBFileForCutList(const WString& path);
   void collectOutFile();
   void collectUif();
   void updateDoItButton(bool redraw);

   // The options block and its file (the user's preferences folder, "filmbox.opt").
   void readOptions();
   void writeOptions();
   static WString getOptionsFile();

   const oledb& getTable() const { return *table_; }
   configb& getOptions() { return *options_; }
   const WString& getOutputFile() const { return outputFile_; }
   const WString& getOutputFolder() const { return outputFolder_; }
   TableWidget* getTableWidget() const { return tableWidget_; }
   TitleTextBox* getOutputNameBox() const { return outputName_; }
   FileBrowser* getFileBrowser() const { return browser_.get(); }
   // The change-list options window ("filmbox_code_opts"); null when none is open. It goes
   // with the panel, whose options block its forms write.
   Glob* getOptionsWindow() const { return optionsWindow_.get(); }

private:
   void initBeforeLoad();
   void initAfterLoad();
   void createWidgets();
   void openBrowser(uint8_t column);
   void takeBrowserChoice();
   XY<int> calcSize() const;

   std::unique_ptr<oledb> table_;
   Zb::Ptr<ChangeListiTableAdaptor> adaptor_;
   std::unique_ptr<configb> options_;
   int32_t channelType_ = 1;
   int32_t channelCount_ = 1;
   Button* optionsButton_ = nullptr;
   TitleTextBox* outputName_ = nullptr;
   TitleButton* outputFolderButton_ = nullptr;
   WidgetGroup* outputGroup_ = nullptr;
   WString outputFolder_;
   WString logFileValue_;
   WString outputFile_;
   WidgetGroup* listsGroup_ = nullptr;
   TableWidget* tableWidget_ = nullptr;
   Button* oldButton_ = nullptr;
   Button* newButton_ = nullptr;
   Button* clearOldButton_ = nullptr;
   Button* clearNewButton_ = nullptr;
   GlobHandle<FileBrowser> browser_;
   GlobHandle<> optionsWindow_;
   uint8_t browserColumn_ = eOld;
   WString edgFile_;
   WString logFile_;
   WString projectFile_;
   WString projectName_;
};
