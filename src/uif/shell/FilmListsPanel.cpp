/*
 * Runs the panel where old and new cut lists are paired and turned into a change list. The pairs
 * live in one table owned by the panel, which the table widget reads and edits through an adaptor;
 * a list's name sits in its column and its full path two fields further on, so the two must be
 * kept together. Button messages reach handleMessageEvent, which adds lists through a file
 * browser, clears them, opens the options or starts the change list. Options are loaded at
 * construction and written back both before a change list is made and on destruction.
 */
#include "uif/shell/FilmListsPanel.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/Oledb.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/FileBrowserBase.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TableWidget.h"
#include "outside/toolkit/TitleButton.h"
#include "outside/toolkit/TitleTextBox.h"
#include "outside/toolkit/WidgetCallback.h"
#include "outside/toolkit/WidgetGroup.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/FilespecUtils.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/configb.h"
#include "project/texts/LobbyTexts.h"
#include "uif/shell/ChgOptionsTabs.h"
#include "uif/shell/FilmLoggerPanel.h"
#include "uif/texts/FilmTexts.h"

#include <algorithm>
#include <cwctype>

namespace {

using WString = FilmListsPanel::WString;

// One preference serves both as the browser's starting folder and as the default output folder, so
// picking a list also changes where the next panel to open will write.
const char* const kFolderPref = "Cutlist directory";
const char* const kOldPref = "Cutlist old lists";
const char* const kNewPref = "Cutlist new lists";
// Handed to outfile_uif_report along with the panel; when it comes back as a message, the list is
// made with force set.
const char* const kDoItNow = "filmbox_doit_NOW";
const char* const kOptionsMsg = "filmbox_code_opts";
const char* const kOldListsMsg = "filmbox_generate_olded_list";
const char* const kNewListsMsg = "filmbox_generate_newed_list";
const char* const kBrowserChoiceMsg = "filmbox_browser_choice";

// The seven report switches, set on at every opening.
const char* const kListSwitches[] = {"chg_summary_list",  "chg_roll_list",    "chg_pull_list",    "chg_reprints_list",
                                     "chg_brief_list",    "chg_verbose_list", "chg_dissolve_list"};

WString fromField(const LightweightString<char>& text)
{
   return fromUTF8(text);
}

WString outputFolderPref()
{
   return prefs().getPreference(kFolderPref, getListsDirectory());
}

bool startsWith(const LightweightString<char>& text, const char* prefix)
{
   const size_t n = std::char_traits<char>::length(prefix);
   // The size is checked first so that compare cannot read past the text, and the pointer is
   // checked before it is read.
   return text.size() >= n && text.c_str() && std::char_traits<char>::compare(text.c_str(), prefix, n) == 0;
}

} // namespace

// ChangeListiTableAdaptor ----------------------------------------------------------------------

LightweightString<wchar_t> ChangeListiTableAdaptor::getFieldText(const XY<int>& cell) const
{
   // A negative row is no record and gives empty text; converted to size_t it would become a huge
   // index.
   return cell.y < 0 ? WString() : fromField(table_->getField(size_t(cell.y), cell.x));
}

unsigned ChangeListiTableAdaptor::getSize() const
{
   return unsigned(table_->getNumRecords());
}

std::vector<TableColumnDescription> ChangeListiTableAdaptor::getColumnDefinitions() const
{
   const int row = UifStd::getRowHeight();
   // The widget's column number is used directly as the table's field number, so the order here
   // must follow the record's fields: number, old list, new list. The path fields have no column.
   return {TableColumnDescription(UIString(FilmTexts::kNumberColumn), 'a', 0, false),
           TableColumnDescription(UIString(FilmTexts::kOldLists), 'a', 8 * row, false),
           TableColumnDescription(UIString(FilmTexts::kNewLists), 'a', 8 * row, false)};
}

