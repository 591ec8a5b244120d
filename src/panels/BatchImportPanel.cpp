/*
 * Keeps a table of files to import, lets the user adjust each one and hands them to an import
 * task. Files have their metadata read and are coalesced before addRows makes them rows, either on
 * the calling thread or, through readIntoRows, on a reading thread that posts its result back and
 * never touches the rows itself. For each cell getCellFieldType answers a number that selects one
 * of the editors registered in createWidgets, and the editors write into the items the table
 * shows. startImport sends the tagged rows, or all rows when none is tagged.
 */
#include "panels/BatchImportPanel.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/Medium.h"
#include "outside/editorpanels/ImportFileBrowser.h"
#include "outside/editorpanels/MediaRelocationWidgets.h"
#include "outside/importexport/DiskManager.h"
#include "outside/importexport/ImportController.h"
#include "outside/importexport/ImportTask.h"
#include "outside/importexport/Importer.h"
#include "outside/importexport/UnArchiver.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/FileBrowserBase.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/ProgInd.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/SystemUtils.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "panels/ArchiveDetailsPanel.h"
#include "panels/ImageImportOptsPanel.h"
#include "panels/UIThreadWork.h"
#include "panels/texts/ImportTexts.h"
#include "uif/shell/AppSettings.h"
#include "project/texts/CardSettingsTexts.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace {

// The cell kinds that getCellFieldType answers. createWidgets registers an editor for each number
// from 1003 up. The panel registers none for the first two; the texts for kChoice come from
// getFieldChoices, and the picked text returns through storeFieldText.
enum eFieldType
{
   kPlainText = 117,
   kChoice = 119,
   kArchiveContents = 1003,
   kContents = 1004,
   kVideoEncoding = 1005,
   kFrameRate = 1006,
   kFormat = 1007
};

const char* const kSyncPreference = "Import : sync using filenames";
const char* const kImportFolderPreference = "Import Folder";

// The setting is read at the first call and kept, so a change to it shows only after a restart.
bool allowSyncUsingFilenames()
{
   static const bool allowed = config_int("allow_sync_using_filenames", 0) != 0;
   return allowed;
}

// Holds the live panels: init adds a panel and the destructor takes it out, so no pointer here
// outlasts its panel. Being local to the function, the set is made at first use, whatever order
// static objects are started in.
std::set<BatchImportPanel*>& registry()
{
   static std::set<BatchImportPanel*> panels;
   return panels;
}

// State 0 picks onText and any other value picks offText. reviewMenu passes 0 when syncing is on
// and 1 when it is off.
LightweightString<wchar_t> menuStrW(int label, int onText, int offText, int state)
{
   return resourceStrW(label) + L" : " + resourceStrW(state == 0 ? onText : offText);
}

// The colour is taken from the scheme at the first call and kept for the run.
const NormalisedRGB& unimportableItemColour()
{
   static const NormalisedRGB colour = UifStd::getColourScheme().warningMark();
   return colour;
}

// A legacy project's picture rate, read with its metadata.
Zb::FrameRate getLegacyProjectTvStandard(const ImportFileInfoRep& item)
{
   // The item's lock guards its video description; the functions here take it whenever they read
   // or change one directly.
   CriticalSectionScope hold(item.getLock());
   return item.videoDescription().frameRate;
}

// Table cells carry signed row numbers, so this rejects a negative row, one past the end and a
// null entry. Callers may index the list and dereference the item once it has answered true.
bool validRow(const ImportItems& files, int row)
{
   return row >= 0 && size_t(row) < files.size() && files[size_t(row)];
}

// The editors ----------------------------------------------------------------------------

// What every editor of the batch table shares: the panel's rows, and the rows an edit of a
// cell applies to.
template <class T>
class ImportItemEditorBase : public CellEditorBase<T>
{
public:
   // files points at the panel's own list, so an editor sees rows that are added or removed later.
   // Both pointers are plain ones: the panel must outlive its editors.
   ImportItemEditorBase(BatchImportPanel* panel, ImportItems* files) : panel_(panel), files_(files) {}

   // A cell that may be edited is drawn as a closed choice: its text and a down arrow.
   bool drawField(TableCellContext& context) override
   {
      const XY<int>& cell = context.cell;
      WStringEditor::draw(context, validRow(*files_, cell.y) ? panel_->getFieldText(cell) : LightweightString<wchar_t>(),
                          UifStd::getWidgetGap());
      if (context.table) {
         const Zb::Rectangle<int>& a = context.area;
         // The arrow is a stack of horizontal lines, each shorter by one unit at both ends. In a
         // cell 20 high, size is 5 and the centre lies 10 in from the right edge; the lines run
         // from 10 wide at y + 2 to 2 wide at y - 2.
         const int size = std::max(2, (a.y1 - a.y0) / 4);
         const int x = a.x1 - 2 * size, y = (a.y0 + a.y1) / 2;
         for (int i = 0; i < size; ++i)
            context.table->drawLine(x - size + i, y + size / 2 - i, x + size - i, y + size / 2 - i, context.colours.text);
      }
      return true;
   }

   void hide() override
   {
      if (T* widget = this->widget_.get()) {
         // The menu is taken down before its button is hidden, so it is not left on screen alone.
         // The requires test is settled when the template is instantiated, so a widget type
         // without such a method still compiles.
         if constexpr (requires { widget->removeMenuFromScreen(); })
            widget->removeMenuFromScreen();
         widget->setVisible(false);
      }
   }

   // Here any message from the editor's own widget counts. The menu and encoding editors narrow
   // this to the messages that announce a choice.
   bool isResponsibleForMessage(const LightweightString<char>&, Glob* sender) const override
   {
      return sender && sender == this->widget_.get();
   }

   // The edited row, then, when it is tagged, every other tagged row whose cell in the
   // column may be edited and whose format is the edited row's.
   std::vector<unsigned> getRowsToModify(const XY<int>& cell) const
   {
      // The edited row always comes first. With rows 0, 2 and 3 tagged, all of one format and
      // editable, an edit in row 2 gives 2, 0, 3. An edit in an untagged row gives that row alone,
      // even when others are tagged.
      std::vector<unsigned> rows;
      if (!validRow(*files_, cell.y))
         return rows;
      const unsigned edited = unsigned(cell.y);
      rows.push_back(edited);
      const ImportFileInfoRep& item = *(*files_)[edited];
      if (!item.getTag())
         return rows;
      for (unsigned i = 0; i < files_->size(); ++i)
         if (i != edited && (*files_)[i] && (*files_)[i]->getTag() && !panel_->isReadOnly(XY<int>(cell.x, int(i))) &&
             (*files_)[i]->getImportFormat() == item.getImportFormat())
            rows.push_back(i);
      return rows;
   }

   // There is nothing to copy by default. The archive contents editor relies on this version,
   // since its button writes the chosen contents into the item while handling ItemTicked.
   bool storeData(const TableCellContext&) override { return true; }

protected:
   BatchImportPanel* panel_;
   ImportItems* files_;
};

