/*
 * Checks the editing commands against a tab-separated table of what each should register and do.
 * readTable parses the table and table() shares the rows among the tests. Some tests compare the
 * records in CommandMap with the rows; another switches preferences off and looks for commands
 * that should then be absent. The last group runs each row by name in a small world built by
 * EditingCommandRuns, and judges it by a journal line or by the state left behind, as listed in
 * runs(). The table and runs() must therefore change together.
 */
#include "EditingWorld.h"
#include "outside/editing/CelEventPair.h"
#include "outside/editing/EditContent.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/editorpanels/Timeline.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/KeybindingManager.h"
#include "uif/uifbind/EditingActions.h"
#include "uif/uifbind/EditingCommands.h"
#include "uif/uifbind/NudgePanel.h"

#include "support/FreshProcess.h"

#include <gmock/gmock.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

using namespace ZbTest;

namespace {

// One row of the table fixture.
struct TableRow
{
   // Used only in test names and listings; runs are looked up by name, not by number.
   int no = 0;
   std::string name;
   std::string function;
   std::vector<std::string> texts;                  // resource ids, or "\"text\"" for literal text
   std::vector<std::pair<uint32_t, uint32_t>> keys; // companion, key
   // flags[i] belongs to keys[i], and the tests index both with one counter, so a row needs at
   // least as many flags as keys.
   std::vector<char> flags;                         // '0' in force, 'e' editing console button, 'x' other console button
   // Kept as text so that "-" can stand beside the numbers; checkEveryRow turns the registered
   // scope into text to compare them.
   std::string scope;                               // "-" for a name-and-function row
   std::string condition;
};

// Empty text gives no parts, and a trailing separator adds none: "a,b," gives two parts. An empty
// part in the middle is kept, so "a,,b" gives three.
std::vector<std::string> split(const std::string& text, char separator)
{
   std::vector<std::string> parts;
   if (text.empty())
      return parts;
   std::stringstream in(text);
   for (std::string part; std::getline(in, part, separator);)
      parts.push_back(part);
   return parts;
}

std::vector<TableRow> readTable()
{
   std::vector<TableRow> rows;
   // A file that can't be opened raises no error here and simply yields no rows; the row count
   // asserted in checkEveryRow is what notices it.
   std::ifstream in(ZB_COMMAND_TABLE);
   for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#')
         continue;
      std::vector<std::string> cells;
      std::stringstream cellsIn(line);
      for (std::string cell; std::getline(cellsIn, cell, '\t');)
         cells.push_back(cell);
      // Reading cells with getline drops an empty last cell, so a row without a condition arrives
      // with seven. Padding to eight lets the fixed indexes below work on short rows; cells past
      // the eighth are dropped.
      cells.resize(8);
      TableRow row;
      // A line that is neither empty nor a '#' comment must start with a number, since stoi throws
      // on anything else.
      row.no = std::stoi(cells[0]);
      row.name = cells[1];
      row.function = cells[2];
      row.texts = split(cells[3], ',');
      // Keys are hexadecimal, with an optional companion before a plus sign: "6B+6C" becomes the
      // pair (0x6B, 0x6C), while "7A" alone becomes (0, 0x7A). Companion 0 thus means that no
      // other key is held.
      for (const std::string& key : split(cells[4], ';')) {
         const size_t plus = key.find('+');
         if (plus == std::string::npos)
            row.keys.emplace_back(0, std::stoul(key, nullptr, 16));
         else
            row.keys.emplace_back(std::stoul(key.substr(0, plus), nullptr, 16), std::stoul(key.substr(plus + 1), nullptr, 16));
      }
      // Only the first character of a flag counts.
      for (const std::string& flag : split(cells[5], ';'))
         row.flags.push_back(flag[0]);
      row.scope = cells[6];
      row.condition = cells[7];
      rows.push_back(row);
   }
   return rows;
}

// Shown as its number and name in test listings.
void PrintTo(const TableRow& row, std::ostream* out)
{
   *out << row.no << " " << row.name;
}