void ChangeListiTableAdaptor::getFieldColours(const XY<int>& cell, TableCellColours& colours) const
{
   // Only the number column gets its own colour; the others keep what the caller passed in.
   if (cell.x == 0)
      colours.text = Palette::scaled(palette_.text(0), 0.4);
}

char ChangeListiTableAdaptor::getFieldType(const XY<int>& cell) const
{
   return char(table_->getFieldType(cell.x));
}

bool ChangeListiTableAdaptor::storeFieldText(const LightweightString<wchar_t>& text, const XY<int>& cell)
{
   // Changes the shown field alone. The path two fields on, from which the change list is made,
   // stays as it was.
   return cell.y >= 0 && table_->setField(size_t(cell.y), cell.x, toUTF8(text));
}

bool ChangeListiTableAdaptor::swapFields(unsigned row1, unsigned row2, int column)
{
   // The rows are unsigned, so a negative row converted by a caller becomes huge and is refused
   // here as well.
   if (row1 == row2 || row1 >= getSize() || row2 >= getSize())
      return false;
   // A list column's full path (two fields on) goes with its name; the index stays.
   std::vector<int32_t> fields{column};
   if (column == FilmListsPanel::eOld || column == FilmListsPanel::eNew)
      fields.push_back(column + 2);
   for (const int32_t field : fields) {
      // Held in a copy, because the next line overwrites the first row's field before the second
      // row receives it.
      const LightweightString<char> first = table_->getField(row1, field);
      table_->setField(row1, field, table_->getField(row2, field));
      table_->setField(row2, field, first);
   }
   return true;
}

// FilmListsPanel -------------------------------------------------------------------------------

FilmListsPanel::FilmListsPanel(const InitArgs& args) : StandardPanel(args)
{
   setIdString("filmbox");
   // Must come before initAfterLoad, whose widgets need the table's adaptor and whose reading of
   // the options needs options_.
   initBeforeLoad();
   initAfterLoad();
}

FilmListsPanel::~FilmListsPanel()
{
   // Saves the settings while the name box can still be read. The browser and the options window
   // are windows of their own and are destroyed here, as the options window works on options_,
   // which goes with the panel.
   collectUif();
   browser_.deleteGlob();
   optionsWindow_.deleteGlob();
}

void FilmListsPanel::registerTypes()
{
   Journal::record("FilmListsPanel::registerTypes");
   GlobManager::registerUiComponentType("filmbox", &FilmListsPanel::create, true);
}

void FilmListsPanel::registerCommands()
{
   Journal::record("FilmListsPanel::registerCommands");
   // The preference is consulted when the commands are registered, so changing it later does not
   // add or remove the command by itself.
   if (prefs().getPreference("Behaviour : Film", true))
      CommandRegistrar("ShowFilmListsPanel", &FilmListsPanel::show, UIString(FilmTexts::kFilmLists),
                       UIString(FilmTexts::kFilmListsDescription), eCmdScopeGlobal);
}

Glob* FilmListsPanel::create(GlobCreationInfo* info)
{
   InitArgs args;
   // show passes null, and then the default arguments serve. From a given info only the
   // configuration is used; the panel is centred either way.
   if (info)
      args.config = info->config;
   args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   return GlobManager::create<FilmListsPanel>(args);
}

void FilmListsPanel::show()
{
   // The panel takes its files and name from the current project, and in the lobby none is open.
   if (EditManager::inLobby())
      return;
   create(nullptr);
}

void FilmListsPanel::initBeforeLoad()
{
   options_ = std::make_unique<configb>();
   table_ = std::make_unique<oledb>(changeListRecDesc);
   // The adaptor works on the raw table pointer, so the table is made first and must outlive it.
   adaptor_ = Zb::Ptr<ChangeListiTableAdaptor>(new ChangeListiTableAdaptor(table_.get(), UifStd::getColourScheme()));
}