// The editors whose drop-down is a menu of texts.
class MenuEditorBase : public ImportItemEditorBase<DropDownMenuButton>
{
public:
   // message is the button's id and also a message name accepted as its choice. Only the pointer
   // is kept, so it must be a string that lasts as long as the editor, such as a literal.
   MenuEditorBase(BatchImportPanel* panel, ImportItems* files, const char* message)
      : ImportItemEditorBase(panel, files), message_(message)
   {
   }

   // One button serves all cells of this kind: it is made at the first request and handed out
   // again for as long as the handle still holds it.
   Glob* getWidget(Glob* parent) override
   {
      if (DropDownMenuButton* live = widget_.get())
         return live;
      GlobCreationInfo info(4 * UifStd::getRowHeight(), UifStd::getRowHeight());
      auto* button = parent->createChild<DropDownMenuButton>(info);
      button->setIdString(message_);
      widget_.set(button);
      return button;
   }

   // Fills the menu for the cell about to be edited and selects the entry whose text equals the
   // cell's present text; when none matches, nothing is selected here. An item with nothing to
   // offer, or a row that is gone, leaves the button visible but inactive.
   void initWidgetFromData(const TableCellContext& context) override
   {
      DropDownMenuButton* button = widget_.get();
      if (!button)
         return;
      std::vector<UIString> entries;
      if (validRow(*files_, context.cell.y))
         makeEntries(*(*files_)[unsigned(context.cell.y)], entries);
      button->setStrings(entries);
      const LightweightString<wchar_t> current =
         validRow(*files_, context.cell.y) ? currentText(context) : LightweightString<wchar_t>();
      for (size_t i = 0; i < entries.size(); ++i)
         if (entries[i].getString() == current) {
            button->getMenuData().setSelectedItemPhysical((unsigned short)i, false);
            break;
         }
      button->setActive(!entries.empty());
      button->setVisible(true);
   }

   bool isResponsibleForMessage(const LightweightString<char>& message, Glob* sender) const override
   {
      // The user's choice in the menu.
      return sender && sender == widget_.get() && (message == DropDownMenuButton::dropDownMenuButtonMsg || message == message_);
   }

   // The menu was made for the edited row alone, yet the choice is stored in each row that
   // getRowsToModify names. store() therefore gets the chosen text as well as the index, and must
   // not assume that the menu was made for its item.
   bool storeData(const TableCellContext& context) override
   {
      const DropDownMenuButton* button = widget_.get();
      if (!button || !validRow(*files_, context.cell.y))
         return false;
      changed_ = true;
      const std::vector<unsigned> rows = getRowsToModify(context.cell);
      for (unsigned row : rows)
         store(*(*files_)[row], button->getSelectedItemNameW(), button->getMenuData().getSelectedItem());
      panel_->getTable()->drawRows(false);
      return !rows.empty();
   }

protected:
   virtual void makeEntries(const ImportFileInfoRep& item, std::vector<UIString>& entries) = 0;
   virtual LightweightString<wchar_t> currentText(const TableCellContext& context) const
   {
      return panel_->getFieldText(context.cell);
   }
   virtual void store(ImportFileInfoRep& item, const LightweightString<wchar_t>& chosen, unsigned short index) = 0;

private:
   const char* message_;
};

class ContentsEditor : public MenuEditorBase
{
public:
   ContentsEditor(BatchImportPanel* panel, ImportItems* files) : MenuEditorBase(panel, files, "ContentEditor") {}

protected:
   void makeEntries(const ImportFileInfoRep& item, std::vector<UIString>& entries) override
   {
      const int allowed = BatchImportPanel::getAllowedContentTypes(item);
      // Bit 1 stands for pictures and bit 2 for sound. With both allowed and getFurtherVideo() at
      // 2 the menu holds contents 3, 9, 1 and 2 in that order; with sound alone it holds only 2.
      if (allowed == 3)
         entries.push_back(UIString(BatchImportPanel::importContentAsString(3)));
      if (allowed & 1) {
         if (item.getFurtherVideo() == 2)
            entries.push_back(UIString(BatchImportPanel::importContentAsString(9)));
         entries.push_back(UIString(BatchImportPanel::importContentAsString(1)));
      }
      if (allowed & 2)
         entries.push_back(UIString(BatchImportPanel::importContentAsString(2)));
   }
   void store(ImportFileInfoRep& item, const LightweightString<wchar_t>& chosen, unsigned short) override
   {
      int content = 0;
      // The content is found again from its text because the entries differ from item to item, so
      // a menu index alone would not tell which one was meant. A text that matches none of these
      // gives 0, no material.
      for (int value : {3, 9, 1, 2})
         if (chosen == BatchImportPanel::importContentAsString(value)) {
            content = value;
            break;
         }
      item.setContent(content);
   }
};

class FrameRateEditor : public MenuEditorBase
{
public:
   FrameRateEditor(BatchImportPanel* panel, ImportItems* files) : MenuEditorBase(panel, files, "FrameRateEditor") {}

protected:
   void makeEntries(const ImportFileInfoRep& item, std::vector<UIString>& entries) override
   {
      // Rates are tried by number, and a number without a display text is passed over. An EDL is
      // not offered rates with the 1001 factor.
      for (int value = 1; value <= 10; ++value) {
         const Zb::FrameRate rate = Zb::FrameRate(value);
         const LightweightString<wchar_t> text = Zb::getDisplayString(rate);
         if (text.empty() || (item.getImportFormat() == eImportEDL && Zb::has1001Factor(rate)))
            continue;
         entries.push_back(UIString(text));
      }
   }
   void store(ImportFileInfoRep& item, const LightweightString<wchar_t>& chosen, unsigned short) override
   {
      const Zb::FrameRate rate = Zb::getFrameRateFromDisplayString(chosen);
      const EditPtr edit = item.getOpenEdit();
      // For pictures or an EDL the rate goes into the description and, when an edit is open, into
      // the edit too, because getFieldText reads one or the other depending on the item. For sound
      // alone it goes into the open edit if there is one, otherwise into the audio settings.
      if (item.hasVideoStream() || item.getImportFormat() == eImportEDL) {
         int scan = 3;
         {
            // The lock covers the description only and is released before the edit is called. The
            // scan mode is copied out while it is held, as the edit's source medium depends on it.
            CriticalSectionScope hold(item.getLock());
            item.videoDescription().frameRate = rate;
            scan = item.videoDescription().format.getVideoData().getScanMode();
         }
         if (edit) {
            VideoMetadata metadata = edit->getVideoMetadata();
            metadata.frameRate = rate;
            edit->setVideoMetadata(metadata, false);
            edit->setSourceMedium(getMediumRollfromInputDetails(scan, rate));
         }
      } else if (item.hasAudioStream()) {
         if (edit) {
            edit->setSourceFrameRate(rate);
         } else {
            // A rate with the 1001 factor is kept as its base rate together with 3, any other rate
            // with 2. getFieldText reverses this: it shows the 1001 variant of a rate marked with
            // medium 3.
            item.setAudioImportSettings(AudioImportSync(0, Zb::getBaseFrameRate(rate), Zb::has1001Factor(rate) ? 3 : 2, 0));
            item.accessAttribs().remove("TcFps");
         }
      }
   }
};