// The rows are read on the first call and live until the program ends. A function-local static is
// ready whenever it is asked for, including when googletest expands the parameterized suite below
// before any test runs.
const std::vector<TableRow>& table()
{
   static const std::vector<TableRow> rows = readTable();
   return rows;
}

// Registers the commands, with a "RenderPanel" type so that the render row exists.
void registerAll()
{
   GlobManager::registerUiComponentType(
      "RenderPanel", [](GlobCreationInfo*) -> Glob* { return nullptr; }, true);
   registerEditingCommands();
}

CommandMapRec record(const std::string& name)
{
   // The failure is reported with EXPECT because an ASSERT can't be used in a function that
   // returns a value. For an unknown name the caller therefore goes on with a default-constructed
   // record, and its own checks may fail as well.
   CommandMapRec rec;
   EXPECT_TRUE(CommandMap::instance()->findCommand(name.c_str(), rec)) << name << " is not registered";
   return rec;
}

// The record of every row against the table, with the editing console's buttons in force
// or not.
void checkEveryRow(bool editButtonsInForce)
{
   // Without this count an empty or shortened table would pass, because the loop below would have
   // less to compare. The ASSERT leaves only this helper, not the test that called it.
   ASSERT_EQ(table().size(), 146u);
   for (const TableRow& row : table()) {
      SCOPED_TRACE(row.name);
      const CommandMapRec rec = record(row.name);
      // Parentheses in the function cell mark a command that takes no context. Such commands share
      // one redirector as their function and carry a non-zero data word; the others have a
      // function of their own and the data word 0.
      const bool contextless = row.function.find("()") != std::string::npos;
      EXPECT_EQ(rec.function_.fn_ == &Cmd::Function::contextlessCommandRedirector, contextless);
      EXPECT_EQ(rec.function_.data_ != 0, contextless) << "a function with a context has the data word 0";
      // These rows registered a name and a function and nothing more, so their keys, scope and
      // group must be at their empty values. Skipping the rest also keeps the text checks, which
      // index three texts, away from them.
      if (row.scope == "-") {
         EXPECT_TRUE(rec.defaultKeys_.empty());
         EXPECT_EQ(rec.scope_, 0u);
         EXPECT_EQ(rec.presentation_.group_.getResId(), kNoResId);
         continue;
      }
      EXPECT_EQ(std::to_string(rec.scope_), row.scope);
      const UIString* texts[3] = {&rec.presentation_.name_, &rec.presentation_.description_, &rec.presentation_.group_};
      for (size_t i = 0; i < 3; ++i) {
         // A literal is compared without its quotes: "Mark" with quotes has six characters, and
         // substr(1, 4) leaves the four inside. Because the cell is split at commas, a literal
         // can't contain one. Anything unquoted must be a numeric resource id.
         if (row.texts[i][0] == '"') {
            EXPECT_EQ(narrow(texts[i]->getString()), row.texts[i].substr(1, row.texts[i].size() - 2));
         } else {
            EXPECT_EQ(texts[i]->getResId(), std::stoi(row.texts[i])) << "text " << i;
         }
      }
      // A full command without keys is still registered with one item, an empty key event with
      // flag 1. That differs from a name-and-function row, whose key list has no items at all.
      if (row.keys.empty()) {
         ASSERT_EQ(rec.defaultKeys_.size(), 1u) << "the single empty item";
         EXPECT_EQ(rec.defaultKeys_[0].flag_, 1);
         EXPECT_EQ(rec.defaultKeys_[0].key_, ComplexKeyboardEvent());
         continue;
      }
      ASSERT_EQ(rec.defaultKeys_.size(), row.keys.size());
      for (size_t i = 0; i < row.keys.size(); ++i) {
         const MapItem& item = rec.defaultKeys_[i];
         EXPECT_EQ(item.key_, ComplexKeyboardEvent(row.keys[i].first, row.keys[i].second, 0)) << "item " << i;
         // A registered flag of 0 means in force and 1 means not. So '0' always expects 0 and 'x'
         // always expects 1, while 'e' expects 0 only when the caller says the editing console's
         // buttons are in force.
         const int flag = row.flags[i] == '0' ? 0 : row.flags[i] == 'x' ? 1 : editButtonsInForce ? 0 : 1;
         EXPECT_EQ(item.flag_, flag) << "item " << i << " (" << row.flags[i] << ")";
      }
   }
}

} // namespace