// Adds up the same parts that createWidgets lays out: seven table lines with a button row, then
// two rows of output fields. A change to one has to be made in the other, as the panel cannot be
// resized. With a row height of 20 and a widget gap of 5, the inner width is 19 * 20 + 2 * 5 =
// 390.
XY<int> FilmListsPanel::calcSize() const
{
   const int row = UifStd::getRowHeight();
   const int width = 19 * row + 2 * UifStd::getWidgetGap();
   const int listsHeight = TableWidget::calcHeight(7, 0, 0) + row + UifStd::getWidgetGap();
   const int outputHeight = 2 * row + UifStd::getRowGap() + titleStripHeight();
   const int height = listsHeight + titleStripHeight() + UifStd::getRowGap() + outputHeight + UifStd::getWidgetGap();
   return calcPanelSize(XY<int>(width, height), 40, getDefaultBorder());
}

void FilmListsPanel::initAfterLoad()
{
   setBorder(getDefaultBorder());
   const XY<int> size = calcSize();
   resize(size.x, size.y);
   setResizable(false);

   projectFile_ = getProjectDirectory(Cookie(), WString());
   projectName_ = EditManager::getProjectName(EditManager::getCurrentProjectID());
   WString base = projectFile_;
   // Without this the suffix would land behind the slash, inside the folder. "/work/film/" becomes
   // "/work/film" and gives "/work/film_filmbox.edg", beside the project folder.
   while (!base.empty() && base[base.size() - 1] == L'/')
      base.resize(base.size() - 1);
   edgFile_ = stripExtension(base) + L"_filmbox" + L".edg";
   readOptions();
   createWidgets();
}

void FilmListsPanel::createWidgets()
{
   addStandardWidgets(41);
   setTitle(UIString(FilmTexts::kFilmLists).getString());
   // Read once as the panel opens, whereas openBrowser reads the preference anew each time.
   // Choosing lists from another folder therefore leaves this panel's output folder alone.
   outputFolder_ = outputFolderPref();

   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   const Zb::Rectangle<int> area = getUserArea();
   const int width = area.width();

   StandardPanel::InitArgs lists(width, TableWidget::calcHeight(7, 0, 0) + row + gap + 2 * gap);
   lists.title = UIString(FilmTexts::kCutLists).getString();
   listsGroup_ = createChild<WidgetGroup>(lists, Glob::UserTopLeft(0, 0));
   StandardPanel::InitArgs output(width, 2 * row + UifStd::getRowGap() + 2 * gap);
   output.title = UIString(FilmTexts::kOutput).getString();
   outputGroup_ = createChild<WidgetGroup>(output, Glob::Below(UifStd::getRowGap(), listsGroup_));

   const int inner = outputGroup_->getUserArea().width();
   outputFolderButton_ = outputGroup_->createChild<TitleButton>(GlobCreationInfo(inner, row), Glob::UserTopLeft(0, 0),
                                                                UIString(FilmTexts::kFolder), UIString(outputFolder_));
   outputFolderButton_->setIdString("output_dir");
   outputName_ = outputGroup_->createChild<TitleTextBox>(
      TitleTextBox::InitArgs(UIString(LobbyTexts::kProjectName), UIString(WString()), 0, (unsigned short)(inner * 2 / 3),
                             (unsigned short)row, TitleTextBox::eTitleLeft),
      Glob::Below(UifStd::getRowGap(), outputFolderButton_));
   outputName_->setIdString("OutputName");
   // Tells the user that an empty box is allowed: collectOutFile then builds the name from the
   // first pair.
   outputName_->getTextBox()->setGhostLabel(UIString(WString(L"[ ") + UIString(FilmTexts::kNamedFromLists).getString() + L" ]"));
   outputName_->getTextBox()->setCharacters(L"*?\"/|><,'\\.:", 2);

   optionsButton_ = createChild<PushButton>(GlobCreationInfo(6 * row, PushButton::calcHeight()),
                                            Glob::UserBottomRight(0, -PushButton::calcHeight() - gap),
                                            UIString(UIString(FilmTexts::kOptions).getString() + L".."));
   optionsButton_->setIdString(kOptionsMsg);
   optionsButton_->requestCallback(kOptionsMsg, this);

   const Zb::Rectangle<int> listArea = listsGroup_->getUserArea();
   // The widget reaches the table through the adaptor, so code that changes table_ directly resets
   // and redraws the widget afterwards.
   TableWidget::InitArgs table(adaptor_.get(), listArea.width(), TableWidget::calcHeight(7, 0, 0), 0, row);
   tableWidget_ = listsGroup_->createChild<TableWidget>(table, Glob::UserTopLeft(0, 0));
   tableWidget_->setIdString("FilmLists");
   tableWidget_->setContextString(UIString(FilmTexts::kListPairs).getString());

   const int buttonWidth = 5 * row;
   const int buttonHeight = PushButton::calcHeight();
   // Places a button at an offset from the left or right edge of the lists group and routes its
   // message to this panel. With a row height of 20 and a gap of 5, the second button of each side
   // has the offset 5 * 20 + 5 = 105.
   auto makeButton = [&](const UIString& label, const char* id, const char* message, int x, bool fromRight) {
      const Glob::Placement at = fromRight ? Glob::UserBottomRight(x, 0) : Glob::UserBottomLeft(x, 0);
      Button* button = listsGroup_->createChild<PushButton>(GlobCreationInfo(buttonWidth, buttonHeight), at, label);
      button->setIdString(id);
      button->requestCallback(message, this);
      return button;
   };
   const UIString choose(UIString(FilmTexts::kAdd).getString() + L"..");
   oldButton_ = makeButton(choose, "OldLists", kOldListsMsg, 0, false);
   oldButton_->setContextString(UIString(FilmTexts::kChooseOldLists).getString());
   // Both clear messages must begin with "Clear", the prefix handleMessageEvent tests for.
   clearOldButton_ = makeButton(UIString(FilmTexts::kClearLists), "ClearOld", "ClearOld", buttonWidth + gap, false);
   clearNewButton_ = makeButton(UIString(FilmTexts::kClearLists), "ClearNew", "ClearNew", 0, true);
   newButton_ = makeButton(choose, "NewLists", kNewListsMsg, buttonWidth + gap, true);
   newButton_->setContextString(UIString(FilmTexts::kChooseNewLists).getString());
   updateDoItButton(false);
}