class FormatEditor : public MenuEditorBase
{
public:
   FormatEditor(BatchImportPanel* panel, ImportItems* files) : MenuEditorBase(panel, files, "FormatEditor") {}

protected:
   void makeEntries(const ImportFileInfoRep& item, std::vector<UIString>& entries) override
   {
      if (item.getImportFormat() == eImportEDL) {
         for (int i = 0; i < EDL::getNumFormatsUI(); ++i)
            entries.push_back(UIString(EDL::getFormatNameUI(i)));
         return;
      }
      // The menu carries only texts, so the variants behind them are kept by text for store() to
      // look up. The map is made afresh with each menu of this kind. When two variants share a
      // text the first one stays, since emplace does not replace an entry.
      variants_.clear();
      std::vector<ShotVideoMetadata> variants;
      {
         CriticalSectionScope hold(item.getLock());
         ZbImport::getVideoFormatVariants(item.videoDescription(), variants);
      }
      for (const ShotVideoMetadata& variant : variants) {
         const LightweightString<wchar_t> text = ZbImport::getFormatDescription(variant);
         entries.push_back(UIString(text));
         variants_.emplace(std::wstring(text.c_str()), variant);
      }
   }
   LightweightString<wchar_t> currentText(const TableCellContext& context) const override
   {
      // The row needs no test here: initWidgetFromData calls this only for a valid one.
      const ImportFileInfoRep& item = *(*files_)[unsigned(context.cell.y)];
      if (item.getImportFormat() == eImportEDL)
         return EDL::getFormatWord(item.getEDLFormatIndex());
      return ZbImport::getFormatDescription(item);
   }
   void store(ImportFileInfoRep& item, const LightweightString<wchar_t>& chosen, unsigned short index) override
   {
      // makeEntries lists the EDL formats in index order, so the menu index is the format index.
      // The bound keeps out an index that is not one of them.
      if (item.getImportFormat() == eImportEDL) {
         if (index < EDL::getNumFormatsUI())
            item.setEDLFormatIndex(index);
         return;
      }
      // A text the menu never offered changes nothing: no picture format of no size.
      const auto found = variants_.find(std::wstring(chosen.c_str()));
      if (found == variants_.end())
         return;
      const ShotVideoMetadata& variant = found->second;
      // The variant is not assigned as a whole: its aspect, scan mode, data format, width and
      // height are copied one by one. The lock is held across all of them, so another thread that
      // takes it cannot see a half-changed format.
      CriticalSectionScope hold(item.getLock());
      ShotVideoMetadata& format = item.videoDescription().format;
      format.getVideoData().setAspect(variant.getVideoData().getAspect());
      format.getVideoData().setScanMode(variant.getVideoData().getScanMode());
      item.setVideoFormatUID(variant.getDataFormat());
      format.getCoreData().width = variant.getCoreData().width;
      format.getCoreData().height = variant.getCoreData().height;
   }

private:
   std::map<std::wstring, ShotVideoMetadata> variants_;
};

class ArchiveContentsEditor : public ImportItemEditorBase<DropDownContentButton>
{
public:
   using ImportItemEditorBase::ImportItemEditorBase;

   Glob* getWidget(Glob* parent) override
   {
      if (DropDownContentButton* live = widget_.get())
         return live;
      auto* button = new DropDownContentButton(parent);
      widget_.set(button);
      return button;
   }
   void initWidgetFromData(const TableCellContext& context) override
   {
      DropDownContentButton* button = widget_.get();
      if (!button)
         return;
      // An open drop-down still lists the former row's archive. Were it left up, its ticks would
      // be written into the new item, because the button stores the selected ids in whatever item
      // it holds at that moment.
      button->removeMenuFromScreen();
      button->setCurrentItem(validRow(*files_, context.cell.y) ? (*files_)[unsigned(context.cell.y)] : Zb::Ptr<ImportFileInfoRep>());
      button->setVisible(true);
   }
};

class VideoEncodingEditor : public ImportItemEditorBase<DropDownVideoEncodingButton>
{
public:
   // The drop-down button is given the address of reporter_ and sends its events there. Making it
   // a member lets it last as long as the editor.
   VideoEncodingEditor(BatchImportPanel* panel, ImportItems* files) : ImportItemEditorBase(panel, files), reporter_(this) {}

   Glob* getWidget(Glob* parent) override
   {
      if (DropDownVideoEncodingButton* live = widget_.get())
         return live;
      auto* button = new DropDownVideoEncodingButton(parent, &reporter_);
      widget_.set(button);
      return button;
   }
   void initWidgetFromData(const TableCellContext& context) override
   {
      DropDownVideoEncodingButton* button = widget_.get();
      if (!button || !validRow(*files_, context.cell.y))
         return;
      const Zb::Ptr<ImportFileInfoRep>& item = (*files_)[unsigned(context.cell.y)];
      // An item whose content has no pictures has no video encoding to choose, so the button is
      // not set up or shown for it.
      if (!(item->getContent() & 1))
         return;
      // A single row that reports transcode-only sets force for the whole group, because storeData
      // gives the same choices to every row in it.
      bool force = false;
      for (unsigned row : getRowsToModify(context.cell))
         force = force || (*files_)[row]->getTranscodeOnly() != 0;
      button->setCurrentItem(item, force);
      button->setVisible(true);
   }
   bool isResponsibleForMessage(const LightweightString<char>& message, Glob* sender) const override
   {
      return sender && sender == widget_.get() && message == "VideoEncodingEditor";
   }
   // The drop-down's report of a change.
   int reportChange()
   {
      // Turns the drop-down's event into the named message that isResponsibleForMessage accepts,
      // with the button as its sender. Any other message from the button is not taken as a choice.
      if (DropDownVideoEncodingButton* button = widget_.get())
         sendMsg(button->parent(), button, "VideoEncodingEditor");
      changed_ = true;
      return 1;
   }

   // Copies the button's item's choices into every row to modify.
   bool storeData(const TableCellContext& context) override
   {
      DropDownVideoEncodingButton* button = widget_.get();
      if (!button || !button->getCurrentItem() || !validRow(*files_, context.cell.y))
         return false;
      // The choices are read from the item the button holds, not from the button, so the drop-down
      // must have written them there before this runs.
      const ImportFileInfoRep& source = *button->getCurrentItem();
      const std::vector<unsigned> rows = getRowsToModify(context.cell);
      for (unsigned row : rows) {
         ImportFileInfoRep& item = *(*files_)[row];
         item.setTranscodeFileType(source.getTranscodeFileType());
         item.setImportMode(source.getImportMode());
         item.setCompression(source.getCompressionFormat(), source.getCompressionSettings());
      }
      // The button is set up again after the copy, so that the force state is worked out from the
      // rows as they now are.
      initWidgetFromData(context);
      button->redraw();
      panel_->getTable()->drawRows(false);
      return !rows.empty();
   }

private:
   // The event handler the drop-down reports its changes to.
   class Reporter : public EventHandler
   {
   public:
      explicit Reporter(VideoEncodingEditor* editor) : editor_(editor) {}
      int handleEvent(Event&) override { return editor_->reportChange(); }