TEST(EditingCommandTable, EveryRowIsRegisteredWithItsFunctionTextsScopeAndKeys)
{
   registerAll();
   checkEveryRow(false);
}

TEST(EditingCommandTable, TheEditingConsoleButtonsAreInForceOnlyWithAllowConsoleEditKeyMap)
{
   inFreshProcess([] {
      // The setting has to be in place before registerAll, because the flags under test are those
      // given at registration. It is removed afterwards even when checkEveryRow stops at an
      // ASSERT, since that returns only from the helper.
      GlobalConfig().setValue("", "AllowConsoleEditKeyMap", 1);
      registerAll();
      checkEveryRow(true);
      GlobalConfig().removeValue("", "AllowConsoleEditKeyMap");
   });
}

TEST(EditingCommandTable, TheTableHasItsCountsOfFormsKeysAndScopes)
{
   registerAll();
   // Counts taken from the registered records rather than from the table's cells, so a change in
   // how commands are registered shows up here as a changed total.
   int single = 0, vector = 0, nameOnly = 0, keyed = 0;
   std::map<unsigned, int> scopes;
   for (const TableRow& row : table()) {
      const CommandMapRec rec = record(row.name);
      if (rec.defaultKeys_.empty())
         ++nameOnly;
      else {
         // A command without keys counts as single, because it holds the one empty item. Name-only
         // rows are left out of the scope counts, though their scope is 0 too.
         ++(rec.defaultKeys_.size() >= 2 ? vector : single);
         ++scopes[rec.scope_];
      }
      // Counts a row once however many keys it has; a record whose items hold only key 0, or that
      // has no items, adds nothing.
      keyed +=
         std::any_of(rec.defaultKeys_.begin(), rec.defaultKeys_.end(), [](const MapItem& item) { return item.key_.key_ != 0; });
   }
   // The totals have to agree with each other: 112 + 31 + 3 makes the 146 rows, and the scopes' 5
   // + 132 + 6 makes the 143 that are not name-only. Adding a command means updating both sums.
   EXPECT_EQ(single, 112);
   EXPECT_EQ(vector, 31);
   EXPECT_EQ(nameOnly, 3);
   EXPECT_EQ(keyed, 69);
   EXPECT_EQ(scopes, (std::map<unsigned, int>{{0, 5}, {2, 132}, {3, 6}}));
}

TEST(EditingCommandTable, EveryKeyInForceFindsItsCommand)
{
   registerAll();
   for (const TableRow& row : table()) {
      for (size_t i = 0; i < row.keys.size(); ++i) {
         // Keys registered out of force aren't expected to lead to their command, so they are
         // passed over.
         if (row.flags[i] != '0')
            continue;
         // The lookup gives one name for a companion and key, so two differently named rows that
         // both hold the same pair in force would make one of them fail here.
         EXPECT_EQ(
            std::string(KeybindingManager::instance()->findCommandBoundToKey(row.keys[i].first, row.keys[i].second, 0).c_str()),
            row.name)
            << std::hex << row.keys[i].first << "+" << row.keys[i].second;
      }
   }
}