int FilmListsPanel::handleEvent(Event& event)
{
   // A message answered with 0 still goes on to StandardPanel, even when handleMessageEvent has
   // acted on it; only a 1 ends it here.
   if (event.type_ == eMessageEvent && handleMessageEvent(event.message_, event.sender_))
      return 1;
   return StandardPanel::handleEvent(event);
}

int FilmListsPanel::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   if (message == LightweightString<char>(doItMsg)) {
      // The request is swallowed even when there is nothing to make a list from.
      if (canMakeList())
         makeChangeList(false);
      return 1;
   }
   if (message == LightweightString<char>(kDoItNow)) {
      // No check for lists here, since this message follows an earlier request that has already
      // passed it.
      makeChangeList(true);
      return 1;
   }
   if (message == LightweightString<char>(kOptionsMsg)) {
      ChgOptionsTabs::open(*this, *options_, optionsWindow_);
      return 1;
   }
   if (message == LightweightString<char>(kOldListsMsg) || message == LightweightString<char>(kNewListsMsg)) {
      openBrowser(message == LightweightString<char>(kOldListsMsg) ? eOld : eNew);
      return 0;
   }
   // The handle is tested because the message may arrive when no browser is open, and
   // takeBrowserChoice uses it unchecked.
   if (message == LightweightString<char>(kBrowserChoiceMsg) && browser_.valid()) {
      takeBrowserChoice();
      return 0;
   }
   if (startsWith(message, "Clear")) {
      // The sending button decides the column, not the message text; any sender but the old-lists
      // button clears the new lists.
      clearLists(sender == clearOldButton_ ? eOld : eNew);
      return 0;
   }
   return 0;
}