   private:
      VideoEncodingEditor* editor_;
   };
   Reporter reporter_;
};

} // namespace

// BatchImportPanel -----------------------------------------------------------------------

BatchImportPanel::InitArgs::InitArgs(const UIString& title, unsigned flags) : titleText(title), flags(flags)
{
   const XY<int> size = calcSize(flags);
   width = size.x;
   height = size.y;
}

// Flag 1 stands for the row of file buttons and a taller table, 15 against 7; flag 2 stands for
// the action column, which takes the width from 25 to 36 row heights. create() passes 3 for both.
XY<int> BatchImportPanel::calcSize(unsigned flags)
{
   const int row = UifStd::getRowHeight();
   const XY<int> area((flags & 2) ? 36 * row : 25 * row,
                      TableWidget::calcHeight(12, (flags & 1) ? 15 : 7, 0) + PushButton::calcHeight() + UifStd::getWidgetGap());
   return StandardPanel::calcPanelSize(area, 40, getDefaultBorder());
}

const std::set<BatchImportPanel*>& BatchImportPanel::instances()
{
   return registry();
}

BatchImportPanel::BatchImportPanel(const InitArgs& args) : StandardPanel(args), flags_(args.flags)
{
   init(args.titleText);
}

// The reading thread has to be stopped before anything else goes: it works with this panel, and
// destroying a std::thread that is still joinable ends the program.
BatchImportPanel::~BatchImportPanel()
{
   stopReading();
   fileBrowser_.deleteGlob();
   registry().erase(this);
}

bool BatchImportPanel::registerTypes()
{
   Journal::record("BatchImportPanel::registerTypes");
   GlobManager::registerUiComponentType("ImportPanel", &BatchImportPanel::create, true);
   GlobManager::registerUiComponentType("ImportController", &BatchImportPanel::invokeQuickImport, true);
   return true;
}

Glob* BatchImportPanel::create(GlobCreationInfo* info)
{
   InitArgs args(UIString(ImportTexts::kBatchImportTitle), 3);
   if (info) {
      args.config = info->config;
      // A width above 0 marks the size in info as given and brings the height with it. Otherwise
      // the size that InitArgs took from calcSize stays.
      if (info->width > 0) {
         args.width = info->width;
         args.height = info->height;
      }
      args.placement = info->placement;
   }
   if (!info || info->placement.kind == GlobPlacement::eNone)
      args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   return new BatchImportPanel(args);
}

// Registered like a component type but makes no component: it starts the controller's quick import
// and answers null.
Glob* BatchImportPanel::invokeQuickImport(GlobCreationInfo*)
{
   Journal::record("BatchImportPanel::invokeQuickImport");
   ImportController::instance().startQuickImport(ZbImport::RevealLocation());
   return nullptr;
}

void BatchImportPanel::init(const UIString& title)
{
   registry().insert(this);
   syncUsingFilenames_ = prefs().getPreference(kSyncPreference, false);
   const int row = UifStd::getRowHeight();
   setMinSize(24 * row, 10 * row);
   setContextString(resourceStrW(ImportTexts::kImport));
   setPersistable(true);
   setBorder(getDefaultBorder());
   addStandardWidgets(41);
   setTitle(title.getString());
   setResizable(true);
   setIdString("ImportPanel");
   // This comes last, since the layout uses the user area inside the border set above and relabels
   // the panel's do-it button when there is one.
   createWidgets();
}

void BatchImportPanel::createWidgets()
{
   const Zb::Rectangle<int> area = getUserArea();
   const int areaWidth = area.x1 - area.x0;
   int tableHeight = area.y1 - area.y0;
   const int gap = UifStd::getWidgetGap();
   const int row = UifStd::getRowHeight();
   if (flags_ & 1) {
      const LightweightString<wchar_t> chooseText = ellipsisResourceStrW(ImportTexts::kChooseFiles);
      // Both buttons get the width of the longer label, so the second can be placed one width and
      // gap along and the size label two.
      const int buttonWidth =
         std::max(UifStd::calcTextWidth(chooseText), UifStd::calcTextWidth(resourceStrW(CardSettingsTexts::kRemove))) + 2 * row;
      GlobCreationInfo button(buttonWidth, PushButton::calcHeight());
      chooseFilesButton_ = createChild<PushButton>(button, Glob::UserBottomLeft(0, 0), UIString(chooseText));
      chooseFilesButton_->setIdString("ChooseFiles");
      chooseFilesButton_->requestCallback("ChooseFiles", this);
      removeFilesButton_ =
         createChild<PushButton>(button, Glob::UserBottomLeft(buttonWidth + gap, 0), UIString(CardSettingsTexts::kRemove));
      removeFilesButton_->setIdString("RemoveFiles");
      removeFilesButton_->requestCallback("RemoveFiles", this);
      // The button stays inactive until updateButtons finds rows in the table; the disk and do-it
      // buttons start the same way.
      removeFilesButton_->setActive(false);
      GlobCreationInfo label(7 * row, row);
      sizeLabel_ = createChild<TextLabel>(label, Glob::UserBottomLeft(2 * (buttonWidth + gap), 0), UIString());
      sizeLabel_->setIdString("SelectedSize");
      TitledDiskButton::InitArgs disk(UIString(ImportTexts::kImportTo),
                                      (unsigned short)(6 * row + UifStd::calcTextWidth(resourceStrW(ImportTexts::kImportTo))),
                                      (unsigned short)row);
      diskButton_ = createChild<TitledDiskButton>(disk, Glob::UserBottomRight(0, 0));
      const Zb::Ptr<iDiskDrive> importDrive = DiskManager::getDriveForTask("import", false);
      // The drive kept for the import task is looked up among the media drives by its id. When
      // either step finds nothing, the button starts with kNoDrive.
      const Zb::Ptr<MediaDrive> location = importDrive ? DiskManager::getDriveWithUniqueId(importDrive->getID()) : nullptr;
      diskButton_->setCurrentDrive(location ? location->getDriveId() : kNoDrive);
      diskButton_->setActive(false);
      tableHeight -= PushButton::calcHeight() + gap;
   }
   TableWidget::InitArgs table(this, areaWidth, std::max(1, tableHeight), (flags_ & 1) ? 15 : 7, row);
   table_ = createChild<TableWidget>(table, Glob::UserTopLeft(0, 0));
   table_->setIdString("ImportTable");
   if (Button* doIt = getDoItButton()) {
      // Widened for its label, its right edge kept.
      const UIString label(ImportTexts::kImport);
      const int right = doIt->xpos() + doIt->width();
      doIt->setLabel(label);
      doIt->resize(std::max(doIt->width(), UifStd::calcTextWidth(label.getString()) + 4 * UifStd::getWidgetGap()), doIt->height());
      doIt->setPos(right - doIt->width(), doIt->ypos());
      doIt->setActive(false);
   }
   // The numbers tie each editor to the cells for which getCellFieldType answers them; a new kind
   // of cell needs both an entry there and a registration here. The editors are given the address
   // of files_, so the list must stay the same object.
   table_->registerFieldEditor(kArchiveContents, Zb::Ptr<iCellEditor>(new ArchiveContentsEditor(this, &files_)));
   table_->registerFieldEditor(kContents, Zb::Ptr<iCellEditor>(new ContentsEditor(this, &files_)));
   table_->registerFieldEditor(kVideoEncoding, Zb::Ptr<iCellEditor>(new VideoEncodingEditor(this, &files_)));
   table_->registerFieldEditor(kFrameRate, Zb::Ptr<iCellEditor>(new FrameRateEditor(this, &files_)));
   table_->registerFieldEditor(kFormat, Zb::Ptr<iCellEditor>(new FormatEditor(this, &files_)));
   table_->setHighlightFlags(1);
   table_->setUseRowsForTags(true);
}