TEST(EditingCommandTable, ConditionalRowsExistOnlyWhileTheirPreferenceIsOn)
{
   // The first four cases register the panel type, so that a missing row can only be put down to
   // the preference. The last leaves the preference alone and omits the type instead.
   const struct
   {
      const char* preference;
      const char* row;
      bool renderPanelType;
   } cases[] = {
      {"Behaviour : Advanced Video", "Cycle Effect Inputs", true},
      {"Behaviour : Film", "StepSequence", true},
      {"Behaviour : Visible clipboard", "SourceClipboard", true},
      {"Behaviour : Rendering", "Render", true},
      {nullptr, "Render", false}, // no "RenderPanel" type: no row, whatever the preference
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.row);
      inFreshProcess([&] {
         // Switched off before registering, since the condition decides whether the row is added
         // at all. This test calls registerEditingCommands itself, because registerAll would
         // supply the panel type in the last case too.
         if (c.preference)
            prefs().setPreference(c.preference, false);
         if (c.renderPanelType)
            GlobManager::registerUiComponentType(
               "RenderPanel", [](GlobCreationInfo*) -> Glob* { return nullptr; }, true);
         registerEditingCommands();
         EXPECT_FALSE(CommandMap::instance()->exists(c.row));
         // The rows around it stay.
         EXPECT_TRUE(CommandMap::instance()->exists("SaveCurrentFrame"));
         EXPECT_TRUE(CommandMap::instance()->exists("MacroStart"));
         // "SourceClipboard" is conditional as well, so it should be absent in its own case and
         // present in the other four.
         EXPECT_EQ(CommandMap::instance()->exists("SourceClipboard"), std::string(c.row) != "SourceClipboard");
         if (c.preference)
            prefs().removePreference(c.preference);
      });
   }
}

// Running every row by name in a small world: a source clip with marks and two cues, a
// record sequence (the play machine) with marks, a cue, a viewer and a timeline.
class EditingCommandRuns : public EditingWorld
{
protected:
   void SetUp() override
   {
      EditingWorld::SetUp();
      previous = view(L"Previous");
      source = view(L"Source clip");
      // The marks are set on a local module, which has to be handed back with setEditModule before
      // the view shows them. The record below is prepared in the same way.
      EditModule marks = source->getEditModule();
      marks.markAllAt(NumRange(1, 3), false);
      source->setEditModule(marks, true);
      source->getEdit()->content().addCue(2);
      source->getEdit()->content().addCue(4);
      record = view(L"Record", 1, 2);
      record->getEdit()->content().setLogType(eLogSequence);
      record->getEdit()->setImported(true);
      EditModule recordMarks = record->getEditModule();
      recordMarks.markAllAt(NumRange(2, 4), false);
      // Time 5 lies outside the marks at 2 and 4, so a command that moves a mark to the current
      // time, or the time to a mark, leaves a value that wasn't there before.
      recordMarks.setCurrentTime(5);
      record->setEditModule(recordMarks, true);
      record->getEdit()->content().addCue(6);
      viewer = new EditGlob(record);
      StripView::make(record);
      // The earlier source is set first and then replaced by machines(), which gives
      // "switchToLastSource" something to go back to. In the other order that row would have no
      // such history.
      Vob::setSourceMachine(previous);
      machines(source, record, record);
   }

public:
   // Public because the checks in runs() are free lambdas that receive the fixture by reference
   // and read these directly.
   Zb::Ptr<Vob> previous, source, record;
   EditGlob* viewer = nullptr;
};