void FilmListsPanel::draw()
{
   // Brings the button's state up to date without a redraw of its own, since the whole panel is
   // about to be painted.
   updateDoItButton(false);
   StandardPanel::draw();
}

void FilmListsPanel::openBrowser(uint8_t column)
{
   // The browser's message does not say which column it was opened for, so the column is
   // remembered here until the choice arrives.
   browserColumn_ = column;
   // One browser serves both columns, so an earlier one is removed before the new one takes its
   // handle.
   browser_.deleteGlob();
   const int row = UifStd::getRowHeight();
   FileBrowserBase::InitArgs args(outputFolderPref(),
                                  WidgetCallback(makeMessageCallback(this, this, kBrowserChoiceMsg), LightweightString<char>()),
                                  24 * row, 18 * row);
   args.title = UIString(column == eOld ? FilmTexts::kChooseOldLists : FilmTexts::kChooseNewLists).getString();
   args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   browser_.set(new FileBrowser(args));
}

void FilmListsPanel::takeBrowserChoice()
{
   const WString chosen = browser_->getSelectedFileW();
   // An empty selection adds nothing and leaves the preference alone, but the browser is closed
   // all the same.
   if (!chosen.empty()) {
      addLists({chosen}, browserColumn_, true);
      prefs().setPreference(kFolderPref, getPath(chosen));
   }
   // The browser goes after its own callback has returned.
   requestDeletion(browser_.get());
   // The deletion is already requested, so the handle is emptied to stop openBrowser or the
   // destructor from deleting the browser again.
   browser_.clear();
}

size_t FilmListsPanel::getNumNonEmptyFields(const oledb& table, int32_t field)
{
   size_t count = 0;
   for (size_t record = 0; record < table.getNumRecords(); ++record)
      if (!table.getField(record, field).empty())
         ++count;
   return count;
}

void FilmListsPanel::addLists(const std::vector<WString>& files, uint8_t column, bool redraw)
{
   if (files.empty())
      return;
   // After the column's last entry, so a list is never written over another.
   size_t next = 0;
   // Looks for the last record with a name or a path in this column, not the first gap. With
   // entries in records 0 and 2, next becomes 3 and record 1 stays empty.
   for (size_t record = 0; record < table_->getNumRecords(); ++record)
      if (!table_->getField(record, column).empty() || !table_->getField(record, column + 2).empty())
         next = record + 1;
   // Adds only the shortfall, because the other column may already have made the table longer.
   // With next at 3, two files and four records, 3 + 2 - 4 = 1 record is appended.
   if (table_->getNumRecords() < next + files.size())
      table_->appendRecords(next + files.size() - table_->getNumRecords());
   for (size_t i = 0; i < files.size(); ++i) {
      const size_t record = next + i;
      table_->setField(record, column + 2, toUTF8(files[i]));
      table_->setField(record, column, toUTF8(stripPathAndExt(files[i])));
      // Numbers shown to the user start at 1. A record that already exists for the other column
      // gets the same number again.
      table_->setField(record, 0, toUTF8(Zb::WStringFromInteger(int(record + 1))));
   }
   if (redraw && tableWidget_) {
      tableWidget_->resetView();
      tableWidget_->redraw();
   }
   updateDoItButton(redraw);
}

void FilmListsPanel::clearLists(uint8_t column)
{
   for (size_t record = 0; record < table_->getNumRecords(); ++record) {
      table_->setField(record, column, LightweightString<char>());
      table_->setField(record, column + 2, LightweightString<char>());
   }
   // Finds the end of the records that still have a path on either side. Only empty records after
   // it are deleted, so the lists of the other column keep their places. With three old lists and
   // one new one, clearing the old leaves one record.
   size_t used = 0;
   for (size_t record = 0; record < table_->getNumRecords(); ++record)
      if (!table_->getField(record, eOld + 2).empty() || !table_->getField(record, eNew + 2).empty())
         used = record + 1;
   if (table_->getNumRecords() > used)
      table_->deleteRecords(used, table_->getNumRecords() - used);
   prefs().setPreference(column == eOld ? kOldPref : kNewPref, L"");
   if (tableWidget_) {
      tableWidget_->resetView();
      tableWidget_->redraw();
   }
   updateDoItButton(true);
}