void BatchImportPanel::resized()
{
   StandardPanel::resized();
   if (!table_)
      return;
   const Zb::Rectangle<int> area = getUserArea();
   int height = area.y1 - area.y0;
   // The strip taken off has to equal the one in createWidgets, or the table would cover the
   // buttons at the bottom.
   if (flags_ & 1)
      height -= PushButton::calcHeight() + UifStd::getWidgetGap();
   table_->resize(area.x1 - area.x0, std::max(1, height));
   table_->place(Glob::UserTopLeft(0, 0));
}

ImportFileBrowser* BatchImportPanel::getFileBrowser() const
{
   return fileBrowser_.getTyped<ImportFileBrowser>();
}

BatchImportPanel::Paths BatchImportPanel::getFiles() const
{
   Paths paths;
   for (const Zb::Ptr<ImportFileInfoRep>& item : files_)
      paths.push_back(item->name());
   return paths;
}

// Cells ------------------------------------------------------------------------------------

LightweightString<wchar_t> BatchImportPanel::importContentAsString(int content)
{
   // The low bits are pictures (1) and sound (2). Since 9 is 8 + 1, tests such as getContent() & 1
   // treat pictures with further video as pictures. A number outside this list gives an empty
   // text.
   switch (content) {
   case 0:
      return L"No material";
   case 1:
      return resourceStrW(ImportTexts::kPicturesOnly);
   case 2:
      return resourceStrW(ImportTexts::kSoundOnly);
   case 3:
      return resourceStrW(ImportTexts::kAll);
   case 9:
      return resourceStrW(ImportTexts::kPicturesAndFurther);
   default:
      return LightweightString<wchar_t>();
   }
}

int BatchImportPanel::getAllowedContentTypes(const ImportFileInfoRep& item)
{
   int allowed = 0, other = 0;
   Importer::getContentForFormat(item.getImportFormat(), allowed, other);
   // For a media file the format's general answer is cut down to the streams the file has. A 3 for
   // a file without sound becomes 1, and isReadOnly then closes the content cell because no choice
   // is left.
   if (item.getImportFormat() == eImportMediaFile) {
      if (!item.hasAudioStream())
         allowed &= ~2;
      if (!item.hasVideoStream())
         allowed &= ~1;
   }
   return allowed;
}

LightweightString<wchar_t> BatchImportPanel::getFieldText(const XY<int>& cell) const
{
   // Columns are file 0, content 1, frame rate 2, format 3 and action 4, in the order of
   // getColumnDefinitions. isReadOnly, getCellFieldType, getFieldColours and storeFieldText use
   // the same numbers, so a column moved in one place has to move in all.
   if (!validRow(files_, cell.y) || cell.x < 0 || cell.x > 4)
      return LightweightString<wchar_t>();
   const ImportFileInfoRep& item = *files_[unsigned(cell.y)];
   const int format = item.getImportFormat();
   switch (cell.x) {
   case 0: {
      LightweightString<wchar_t> text = item.getDisplayName();
      if (item.getSourceFile(0).size() >= 2)
         text =
            text + paddedResourceStrW(format == eImportMultiSource ? ImportTexts::kPicturesAndSound : ImportTexts::kSeveralFiles,
                                      L" (", L")");
      return text;
   }
   case 1:
      if (format == eImportArchive)
         return DropDownContentButton::getStringForItem(item);
      if (format == eImportUnknown)
         return resourceStrW(ImportTexts::kUnknown);
      return importContentAsString(item.getContent());
   case 2: {
      LightweightString<wchar_t> text;
      // This text is only a fallback: it shows when none of the branches below finds a rate.
      if (item.importability() == eImportNoFrameRate)
         text = resourceStrW(ImportTexts::kUnknownRate);
      std::optional<Zb::FrameRate> rate;
      // The first branch that fits decides, so the order matters. An open edit goes before the
      // file's own streams, and pictures go before sound: a file with both shows its picture rate.
      if (format == eImportEDL) {
         CriticalSectionScope hold(item.getLock());
         rate = item.videoDescription().frameRate;
      } else if (format == eImportLegacyProject) {
         rate = getLegacyProjectTvStandard(item);
      } else if (format == eImportArchive) {
         rate = UnArchiver::getArchiveFrameRate(item.name());
      } else if (item.getOpenEdit()) {
         rate = item.getOpenEdit()->getFrameRate();
      } else if (item.hasVideoStream()) {
         CriticalSectionScope hold(item.getLock());
         rate = item.videoDescription().frameRate;
      } else if (item.hasAudioStream()) {
         const AudioImportSync& sync = item.getAudioImportSettings();
         rate = sync.rate;
         if (sync.medium == 3 && Zb::has1001Variant(sync.rate))
            rate = Zb::get1001Variant(sync.rate);
      }
      return rate ? Zb::getDisplayString(*rate) : text;
   }
   case 3:
      return ZbImport::getFormatDescription(item);
   default:
      if (format == eImportEDL)
         return LightweightString<wchar_t>();
      // The codes for items that cannot simply be imported double as text numbers, so the cell
      // states the reason.
      if (item.importability() != eImportable)
         return resourceStrW(item.importability());
      if (item.getContent() & 1)
         return DropDownVideoEncodingButton::getStringForItem(item);
      if (item.getContent() == 2) {
         // Indexed by import mode, so the order of these texts must follow the mode numbers. A
         // mode outside 0 to 2 gives an empty cell instead of a read past the array.
         static const int kModeTexts[3] = {ImportTexts::kLink, ImportTexts::kCopy, ImportTexts::kTranscode};
         const int mode = item.getImportMode();
         return mode >= 0 && mode < 3 ? resourceStrW(kModeTexts[mode]) : LightweightString<wchar_t>();
      }
      return LightweightString<wchar_t>();
   }
}

bool BatchImportPanel::isReadOnly(const XY<int>& cell) const
{
   if (!validRow(files_, cell.y))
      return false;
   const ImportFileInfoRep& item = *files_[unsigned(cell.y)];
   const int format = item.getImportFormat();
   const bool importable = item.importability() == eImportable;
   switch (cell.x) {
   case 0:
      return true;
   case 1:
      // An answer below 3 means that pictures and sound are not both allowed, so there is nothing
      // to choose between.
      return format == eImportMultiSource || format == eImportEDL || getAllowedContentTypes(item) < 3;
   case 2: {
      if (!importable)
         return true;
      if (format == eImportMultiSource || format == eImportEDL)
         return false;
      if (format == eImportArchive)
         return true;
      CriticalSectionScope hold(item.getLock());
      // A picture rate that is already known is fixed, while a missing one may be supplied. The
      // rate of an item whose content has no pictures stays open to editing.
      return (item.getContent() & 1) && item.videoDescription().frameRate != Zb::eFrameRateNone;
   }
   case 3:
      return !importable || format == eImportArchive || !ZbImport::isFormatEditable(item);
   case 4:
      if (!importable || (format != eImportMediaFile && format != eImportMultiSource))
         return true;
      // Sound that is set to transcode cannot be changed here, as the choices in getFieldChoices
      // are only link and copy.
      return getAllowedContentTypes(item) == 2 && item.getImportMode() == eImportTranscode;
   default:
      return true;
   }
}