namespace {

// What running a row by name does: a journal line, or a state found afterwards.
using Check = std::function<bool(EditingCommandRuns&)>;
// One expectation for one command. The constructor takes a plain string, so most entries need only
// their journal line; a check, a preparation and a call type follow when a row needs them. When a
// check is given, the expected line is ignored.
struct CommandRun
{
   CommandRun(const char* e, Check c = nullptr, std::function<void(EditingCommandRuns&)> b = nullptr,
       Cmd::eCallType t = Cmd::eSingleCall)
      : expected(e), check(std::move(c)), before(std::move(b)), callType(t)
   {
   }
   const char* expected; // a journal line starting so
   Check check;          // or a state to find afterwards
   std::function<void(EditingCommandRuns&)> before;
   Cmd::eCallType callType;
};

// The run of every row of the table, by the row's name.
const std::map<std::string, CommandRun>& runs()
{
   // The empty text is never matched, because DoesItsWork prefers the check. On its own it would
   // prove nothing, as any journal line starts with an empty string.
   auto state = [](Check check) { return CommandRun("", std::move(check)); };
   auto after = [](std::function<void(EditingCommandRuns&)> before, const char* expected) {
      return CommandRun(expected, nullptr, std::move(before));
   };
   // Compares exactly, which suits the whole-number mark times 2 and 4 that it is used with.
   auto time = [](double t) { return [t](EditingCommandRuns& w) { return w.record->getCurrentTime() == t; }; };
   // Selects the segments on the video and audio tracks of the record, giving the deactivating
   // commands something to work on.
   auto selectSegments = [](EditingCommandRuns& w) {
      std::vector<std::pair<IdStamp, IdStamp>> all;
      for (const IdStamp& track : w.record->getEdit()->content().getChanIds(eChanVideoAndAudio, 15))
         for (CelIterator s(w.record->getEdit(), track); s.valid(); ++s)
            all.emplace_back(track, s.pair().segmentId());
      w.record->selectSegments(all);
   };
   // Leaves one segment inactive and selected, so that the activating commands have a change to
   // make.
   auto deactivateOne = [](EditingCommandRuns& w) {
      const IdStamp track = w.record->getEdit()->content().getId(0);
      CelIterator(w.record->getEdit(), track).pair().setActive(false);
      w.record->selectSegments({{track, CelIterator(w.record->getEdit(), track).pair().segmentId()}});
   };
   auto picture = [](const char* name) {
      return [name](EditingCommandRuns&) { return std::filesystem::exists(std::string(getenv("HOME")) + "/Pictures/" + name); };
   };
   // Many numbers follow from SetUp: from time 5 a nudge of 0.04 gives 5.04 or 4.96, ten nudges
   // give 5.4 or 4.6, and the cut covers the marks 2 to 4. Play speeds are in units where 1024 is
   // normal, so half is 512 and backwards is negative. The map outlives this call, so its lambdas
   // must capture by value. A name entered twice is kept once, which EveryRowHasARun then sees as
   // a short count.
   static const std::map<std::string, CommandRun> byName = {
      {"Nudge forward", {"Vob::setCurrentTimeTrim(5.04, false, true)"}},
      {"Nudge back", {"Vob::setCurrentTimeTrim(4.96, false, true)"}},
      {"Jump forward", {"Vob::setCurrentTimeTrim(6, true, true)"}},
      {"Jump back", {"Vob::setCurrentTimeTrim(0, true, true)"}},
      {"Jump to start", {"Vob::setTimeToFirstEvent"}},
      {"Jump to end", {"Vob::setTimeToLastEvent"}},
      {"nudge10forward", {"Vob::setCurrentTimeTrim(5.4, false, true)"}},
      {"nudge10backward", {"Vob::setCurrentTimeTrim(4.6, false, true)"}},
      {"Next cut", {"Vob::setTimeToNextEvent(1)"}},
      {"Prev cut", {"Vob::setTimeToPrevEvent(1)"}},
      {"QueryNudgeForwards", state([](auto&) { return NudgePanel::openPanel() && NudgePanel::openPanel()->direction() == 0; })},
      {"QueryNudgeBackwards", state([](auto&) { return NudgePanel::openPanel() && NudgePanel::openPanel()->direction() == 1; })},
      {"GoToMarkIn", state(time(2))},
      {"GoToMarkOut", state(time(4))},
      {"Console.Play", {"UifPlayManager::ispeed(1024)"}},
      {"Console.Stop", {"UifPlayManager::stopPlay(false)"}},
      {"Console.Play backwards", {"UifPlayManager::ispeed(-1024)"}},
      {"Console.ShuttleInc", {"handlers_software_shuttle_increment"}},
      {"Console.ShuttleDec", {"handlers_software_shuttle_decrement"}},
      {"playHalf", {"UifPlayManager::ispeed(512)"}},
      {"play2x", {"UifPlayManager::ispeed(2048)"}},
      {"playBackwards2x", {"UifPlayManager::ispeed(-2048)"}},
      {"playBackwardsHalf", {"UifPlayManager::ispeed(-512)"}},
      {"TogglePlay", {"UifPlayManager::playGroup(1)"}},
      {"TogglePlayReverse", {"UifPlayManager::ispeed(-1024)"}},
      {"PlayFasterFwd", {"UifPlayManager::ispeed(1024)"}},
      {"PlayFasterRev", {"UifPlayManager::ispeed(-1024)"}},
      {"Preview", {"Vob::setPreviewing(true, true)"}},
      {"toggleUserPlaySpeed", {"toggle_user_play_speed"}},
      {"Playback media quality", {"DecodeFormat::setDefault"}},
      {"TwinPreview", {"TransitStatus::Manager::twinPreview"}},
      {"Console.Uncue", {"Vob::deleteCue(none)"}},
      {"Add cue", {"Vob::addCue(5)"}},
      {"toggleCue", {"EditManager::makeBackup"}},
      {"addCueNoDialogue", {"EditModifier"}},
      {"Mark", state([](auto& w) { return w.record->getEditModule().getMarkTime(1) == 5; })},
      {"Unmark", state([](auto& w) { return !w.record->getEditModule().isMarked(); })},
      {"Console.Swap", {"Vob::exchangeCurrentAndMark(65535)"}},
      {"Console.Mark All", {"Vob::setMarkTime(65535, 10, 1)"}},
      {"markOutPlayMachine", state([](auto& w) { return w.record->getEditModule().getMarkTime(2) == 5; })},
      {"MarkSeg", {"Vob::setMarkTime(null, 0, 10)"}},
      {"selectNudgeLeft", {"Vob::setCurrentTimeTrim(4.96, false, true)"}},
      {"selectNudgeright", {"Vob::setCurrentTimeTrim(5.04, false, true)"}},
      {"selectRight", {"Vob::setTimeToNextEvent"}},
      {"selectLeft", {"Vob::setTimeToPrevEvent"}},
      {"selectStart", {"Vob::setTimeToFirstEvent"}},
      {"selectEnd", {"Vob::setTimeToLastEvent"}},
      {"Insert", {"insert_edit(3, 0x847)"}},
      {"Replace", {"replace_edit(false)"}},
      {"Delete", {"cut_edit"}},
      {"Remove", {"move_edit"}},
      {"Console.Undo", {"Vob::undoRequest"}},
      {"Console.Redo", {"Vob::redoRequest"}},
      {"Console.Backwards Insert", {"insert_edit(14, 0x847)"}},
      {"Console.Backtime", {"backwards_replace_edit"}},
      {"Console.Switch", state([](auto& w) { return Vob::getPlayMachine() == w.source; })},
      {"Undo", {"Vob::undoRequest"}},
      {"Redo", {"Vob::redoRequest"}},
      {"ReplaceAndJump", {"replace_edit(true)"}},
      {"InsertAndJump", {"insert_edit(14, 0x847)"}},
      {"Empty Cut", {"Vob::performEdit(none, none, none, 4, 0x847, true)"}},
      {"SyncedInsertAndJump", {"insert_edit(14, 0xC47)"}},
      {"edit_track_move", {"track_move_edit"}},
      {"edit_track_swap", {"track_swap_edit"}},
      {"edit_track_copy", {"track_copy_edit"}},
      {"fill!", {"vari_edit"}},
      {"CopyToClipboard", {"Editor::apply"}},
      {"InsertClipboard", {"Editor::apply"}},
      {"CutToClipboard", {"Vob::performEdit(none, 2, 4, 4, 0x847, true)"}},
      {"ReplaceClipboard", {"Editor::apply"}},
      {"RemoveSegment", {"removeSegment"}},
      {"DeleteSegment", {"removeSegment"}},
      {"CloseGaps", {"closeGaps"}},
      {"DeleteSelectedSegs", {"Vob::deleteSelectedSegments(true, 7)"}},
      {"RemoveSelectedSegs", {"Vob::deleteSelectedSegments(false, 7)"}},
      {"InsertClipboard2", {"Editor::apply"}},
      {"ReplaceClipboard2", {"Editor::apply"}},
      {"SyncedInsert", {"insert_edit(3, 0xC47)"}},
      {"DeleteSelection", {"cut_edit"}},
      {"copyMarkedSection", {"EditGlob::popOutCopy(2, false, true)"}},
      {"Simplify", {"Vob::simplify"}},
      {"makeSubClip", {"edcopy_general_copy_range"}},
      {"makeSync", {"edcopy_general_copy_range"}},
      {"switchToSource", state([](auto& w) { return Vob::getPlayMachine() == w.source; })},
      {"switchToRecord",
       {"", [](auto& w) { return Vob::getPlayMachine() == w.record; }, [](auto& w) { set_console_focus(w.source.get()); }}},
      {"switchToLastSource", state([](auto& w) { return Vob::getPlayMachine() == w.previous; })},
      {"deactivateSelectedSegments", after(selectSegments, "Vob::makeBackup")},
      {"activateSelectedSegments", after(deactivateOne, "Vob::makeBackup")},
      {"toggleActivateSelectedSegments", after(selectSegments, "Vob::makeBackup")},
      {"activateAllSegments", after(deactivateOne, "Vob::makeBackup")},
      {"AddVideoTrack", {"Vob::addChannel(1, 0, 0, 1, true, true)"}},
      {"AddAudioTrack", {"Vob::addChannel(2, 0, 32768, 1, false, true)"}},
      {"showAddTracksPanel", {"ChanTool::ChanTool"}},
      {"EnableAllTracks", {"Vob::setSelected(65535, true)"}},
      {"EnableNoTracks", {"Vob::setSelected(65535, false)"}},
      {"InertEnabledTracks", state([](auto& w) { return w.record->firstSelectedChannel(eChanAny, 15) == 0x8000; })},
      {"ToggleSelectAll", {"Vob::setSelected(65535, false)"}},
      {"Zoom in", {"StripView::zoom_in"}},
      {"Zoom out", {"StripView::zoom_out"}},
      {"Zoom Toggle", after([](auto& w) { w.record->setViewRegion(NumRange(2, 4), true); }, "Vob::setViewRegion(0, 10)")},
      {"pop_out_original", {"EditGlob::popOutOriginal(0)"}},
      {"Slip Shot", {"Vob::consoleUnjoin(12, none, 0)"}},
      {"Slide Shot", {"Vob::consoleUnjoin(13, none, 0)"}},
      {"Trim Last Out", {"Vob::consoleUnjoin(9, none, 0)"}},
      {"Trim In", {"Vob::consoleUnjoin(2, none, 0)"}},
      {"Trim Out", {"Vob::consoleUnjoin(3, none, 0)"}},
      {"Trim Next In", {"Vob::consoleUnjoin(10, none, 0)"}},
      {"Join/Unjoin", {"Vob::toggleSelectAll"}},
      {"rejoinAll", after([](auto& w) { w.record->setAnyUnjoinedCuts(true); }, "Vob::toggleSelectAll")},
      {"Move Cut", {"Vob::consoleUnjoin(9, none, 0)"}},
      {"AlignMarks1", {"Vob::alignMarks(2)"}},
      {"AlignMarks2", {"Vob::alignMarks(1)"}},
      {"SlipMulticamSyncLeft", {"Vob::setCurrentTimeTrim(4.96, false, true)", nullptr, nullptr, Cmd::eStartCall}},
      {"SlipMulticamSyncRight", {"Vob::setCurrentTimeTrim(5.04, false, true)", nullptr, nullptr, Cmd::eStartCall}},
      {"Next keyframe", {"CompoundEffectMonitor::moveToAdjacentKeyframe(true)"}},
      {"Prev keyframe", {"CompoundEffectMonitor::moveToAdjacentKeyframe(false)"}},
      {"DumpReclaimables", {"makeMessage"}},
      {"Cycle Effect Inputs", {"FXEditor::cycleAliasedTrack"}},
      {"SaveCurrentFrame", state(picture("Record.png"))},
      {"SaveFocusImage", state(picture("Record.png"))},
      {"MakeProjectBackup", {"ProjectBackupPanel::make"}},
      {"showKeyBindingPanel", {"KeyBindingPanel::create"}},
      {"TileToViewer", {"TileView::tileToViewer"}},
      {"Unrender All", {"makeCopyAndUnrenderAll"}},
      {"Add UTR audio fades", {"AudCel::setFadeType"}},
      {"ED2 for focus", state([](auto& w) {
          // The file is looked for under the record's own cookie, so an .ed2 file written for
          // another edit doesn't satisfy the check.
          return std::filesystem::exists(std::string(getenv("HOME")) + "/Documents/" + w.record->getCookie().asString().c_str() +
                                         ".ed2");
       })},
      {"StepSequence", {"EditGlob::stepSequenceNumber"}},
      {"SourceClipboard", {"revealLogInBinView"}},
      {"Render", {"makeRenderPanel(-1234, -1234)"}},
      {"MacroStart", {"EditView::setStillsEnabled(false)"}},
      {"MacroEnd", after([](auto&) { macroStart(); }, "EditView::setStillsEnabled(true)")},
      {"createSequenceVariants", {"SequenceExportTestsTask::createSequenceVariants"}},
      {"exportAllSequenceVariants", {"SequenceExportTestsTask::queue"}},
      {"exportSelectedSequenceVariants", {"SequenceExportTestsPanel"}},
      {"NewSequenceCurrentSettings", {"createEmptyEdit"}},
      {"NewSequenceChooseSettings", {"MakeEmptySequencePanel::make"}},
      {"MakeSequenceCopy", {"makeSequenceFromClip"}},
      {"SelectAllSegments", {"Vob::selectSegments(3)"}},
      {"DeselectAllSegments", {"Vob::clearSelectedSegments"}},
      {"SpeedSequenceSegment", {"VarispeedPanel::show"}},
      {"ClearIn", state([](auto& w) { return !w.record->getEditModule().isMarked(1) && w.record->getEditModule().isMarked(2); })},
      {"ClearOut",
       state([](auto& w) { return w.record->getEditModule().isMarked(1) && !w.record->getEditModule().isMarked(2); })},
      {"GoToNextCueMarker", {"Vob::setTimeToNextEvent(4)"}},
      {"GoToPreviousCueMarker", {"Vob::setTimeToPrevEvent(4)"}},
      {"ClearAllCueMarkers", state([](auto& w) { return w.source->getEdit()->content().getNumCuePoints() == 0; })},
      {"MinimiseAllTracks", {"StripView::minimiseTrack"}},
   };
   return byName;
}

} // namespace