void FilmListsPanel::updateDoItButton(bool redraw)
{
   Button* doIt = getDoItButton();
   if (!doIt)
      return;
   // Goes by the number of records alone, which is why clearLists has to delete the empty ones at
   // the end.
   const bool active = table_->getNumRecords() > 0;
   // Set and redrawn only on a real change, as this runs at every draw.
   if (doIt->isActive() != active) {
      doIt->setActive(active);
      if (redraw)
         doIt->redraw();
   }
}

bool FilmListsPanel::canMakeList() const
{
   std::vector<CutListPair> pairs;
   // A record with a list on one side only still counts, since pairs are not filtered.
   getCutListsForChangeList(pairs);
   return !pairs.empty();
}

void FilmListsPanel::getCutListsForChangeList(std::vector<CutListPair>& pairs) const
{
   // Pairs the two columns record by record, with an empty path where a side is missing. The pairs
   // are appended, so callers start with an empty vector.
   for (size_t record = 0; record < table_->getNumRecords(); ++record)
      pairs.emplace_back(fromField(table_->getField(record, eOld + 2)), fromField(table_->getField(record, eNew + 2)));
}

FilmListsPanel::WString FilmListsPanel::getCDBFileForCutList(const WString& path)
{
   // An empty side gives the bare ".CDB", which the film library reads as no list.
   return stripExtension(path) + L".CDB";
}

void FilmListsPanel::getCDBsForChangeList(std::vector<CutListPair>& pairs) const
{
   getCutListsForChangeList(pairs);
   // Each path is replaced in place by that of its database, so "/lists/cut1.txt" becomes
   // "/lists/cut1.CDB". Pairs the caller had already put in would be converted too.
   for (CutListPair& pair : pairs)
      pair = CutListPair(getCDBFileForCutList(pair.first), getCDBFileForCutList(pair.second));
}

void FilmListsPanel::collectOutFile()
{
   // The box is missing if the widgets were not made, and the name is then treated as empty.
   WString name = outputName_ ? outputName_->getString() : WString();
   const WString extension = getExtension(name);
   if (!extension.empty())
      name = stripExtension(name);
   std::vector<CutListPair> pairs;
   getCutListsForChangeList(pairs);
   // The lists "/a/cut1.txt" and "/a/cut2.txt" give "cut1 to cut2". Only the first pair is used,
   // however many there are.
   if (name.empty() && !pairs.empty())
      name = stripPathAndExt(pairs[0].first) + L" to " + stripPathAndExt(pairs[0].second);
   name = validateFileName(name);
   // The typed extension decides between two kinds of file, whatever its case: "list.DOC" is
   // written as "list.doc", while any other extension, or none, ends as ".txt".
   const bool doc = extension.size() == 3 && std::towlower(wint_t(extension[0])) == L'd' &&
                    std::towlower(wint_t(extension[1])) == L'o' && std::towlower(wint_t(extension[2])) == L'c';
   // With no typed name and no lists there is no output file, and the folder preference is then
   // left as it is. This happens when an unused panel is closed.
   outputFile_ = name.empty() ? WString() : joinPaths(outputFolder_, name + (doc ? L".doc" : L".txt"));
   if (!outputFile_.empty())
      prefs().setPreference(kFolderPref, getPath(outputFile_));
}

void FilmListsPanel::collectUif()
{
   // Has to come before writeOptions, which stores the output and log file names set here.
   collectOutFile();
   logFile_ = logFileValue_;
   channelType_ = 1;
   channelCount_ = 1;
   writeOptions();
}

FilmListsPanel::WString FilmListsPanel::getOptionsFile()
{
   return getPrefsDirectory(0) + L"filmbox.opt";
}