int BatchImportPanel::getCellFieldType(const XY<int>& cell) const
{
   // The row is tested before isReadOnly is asked, because that answers false for a row that does
   // not exist.
   if (!validRow(files_, cell.y) || cell.x == 0 || isReadOnly(cell))
      return kPlainText;
   const ImportFileInfoRep& item = *files_[unsigned(cell.y)];
   switch (cell.x) {
   case 1:
      return item.getImportFormat() == eImportArchive ? kArchiveContents : kContents;
   case 2:
      return kFrameRate;
   case 3:
      return kFormat;
   case 4:
      // An item that allows sound alone gets the short list of link and copy; any other gets the
      // video encoding drop-down.
      if (item.getImportFormat() == eImportMediaFile || item.getImportFormat() == eImportMultiSource)
         return getAllowedContentTypes(item) == 2 ? kChoice : kVideoEncoding;
      return kPlainText;
   default:
      return kPlainText;
   }
}

void BatchImportPanel::getFieldColours(const XY<int>& cell, TableCellColours& colours) const
{
   if (!validRow(files_, cell.y))
      return;
   const ImportFileInfoRep& item = *files_[unsigned(cell.y)];
   const Palette palette = UifStd::getColourScheme();
   if (item.importability() == eImportable) {
      // The file column keeps the colour the table gave it. It is always read-only, so the usual
      // rule would otherwise draw every file name in the read-only shade.
      if (cell.x != 0)
         colours.text = palette.text(isReadOnly(cell) ? 1 : 0);
      return;
   }
   // Each cell of the row takes the read-only shade first, and then the cell that names the
   // obstacle is picked out: the action for unsupported or partial material, the rate when none is
   // known. A code not listed below colours the whole row.
   colours.text = palette.text(1);
   switch (item.importability()) {
   case eImportUnsupportedVideo:
   case eImportUnsupportedAudio:
      if (cell.x == 4)
         colours.text = unimportableItemColour();
      break;
   case eImportNoFrameRate:
      if (cell.x == 2)
         colours.text = unimportableItemColour();
      break;
   case eImportPartial:
      if (cell.x == 4)
         colours.text = NormalisedRGB(1.0, 1.0, 0.0);
      break;
   default:
      colours.text = unimportableItemColour();
      break;
   }
}

void BatchImportPanel::getFieldChoices(const XY<int>& cell, std::vector<MenuItem>& choices) const
{
   if (cell.x == 4) {
      choices.emplace_back(UIString(ImportTexts::kLink));
      choices.emplace_back(UIString(ImportTexts::kCopy));
   }
}

bool BatchImportPanel::storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell)
{
   bool stored = false;
   if (cell.x == 4 && validRow(files_, cell.y)) {
      ImportFileInfoRep& item = *files_[unsigned(cell.y)];
      // Starting from the present mode means that a text which is neither link nor copy changes
      // nothing.
      int mode = item.getImportMode();
      if (text == resourceStrW(ImportTexts::kLink))
         mode = eImportLink;
      else if (text == resourceStrW(ImportTexts::kCopy))
         mode = eImportCopy;
      if (mode != item.getImportMode()) {
         item.setImportMode(mode);
         // The choice also becomes the default mode, which is given to files added later. Rows
         // already in the table keep theirs.
         setDefaultImportMode(mode);
         stored = true;
      }
   }
   table_->drawRows(false);
   return stored;
}

bool BatchImportPanel::getTag(unsigned row) const
{
   // Tags are kept in the items and not by row number, so they stay with their files when rows
   // above are removed.
   return row < files_.size() && files_[row] && files_[row]->getTag();
}

void BatchImportPanel::setTags(const std::map<unsigned, bool>& tags, int)
{
   for (const auto& [row, tag] : tags)
      if (row < files_.size() && files_[row])
         files_[row]->setTag(tag);
   table_->drawRows(false);
}

std::vector<TableColumnDescription> BatchImportPanel::getColumnDefinitions() const
{
   const int row = UifStd::getRowHeight();
   const auto makeColumn = [](int title, int width, bool resizeable) {
      TableColumnDescription column(UIString(title), 'u', width, resizeable);
      column.setting = 2;
      return column;
   };
   std::vector<TableColumnDescription> columns = {
      makeColumn(ImportTexts::kFile, 0, true), makeColumn(ImportTexts::kContent, 4 * row, false),
      makeColumn(ImportTexts::kFrameRate, 4 * row, false), makeColumn(ImportTexts::kVideoFormat, 160, true)};
   // The optional column goes last, so the numbers of the others do not depend on flag 2.
   if (flags_ & 2)
      columns.push_back(makeColumn(CardSettingsTexts::kAction, 200, true));
   return columns;
}

// Menu -------------------------------------------------------------------------------------

void BatchImportPanel::reviewMenu(MenuGlob& menu)
{
   menu.clearMenu();
   menu.setTitle(UIString(ImportTexts::kImportMenuTitle));
   // The preference is read again each time the menu is made, so the entry shows its present value
   // even if it was changed since the panel opened.
   setSyncUsingFilenames(prefs().getPreference(kSyncPreference, false));
   if (allowSyncUsingFilenames()) {
      MenuItem item(UIString(menuStrW(ImportTexts::kSyncUsingFileNames, ToolkitTexts::kOk, ToolkitTexts::kCancel,
                                      syncUsingFilenames_ ? 0 : 1)),
                    WidgetCallback(makeMessageCallback(&menu, this, "SyncOnFilenames_Toggle"), "SyncOnFilenames_Toggle"));
      menu.addMenuItem(item);
   }
}

// The member and the preference are always changed together; init and reviewMenu read the
// preference back.
void BatchImportPanel::setSyncUsingFilenames(bool sync)
{
   syncUsingFilenames_ = sync;
   prefs().setPreference(kSyncPreference, sync);
}

// Rows -------------------------------------------------------------------------------------

void BatchImportPanel::setupTransferSettings(ImportFileInfoRep& item)
{
   // Content with both pictures and sound takes the first branch. Content with neither bit leaves
   // the item unchanged.
   if (item.getContent() & 1)
      item.setVideoTransferSettings(1, 0, 0);
   else if (item.getContent() & 2)
      item.setAudioImportSettings(item.getAudioImportSettings());
}