TEST_F(EditingCommandRuns, EveryRowHasARun)
{
   // The two checks work as a pair: the loop finds rows without a run, and the equal sizes find
   // runs whose row has gone from the table.
   EXPECT_EQ(runs().size(), table().size()) << "one run for every row";
   for (const TableRow& row : table())
      EXPECT_EQ(runs().count(row.name), 1u) << row.name;
}

class EveryRowRunByName : public EditingCommandRuns, public testing::WithParamInterface<TableRow>
{};

TEST_P(EveryRowRunByName, DoesItsWork)
{
   const TableRow& row = GetParam();
   const auto found = runs().find(row.name);
   ASSERT_NE(found, runs().end());
   const CommandRun& r = found->second;
   // The preparation comes before the journal is cleared, so lines it causes itself can't pass for
   // the command's work.
   if (r.before)
      r.before(*this);
   Journal::clear();
   run(row.name.c_str(), r.callType);
   // A journal expectation is met by any line that begins with the text, wherever it stands among
   // the others, so extra lines do no harm.
   if (r.check) {
      EXPECT_TRUE(r.check(*this));
   } else {
      EXPECT_THAT(Journal::lines(), testing::Contains(testing::StartsWith(r.expected)));
   }
   // Running this row leaves a macro started; it is ended here so that it doesn't carry over into
   // the next test. The "MacroEnd" row is the reverse, starting one in its preparation.
   if (row.name == "MacroStart")
      macroEnd();
}

namespace {

// Each row's test is named for its number and name, in the letters and digits a test name
// may hold.
std::string rowTestName(const testing::TestParamInfo<TableRow>& info)
{
   // A row numbered 7 and named "fill!" becomes Row7_fill_. The number keeps names apart that
   // would become equal once their punctuation is replaced.
   std::string name = "Row" + std::to_string(info.param.no) + "_";
   // The cast matters because isalnum is undefined for a negative char other than EOF.
   for (const char c : info.param.name)
      name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
   return name;
}

} // namespace

// Makes one test per row, each with a newly built fixture, so marks, cues and times changed by one
// command don't reach the next row's views.
INSTANTIATE_TEST_SUITE_P(EditingCommandRuns, EveryRowRunByName, testing::ValuesIn(table()), rowTestName);