void FilmListsPanel::readOptions()
{
   const WString file = getOptionsFile();
   if (OS()->fileMgr()->fileExists(file)) {
      // Cleared before reading so that no earlier value survives, and again after a failed read so
      // that a half-read file leaves nothing behind.
      options_->clear();
      if (!options_->readFromFile(file))
         options_->clear(); // an unparsable file is ignored (readFromFile logged it)
   }
   // Done after the file is read; the other way round, saved values would replace the switches.
   for (const char* key : kListSwitches)
      options_->set(key, "1");
   const int index = EditManager::ProjOpts().in("LOG_FILE");
   // A missing or empty project option leaves the log file value as it was.
   if (index >= 0 && !EditManager::ProjOpts().valueAt(index).empty())
      logFileValue_ = fromUTF8(EditManager::ProjOpts().valueAt(index));
}

void FilmListsPanel::writeOptions()
{
   bool allLists = true;
   for (const char* key : {"roll_list", "pull_list", "assembly_list", "optical_list"}) {
      // A missing key counts as off.
      const LightweightString<char> value = options_->read<LightweightString<char>>(key);
      allLists = allLists && !value.empty() && value != LightweightString<char>("0");
   }
   // The switch is the reverse of the test above: "0" when all four lists are on, "1" as soon as
   // one is off or missing.
   options_->set("some_lists", allLists ? "0" : "1");
   options_->set("PGM_ID", ZB_BUILD_VERSION);
   options_->set("PROJ_FILE", toUTF8(projectFile_));
   options_->set("PROJ_NAME", toUTF8(projectName_));
   options_->set("OUTPUT_FILE", toUTF8(outputFile_));
   options_->set("LOG_FILE", toUTF8(logFile_));
   options_->set("EDG_FILE", toUTF8(edgFile_));
   options_->set("CHAN_TYPE", toUTF8(Zb::WStringFromInteger(channelType_)));
   options_->set("CHAN_NUM", toUTF8(Zb::WStringFromInteger(channelCount_)));
   // The preferences folder may not exist yet, and the options file is written into it next.
   OS()->fileMgr()->createDirectory(getPrefsDirectory(0));
   if (!options_->dump(getOptionsFile()))
      LogStringW(WString(L"Change-list options not written to ") + getOptionsFile() + L"\n");
   // Project options need an open project, and the panel may also be saving on its way out.
   if (!EditManager::inLobby())
      EditManager::setProjOpt("LOG_FILE", toUTF8(logFile_));
}

// Makes the change list from the current pairs. Without force, outfile_uif_report may hold the
// work back, and the kDoItNow message then starts this method again from the top with force set.
void FilmListsPanel::makeChangeList(bool force)
{
   // Comes first because the output file name and the options used below are set by it.
   collectUif();
   if (outfile_uif_report(outputFile_, force, this, kDoItNow, 6, 0, 0) != 0)
      return;
   const Glib::UpdateDeferrer defer(canvas());
   FilmLoggerPanel::InitArgs args;
   args.placement = Glob::Centre(0, 0, GlobPlacement::eCentreOnRoot);
   FilmLoggerPanel* logger = GlobManager::create<FilmLoggerPanel>(args);
   std::vector<CutListPair> pairs;
   getCDBsForChangeList(pairs);
   // The list is made even if the logger could not be created; it then gets an empty log, and the
   // result is not shown.
   const LoggerHandle log(logger ? logger->getLog() : Zb::Ptr<iTaskLog>());
   const LightweightString<char> error = mr_make_changelist(pairs, outputFile_, *options_, log);
   if (!logger)
      return;
   // An empty error text means success. The written file is added to the logger only in that case.
   if (!error.empty()) {
      logger->logFailure(fromUTF8(error));
      return;
   }
   logger->write(UIString(FilmTexts::kChangeListWritten).getString().substitute(WString(L"$FILE$"), outputFile_),
                 iTaskLog::eSuccess);
   logger->addFile(outputFile_);
}