void BatchImportPanel::setupImportFileListFrom(ImportItems& files)
{
   // Unlike readIntoRows, this works on the calling thread and returns once the rows are in the
   // table. files is replaced by the coalesced list, so the caller's list may come back with other
   // items than it held.
   GlobHandle<Glob> progress(ProgInd::make(ellipsisResourceStrW(ImportTexts::kReadingFiles), this), true);
   Importer::gatherMetadata(files, dynamic_cast<ProgInd*>(progress.get()));
   files = Importer::coalesceItems(files);
   Importer::setupImportMode(files, getDefaultImportMode());
   addRows(files);
}

void BatchImportPanel::addRows(ImportItems& files)
{
   // The new rows end up as the only tagged ones, so an import started straight afterwards takes
   // just those files and leaves the earlier rows in the table.
   for (const Zb::Ptr<ImportFileInfoRep>& item : files_)
      item->setTag(false);
   for (const Zb::Ptr<ImportFileInfoRep>& item : files) {
      if (!item)
         continue;
      setupTransferSettings(*item);
      files_.push_back(item);
      item->setTag(true);
   }
   postAddFiles();
}

// Reading off the user-interface thread ---------------------------------------------------

namespace {

constexpr int kDefaultDropFileLimit = 100000;

} // namespace

// What one reading shares between its thread and the panel's.
struct BatchImportPanel::Reading
{
   ImportItems files;
   // How many items the reading counts against the bound.
   size_t counted = 0;
   // Copied in when the reading starts, so one mode holds for all its files even if the default
   // changes meanwhile.
   int importMode = 0;
   // Set on the panel's thread and polled on the reading thread, hence atomic. files needs no
   // lock, because the panel looks at it only after joining the thread.
   std::atomic<bool> stopped{false};
   // The hundredths reported to the indicator so far.
   std::atomic<int> shown{-1};
};

size_t BatchImportPanel::getDropFileLimit()
{
   const int limit = config_int(AppSettings::kImportDropFileLimit, kDefaultDropFileLimit);
   // A setting of 0 or less falls back to the default instead of shutting out every file.
   return size_t(limit > 0 ? limit : kDefaultDropFileLimit);
}

size_t BatchImportPanel::takeWithinBound(const char* who, size_t given, size_t waiting)
{
   const size_t limit = getDropFileLimit();
   // With a limit of 100000 and 99990 waiting, 50 given files leave 10 taken. The inner min keeps
   // the unsigned subtraction from wrapping when more is waiting than a lowered limit allows; the
   // room is then 0.
   const size_t taken = std::min(given, limit - std::min(limit, waiting));
   if (taken == given)
      return taken;
   if (waiting == 0)
      Log("%s: %zu files given at once; the first %zu are read (ImportDropFileLimit), the rest left out\n", who, given, taken);
   else
      Log("%s: %zu files given while %zu are read or wait; the first %zu are read (ImportDropFileLimit), the rest left out\n",
          who, given, waiting, taken);
   return taken;
}

void BatchImportPanel::readIntoRows(const ImportItems& files)
{
   // The bound holds for all that waits: the reading under way and the drops behind it.
   const size_t taken = takeWithinBound("BatchImportPanel", files.size(), pending_);
   // A list of its own: the caller's is not changed from the reading thread.
   ImportItems read;
   read->assign(files.begin(), files.begin() + std::ptrdiff_t(taken));
   if (read.empty())
      return;
   // pending_ counts the files of the reading under way and of the lists that wait. endReading
   // takes off each reading's share, and stopReading sets it to 0.
   pending_ += taken;
   waiting_.push_back(read);
   // While a reading is under way the new list only waits its turn; endReading starts the next
   // one.
   if (!reading_)
      startReading();
}

void BatchImportPanel::startReading()
{
   // Assigning to a std::thread that is still joinable ends the program, so a finished one is
   // joined first. waiting_ must hold a list when this is called, as its front is taken without a
   // test.
   if (reader_.joinable())
      reader_.join();
   auto reading = std::make_shared<Reading>();
   reading->files = std::move(waiting_.front());
   // Noted before coalescing can change the number of items, so endReading takes off exactly what
   // readIntoRows added.
   reading->counted = reading->files.size();
   reading->importMode = getDefaultImportMode();
   waiting_.pop_front();
   reading_ = reading;
   readingProgress_.set(ProgInd::make(ellipsisResourceStrW(ImportTexts::kReadingFiles), this), true);
   // Work posted to the user-interface thread may run after the panel has gone. It carries this
   // check and must make it before touching any member.
   const EventHandlerExistenceCheck panel(idStamp());
   reader_ = std::thread([this, reading, panel] {
      ImportItems& files = reading->files;
      const size_t count = files.size();
      for (size_t i = 0; i < count && !reading->stopped; ++i) {
         // Files are handed over one at a time so that a stop is noticed between them and progress
         // can be shown.
         ImportItems one;
         one.push_back(files[i]);
         Importer::gatherMetadata(one, nullptr);
         const int hundredths = int((i + 1) * 100 / count);
         // A report is posted only when the whole percentage has moved, which keeps long lists
         // from flooding the user-interface thread. Three files give 33, 66 and 100; 1000 files
         // give 101 reports, from 0 to 100. shown starts at -1 so that a first value of 0 counts
         // as a move.
         if (hundredths > reading->shown.exchange(hundredths)) {
            const LightweightString<wchar_t> name = files[i] ? files[i]->getDisplayName() : LightweightString<wchar_t>();
            const std::wstring step(name.c_str(), name.size());
            onUIThread([this, reading, panel, hundredths, step] {
               // exists() has to come first, since reading_ belongs to the panel. The second test
               // drops a late report from a reading that has been stopped or replaced.
               if (panel.exists() && reading_ == reading)
                  if (auto* progress = dynamic_cast<ProgInd*>(readingProgress_.get()))
                     progress->reportProgress(float(hundredths) / 100.0f,
                                              LightweightString<wchar_t>(step.c_str(), unsigned(step.size())));
            });
         }
      }
      // A stopped reading posts no result, and its files are dropped with it.
      if (reading->stopped)
         return;
      files = Importer::coalesceItems(files);
      Importer::setupImportMode(files, reading->importMode);
      // The sizes are worked out here so that updateSelectedSize finds them stored and does not
      // have to list archives on the user-interface thread.
      for (const Zb::Ptr<ImportFileInfoRep>& item : files)
         if (!reading->stopped && item)
            measure(item);
      // endReading joins this thread, so the call must be posted without waiting for it to finish:
      // if this thread waited here, each would wait for the other.
      onUIThread([this, reading, panel] {
         if (panel.exists() && reading_ == reading && !reading->stopped)
            endReading();
      });
   });
}

void BatchImportPanel::endReading()
{
   // Once it has posted this call the thread has nothing left to do but return, so the join is
   // short. After it the files belong to this thread alone.
   reader_.join();
   const std::shared_ptr<Reading> read = std::move(reading_);
   reading_.reset();
   // The count noted at the start is used, as the list may have been coalesced since.
   pending_ -= read->counted;
   readingProgress_.deleteGlob();
   addRows(read->files);
   // Lists are read one after another in the order they came; reading_ is already empty here, as
   // startReading expects to set a new one.
   if (!waiting_.empty())
      startReading();
}

void BatchImportPanel::stopReading()
{
   // The flag is set before the join, so the thread gives up at its next test and not after the
   // whole list; the join still waits for the step in hand, such as one file's metadata. Calls
   // already posted then find no matching reading and do nothing.
   if (reading_)
      reading_->stopped = true;
   if (reader_.joinable())
      reader_.join();
   reading_.reset();
   waiting_.clear();
   pending_ = 0;
   readingProgress_.deleteGlob();
}

void BatchImportPanel::setupImportFileListFrom(const Paths& paths)
{
   ImportItems items = Importer::expandFolders(paths);
   if (!items.empty())
      setupImportFileListFrom(items);
}

void BatchImportPanel::postAddFiles()
{
   table_->redraw();
   updateSelectedSize();
   updateButtons();
}

void BatchImportPanel::updateButtons()
{
   // The buttons follow the number of rows, not the tags, since an import without tags takes every
   // row. The null tests are needed because the file and disk buttons exist only with flag 1.
   const bool any = !files_.empty();
   if (removeFilesButton_)
      removeFilesButton_->setActive(any);
   if (Button* doIt = getDoItButton())
      doIt->setActive(any);
   if (diskButton_)
      diskButton_->setActive(any);
}

uint64_t BatchImportPanel::getSelectedFilesTotalSize()
{
   // Adds up every row, tagged or not. Each item is measured first, so one without a stored size
   // still counts.
   uint64_t total = 0;
   for (const Zb::Ptr<ImportFileInfoRep>& item : files_) {
      measure(item);
      total += item->size();
   }
   return total;
}

void BatchImportPanel::measure(const Zb::Ptr<ImportFileInfoRep>& item)
{
   // A size of 0 is taken as not yet known, and the entries inside are summed instead: 300 and 200
   // bytes with an unlisted entry of 50 give 500. An item that has a size is left alone, which
   // also keeps the size of the ticked entries in an archive.
   if (item->size() != 0)
      return;
   ImportItems entries;
   Importer::getImportFileContents(item, entries, false);
   uint64_t sum = 0;
   for (const Zb::Ptr<ImportFileInfoRep>& entry : entries)
      if (entry->getKind() != ImportFileInfoRep::kNotListed)
         sum += entry->size();
   item->setStoredSize(sum);
}

void BatchImportPanel::updateSelectedSize()
{
   if (!sizeLabel_)
      return;
   const uint64_t total = getSelectedFilesTotalSize();
   // A total of 0 empties the label instead of showing a zero size.
   sizeLabel_->setText(UIString(total > 0
                                   ? paddedResourceStrW(CardSettingsTexts::kHeight, L"", L" : ") + bytesAsString(total, true)
                                   : LightweightString<wchar_t>()));
   sizeLabel_->redraw();
}

void BatchImportPanel::removeRow(unsigned row)
{
   if (row < files_.size())
      files_->erase(files_->begin() + row);
}

void BatchImportPanel::removeTagged()
{
   // The loop runs from the last row down because each removal moves the later rows up by one:
   // going forwards with rows 1 and 2 tagged, removing 1 would put the other at 1 while the loop
   // went on to 2. Testing before the decrement ends it at row 0.
   for (unsigned row = unsigned(files_.size()); row-- > 0;)
      if (getTag(row))
         removeRow(row);
   updateSelectedSize();
   table_->setCurPos(XY<int>(0, 0), 4);
   table_->redraw();
}

void BatchImportPanel::startImport()
{
   if (files_.empty())
      return;
   const unsigned rows = unsigned(files_.size());
   const unsigned tagged = getNumTagged();
   ImportItems items;
   // Tagged rows are imported in table order; with no tags the whole list is taken.
   if (tagged > 0) {
      for (unsigned row = 0; row < rows; ++row)
         if (getTag(row))
            items.push_back(files_[row]);
   } else {
      items = files_;
   }
   Zb::Ptr<ImportTask> task(new ImportTask(items, MediaSpaceFolder(), ZbImport::RevealLocation()));
   task->setRevealLocation(revealLocation_);
   ImportController::instance().startImport(Zb::Ptr<iBackgroundTask>(task));
   // When only some rows were tagged, those leave the table and the panel carries on with the
   // rest. Otherwise every row went to the task, and the panel sends itself a message that
   // handleMessageEvent does not take, so it reaches StandardPanel.
   if (tagged != 0 && tagged != rows) {
      removeTagged();
      updateButtons();
   } else {
      sendMsg(this, this, "poot");
   }
}

// Messages ---------------------------------------------------------------------------------

int BatchImportPanel::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   if (message == StandardPanel::doItMsg) {
      EditManager::flushChanges(false);
      startImport();
      return 1;
   }
   if (message == FileBrowserBase::fileBrowserSelectedMsg) {
      ImportFileBrowser* browser = getFileBrowser();
      // A selection from a browser other than this panel's own is taken without effect.
      if (!browser || sender != browser)
         return 1;
      prefs().setPreference(kImportFolderPreference, browser->getCurrentPath());
      // The chosen items are fetched before the browser's deletion is requested. Clearing the
      // handle lets the next ChooseFiles make a new browser.
      ImportItems items = browser->getChosenItems();
      requestDeletion(browser);
      fileBrowser_.clear();
      if (!items.empty())
         setupImportFileListFrom(items);
      return 1;
   }
   if (message == DropDownMenuButton::dropDownMenuButtonMsg) {
      // The sender may be the disk button or a child of it; only then is the drive stored for the
      // import task. The same message from another menu is taken here without effect.
      if (diskButton_ && sender && (sender == diskButton_ || sender->parent() == diskButton_))
         DiskManager::setDriveForTask("import", diskButton_->getCurrentDrive());
      return 1;
   }
   if (message == "SyncOnFilenames_Toggle") {
      setSyncUsingFilenames(!syncUsingFilenames_);
      return 1;
   }
   if (message == "ChooseFiles") {
      // Only one browser is kept at a time: while it is open, a further press brings it to the
      // top.
      if (Glob* browser = fileBrowser_.get()) {
         browser->popToTop(false);
      } else {
         const LightweightString<wchar_t> folder =
            prefs().getPreference(kImportFolderPreference, OS()->fileMgr()->getSafePath());
         fileBrowser_.set(ImportFileBrowser::make(this, folder), true);
      }
      return 1;
   }
   if (message == "RemoveFiles") {
      // The row at the cursor is removed only when no row is tagged; with tags the cursor does not
      // matter.
      if (getNumTagged() > 0) {
         for (unsigned row = unsigned(files_.size()); row-- > 0;)
            if (getTag(row))
               removeRow(row);
      } else if (validRow(files_, table_->getCurPos().y)) {
         removeRow(unsigned(table_->getCurPos().y));
      }
      if (files_.empty())
         table_->resetView();
      table_->drawRows(true);
      updateSelectedSize();
      updateButtons();
      return 1;
   }
   return 0;
}

int BatchImportPanel::handleEvent(Event& event)
{
   // A message answered with 0 goes on to the base class, as does every other kind of event.
   if (event.type_ == eMessageEvent && handleMessageEvent(event.message_, event.sender_))
      return 1;
   return StandardPanel::handleEvent(event);
}
