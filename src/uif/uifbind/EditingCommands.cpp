/*
 * Fills the command map with the editing commands and implements the play speed and proxy level
 * ones. registerEditingCommands is the entry: it adds the numbered families (tracks, play speeds,
 * live cuts) and then walks the kRows table, where each row names a command, its function, texts,
 * scope, default keys and the condition for registering it. Preferences, string resources and the
 * channel limits are read on the way, so they must be ready before the call. A later key press
 * reaches the function through the Cmd::Function stored in the map, which can carry a number for
 * the function to read from its context.
 */
#include "uif/uifbind/EditingCommands.h"

#include "misc/ResourceStrings.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/media/PlayFileCache.h"
#include "outside/media/UifPlayManager.h"
#include "outside/plugins/DecodeFormat.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/StringConversion.h"
#include "project/texts/CardPageTexts.h"
#include "project/texts/CardSettingsTexts.h"
#include "project/texts/EditorTexts.h"
#include "project/texts/LayoutTexts.h"
#include "project/texts/LobbyTexts.h"
#include "project/texts/TitleWidgetTexts.h"
#include "project/texts/TutorialTexts.h"
#include "uif/uifbind/EditingActions.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// What decides whether a row is registered (preferences read with the default true).
enum eCondition : uint8_t
{
   // Has no case of its own in conditionHolds and is covered by the default there.
   eAlways,
   eAdvancedVideo,    // "Behaviour : Advanced Video"
   eFilm,             // "Behaviour : Film"
   eVisibleClipboard, // "Behaviour : Visible clipboard"
   // The panel is tested first, so the preference is not read when no such panel can be made.
   eRendering         // a "RenderPanel" can be made, then "Behaviour : Rendering"
};

// Which record constructor a row uses.
enum eForm : uint8_t
{
   // Such a command gets no texts, scope or keys in the map; whatever the row holds in those
   // fields is ignored.
   eNameOnly, // name and function
   // Just items[0] is looked at. A key in a later slot of such a row would be dropped without
   // notice.
   eOneItem,  // one item (the empty item when the row has no key)
   // Slots with key 0 are left out, so a row may fill fewer than four.
   eItems     // two or more items
};

// The kinds of default key: a key in force, a console button in force only when
// "AllowConsoleEditKeyMap" is set, a console button recorded but never in force.
enum eKeyKind : char
{
   // Must stay the first value: slots a row leaves out are filled with zeros and so become a kKey
   // with key 0, which counts as no key.
   kKey,
   // The choice is made once, when the row is registered, from the flag that
   // registerEditingCommands passes down.
   kEditButton,
   kOtherButton
};

// One default key of a row, turned into a MapItem by itemOf.
struct KeyItem
{
   eKeyKind kind;
   // A second key that belongs to the first, 0 for none. The two nudge rows use it: 0x6B with 0x6C
   // for forward and with 0x6A for back.
   uint32_t companion;
   // 0 marks an empty slot. Plain character keys are their character code, as digitKey shows with
   // '0' + digit.
   uint32_t key;
};

// One command of the table below. The rows are plain data, so a new command needs a line there and
// a declared function, but no new code. Form and items must agree: more than one key calls for
// eItems, and a row without keys keeps eOneItem with empty braces.
struct Row
{
   // The name under which the command is registered. It is separate from the displayed text and is
   // kept as it stands, odd spellings included, since anything that looks the command up has to
   // use the same string.
   const char* name;
   Cmd::Function function;
   // Passed to the presentation in this order: displayed name, second text, group. kNoResId stands
   // for a text the row does not have.
   ResId texts[3];
   // Takes the place of texts[0] when set. The two macro rows use it, as they have no resource
   // text.
   const wchar_t* literalName; // a display name given as text, else null
   // Handed on to the record unchanged. The rows use 0, 2 and 3, and those with 0 are the ones
   // without any resource texts.
   unsigned scope;
   eForm form;
   // Four is the limit of the table, not of the map; "Nudge forward" and "Delete" fill all of it.
   // A fifth key means enlarging the array, and the loop in registerRow then follows by itself.
   KeyItem items[4];
   // Tested when the commands are registered. A row whose condition fails is not entered at all,
   // so its name stays unknown to the map.
   eCondition condition;
};

// clang-format off
const Row kRows[] = {
   {"Nudge forward", Cmd::Function(&nudgePlayMachineRight), {11663, 13096, 13987}, nullptr, 3, eItems, {{kEditButton, 0x0, 0x1000000F}, {kKey, 0x0, 0x0800004D}, {kKey, 0x0, 0x0000002E}, {kKey, 0x6B, 0x0000006C}}, eAlways},
   {"Nudge back", Cmd::Function(&nudgePlayMachineLeft), {11664, 13095, 13987}, nullptr, 3, eItems, {{kEditButton, 0x0, 0x1000000E}, {kKey, 0x0, 0x0800004B}, {kKey, 0x0, 0x0000002C}, {kKey, 0x6B, 0x0000006A}}, eAlways},
   {"Jump forward", Cmd::Function(&nextEvent), {11670, 13093, 13987}, nullptr, 2, eItems, {{kEditButton, 0x0, 0x10000007}, {kKey, 0x0, 0x00000073}}, eAlways},
   {"Jump back", Cmd::Function(&prevEvent), {11656, 13094, 13987}, nullptr, 2, eItems, {{kEditButton, 0x0, 0x10000008}, {kKey, 0x0, 0x00000061}}, eAlways},
   {"Jump to start", Cmd::Function(&jumpToStart), {11676, kNoResId, 13987}, nullptr, 2, eItems, {{kEditButton, 0x0, 0x10000015}, {kKey, 0x0, 0x00000068}}, eAlways},
   {"Jump to end", Cmd::Function(&jumpToEnd), {11651, kNoResId, 13987}, nullptr, 2, eItems, {{kEditButton, 0x0, 0x1000001B}, {kKey, 0x0, 0x0000003B}}, eAlways},
   {"nudge10forward", Cmd::Function(&nudgePlayMachineRight10), {10448, kNoResId, 13987}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x0000002F}}, eAlways},
   {"nudge10backward", Cmd::Function(&nudgePlayMachineLeft10), {10447, kNoResId, 13987}, nullptr, 2, eOneItem, {}, eAlways},
   {"Next cut", Cmd::Function(&nextCut), {13886, 13887, 13987}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x08000050}}, eAlways},
   {"Prev cut", Cmd::Function(&prevCut), {13888, 13889, 13987}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x08000048}}, eAlways},
   {"QueryNudgeForwards", Cmd::Function(&queryNudgeForwards), {12305, 12306, 13987}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x8000002B}}, eAlways},
   {"QueryNudgeBackwards", Cmd::Function(&queryNudgeBackwards), {12303, 12306, 13987}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x8000002D}}, eAlways},
   {"GoToMarkIn", Cmd::Function(&goToMarkIn), {11454, 11455, 13987}, nullptr, 2, eOneItem, {}, eAlways},
   {"GoToMarkOut", Cmd::Function(&goToMarkOut), {11456, 11457, 13987}, nullptr, 2, eOneItem, {}, eAlways},
   {"Console.Play", Cmd::Function(&play), {TutorialTexts::kPlay, kNoResId, 13988}, nullptr, 2, eOneItem, {{kOtherButton, 0x0, 0x1000000B}}, eAlways},
   {"Console.Stop", Cmd::Function(&stopPlaying), {TutorialTexts::kStop, kNoResId, 13988}, nullptr, 2, eItems, {{kOtherButton, 0x0, 0x1000000C}, {kKey, 0x0, 0x0000006B}}, eAlways},
   {"Console.Play backwards", Cmd::Function(&playBackwards), {11669, kNoResId, 13988}, nullptr, 2, eOneItem, {{kOtherButton, 0x0, 0x1000000D}}, eAlways},
   {"Console.ShuttleInc", Cmd::Function(&shuttleInc), {10466, kNoResId, 13988}, nullptr, 2, eOneItem, {}, eAlways},
   {"Console.ShuttleDec", Cmd::Function(&shuttleDec), {10465, kNoResId, 13988}, nullptr, 2, eOneItem, {}, eAlways},
   {"playHalf", Cmd::Function(&playHalf), {10456, kNoResId, 13988}, nullptr, 2, eOneItem, {}, eAlways},
   {"play2x", Cmd::Function(&play2x), {10450, kNoResId, 13988}, nullptr, 2, eOneItem, {}, eAlways},
   {"playBackwards2x", Cmd::Function(&playBackwards2x), {10451, kNoResId, 13988}, nullptr, 2, eOneItem, {}, eAlways},
   {"playBackwardsHalf", Cmd::Function(&playBackwardsHalf), {10452, kNoResId, 13988}, nullptr, 2, eOneItem, {}, eAlways},
   {"TogglePlay", Cmd::Function(&togglePlay), {10471, 14399, 13988}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x00000020}}, eAlways},
   {"TogglePlayReverse", Cmd::Function(&togglePlayReverse), {10472, kNoResId, 13988}, nullptr, 2, eOneItem, {}, eAlways},
   {"PlayFasterFwd", Cmd::Function(&playFasterFwd), {13197, kNoResId, 13988}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x0000006C}}, eAlways},
   {"PlayFasterRev", Cmd::Function(&playFasterRev), {13198, kNoResId, 13988}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x0000006A}}, eAlways},
   {"Preview", Cmd::Function(&setupPreviewMode), {EditorTexts::kPreview, kNoResId, 13988}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x04000020}}, eAlways},
   {"toggleUserPlaySpeed", Cmd::Function(&toggle_user_play_speed), {10473, kNoResId, 13988}, nullptr, 2, eOneItem, {}, eAlways},
   {"Playback media quality", Cmd::Function(&setProxyLevel), {CardPageTexts::kProxyPlayback, kNoResId, 13988}, nullptr, 2, eOneItem, {}, eAlways},
   {"TwinPreview", Cmd::Function(&twinPreview), {13369, 13370, 13988}, nullptr, 2, eOneItem, {}, eAlways},
   {"Console.Uncue", Cmd::Function(&removeCue), {11684, 13219, CardSettingsTexts::kMarkerFields}, nullptr, 2, eOneItem, {{kOtherButton, 0x0, 0x10000010}}, eAlways},
   {"Add cue", Cmd::Function(&addCue), {11649, 13218, CardSettingsTexts::kMarkerFields}, nullptr, 2, eItems, {{kOtherButton, 0x0, 0x10000005}, {kKey, 0x0, 0x0000006D}}, eAlways},
   {"toggleCue", Cmd::Function(&toggleCue), {13450, 13451, CardSettingsTexts::kMarkerFields}, nullptr, 2, eOneItem, {}, eAlways},
   {"addCueNoDialogue", Cmd::Function(&addCueNoDialogue), {13869, 13870, CardSettingsTexts::kMarkerFields}, nullptr, 2, eOneItem, {}, eAlways},
   {"Mark", Cmd::Function(&markPlayMachine), {11658, 13098, 13989}, nullptr, 2, eItems, {{kEditButton, 0x0, 0x10000003}, {kKey, 0x0, 0x00000069}}, eAlways},
   {"Unmark", Cmd::Function(&unmarkPlayMachine), {11686, 13097, 13989}, nullptr, 2, eItems, {{kEditButton, 0x0, 0x1000000A}, {kKey, 0x0, 0x00000070}}, eAlways},
   {"Console.Swap", Cmd::Function(&swapCurrentAndMark), {11678, kNoResId, 13989}, nullptr, 2, eItems, {{kEditButton, 0x0, 0x10000009}, {kKey, 0x0, 0x0000005B}}, eAlways},
   {"Console.Mark All", Cmd::Function(&markToEndOfSeg), {11657, 13216, 13989}, nullptr, 2, eOneItem, {{kEditButton, 0x0, 0x1000001D}}, eAlways},
   {"markOutPlayMachine", Cmd::Function(&markOutPlayMachine), {10442, 13099, 13989}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x0000006F}}, eAlways},
   {"MarkSeg", Cmd::Function(&markSeg), {10443, 10406, 13989}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x0000005D}}, eAlways},
   {"selectNudgeLeft", Cmd::Function(&selectNudgeLeft), {13756, kNoResId, 13989}, nullptr, 3, eOneItem, {{kKey, 0x0, 0x0900004B}}, eAlways},
   {"selectNudgeright", Cmd::Function(&selectNudgeRight), {13757, kNoResId, 13989}, nullptr, 3, eOneItem, {{kKey, 0x0, 0x0900004D}}, eAlways},
   {"selectRight", Cmd::Function(&selectRight), {13755, kNoResId, 13989}, nullptr, 2, eItems, {{kKey, 0x0, 0x0B00004D}, {kKey, 0x0, 0x0D00004D}}, eAlways},
   {"selectLeft", Cmd::Function(&selectLeft), {13754, kNoResId, 13989}, nullptr, 2, eItems, {{kKey, 0x0, 0x0B00004B}, {kKey, 0x0, 0x0D00004B}}, eAlways},
   {"selectStart", Cmd::Function(&selectStart), {13758, kNoResId, 13989}, nullptr, 2, eItems, {{kKey, 0x0, 0x0B000047}, {kKey, 0x0, 0x09000047}}, eAlways},
   {"selectEnd", Cmd::Function(&selectEnd), {13759, kNoResId, 13989}, nullptr, 2, eItems, {{kKey, 0x0, 0x0B00004F}, {kKey, 0x0, 0x0900004F}}, eAlways},
   {"Insert", Cmd::Function(&insert), {TitleWidgetTexts::kInsert, kNoResId, 13990}, nullptr, 2, eItems, {{kEditButton, 0x0, 0x10000002}, {kKey, 0x0, 0x00000076}}, eAlways},
   {"Replace", Cmd::Function(&replace), {TitleWidgetTexts::kReplace, kNoResId, 13990}, nullptr, 2, eItems, {{kEditButton, 0x0, 0x10000006}, {kKey, 0x0, 0x00000062}}, eAlways},
   {"Delete", Cmd::Function(&deleteSection), {TitleWidgetTexts::kDelete, 13114, 13990}, nullptr, 2, eItems, {{kEditButton, 0x0, 0x10000001}, {kKey, 0x0, 0x00000078}, {kKey, 0x0, 0x08000053}, {kKey, 0x0, 0x00000008}}, eAlways},
   {"Remove", Cmd::Function(&remove), {TitleWidgetTexts::kRemove, 13115, 13990}, nullptr, 2, eItems, {{kEditButton, 0x0, 0x10000004}, {kKey, 0x0, 0x0000007A}}, eAlways},
   {"Console.Undo", Cmd::Function(&undoRecordMachine), {11685, kNoResId, 13990}, nullptr, 2, eOneItem, {{kEditButton, 0x0, 0x10000025}}, eAlways},
   {"Console.Redo", Cmd::Function(&redoRecordMachine), {11667, kNoResId, 13990}, nullptr, 2, eOneItem, {{kEditButton, 0x0, 0x1000002D}}, eAlways},
   {"Console.Backwards Insert", Cmd::Function(&backwardsInsert), {11672, kNoResId, 13990}, nullptr, 2, eOneItem, {{kEditButton, 0x0, 0x1000002E}}, eAlways},
   {"Console.Backtime", Cmd::Function(&backwardsReplace), {11648, kNoResId, 13990}, nullptr, 2, eItems, {{kEditButton, 0x0, 0x10000017}, {kKey, 0x0, 0x0000005C}}, eAlways},
   {"Console.Switch", Cmd::Function(&swapSourceAndRecord), {11679, 13223, 13990}, nullptr, 2, eItems, {{kEditButton, 0x0, 0x10000011}, {kKey, 0x0, 0x0000001B}}, eAlways},
   {"Undo", Cmd::Function(&undoFocus), {EditorTexts::kUndo, 13984, 13990}, nullptr, 2, eItems, {{kKey, 0x0, 0x0200005A}, {kKey, 0x0, 0x0010005A}}, eAlways},
   {"Redo", Cmd::Function(&redoFocus), {EditorTexts::kRedo, 13986, 13990}, nullptr, 2, eItems, {{kKey, 0x0, 0x02000059}, {kKey, 0x0, 0x0110005A}}, eAlways},
   {"ReplaceAndJump", Cmd::Function(&replaceAndJump), {10461, 10411, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"InsertAndJump", Cmd::Function(&insertAndJump), {10435, 10404, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"Empty Cut", Cmd::Function(&emptyCut), {10431, kNoResId, 13990}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x00000063}}, eAlways},
   {"SyncedInsertAndJump", Cmd::Function(&insertNextPreserveSync), {13268, 13269, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"edit_track_move", Cmd::Function(&editMoveTrack), {10428, kNoResId, 13990}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x0400006D}}, eAlways},
   {"edit_track_swap", Cmd::Function(&editSwapTrack), {10429, kNoResId, 13990}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x04000073}}, eAlways},
   {"edit_track_copy", Cmd::Function(&editCopyTrack), {10427, kNoResId, 13990}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x0400006B}}, eAlways},
   {"fill!", Cmd::Function(&fill), {11262, 11263, 13990}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x04000076}}, eAlways},
   {"CopyToClipboard", Cmd::Function(&copyToClipboard), {13546, 13547, 13990}, nullptr, 2, eItems, {{kKey, 0x0, 0x02000043}, {kKey, 0x0, 0x00100043}}, eAlways},
   {"InsertClipboard", Cmd::Function(&insertFromClipboard), {10436, 10405, 13990}, nullptr, 2, eItems, {{kKey, 0x0, 0x02000056}, {kKey, 0x0, 0x00100056}, {kKey, 0x0, 0x00000066}}, eAlways},
   {"CutToClipboard", Cmd::Function(&cutToClipboard), {13548, 13549, 13990}, nullptr, 2, eItems, {{kKey, 0x0, 0x02000058}, {kKey, 0x0, 0x00100058}}, eAlways},
   {"ReplaceClipboard", Cmd::Function(&replaceFromClipboard), {10462, 10412, 13990}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x00000067}}, eAlways},
   {"RemoveSegment", Cmd::Function(&removeSegment), {13424, 13425, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"DeleteSegment", Cmd::Function(&deleteSegment), {13426, 13427, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"CloseGaps", Cmd::Function(&closeGaps), {13428, 13429, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"DeleteSelectedSegs", Cmd::Function(&deleteSelectedSegments), {13965, 13966, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"RemoveSelectedSegs", Cmd::Function(&removeSelectedSegments), {13967, 13968, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"InsertClipboard2", Cmd::Function(&insertFromClipboard2), {13726, 13728, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"ReplaceClipboard2", Cmd::Function(&replaceFromClipboard2), {13725, 13727, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"SyncedInsert", Cmd::Function(&insertPreserveSync), {13266, 13267, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"DeleteSelection", Cmd::Function(&deleteSelection), {13618, 13619, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"copyMarkedSection", Cmd::Function(&copyMarkedSection), {10417, kNoResId, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"Simplify", Cmd::Function(&simplifyRecordMachine), {12890, 12501, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"makeSubClip", Cmd::Function(&makeSubClip), {13479, 13480, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"makeSync", Cmd::Function(&makeSync), {13890, 13891, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"switchToSource", Cmd::Function(&switchToSource), {14137, 14139, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"switchToRecord", Cmd::Function(&switchToRecord), {14138, 14140, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"switchToLastSource", Cmd::Function(&switchToLastSource), {14169, 14170, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"deactivateSelectedSegments", Cmd::Function(&deactivateSelectedSegments), {14196, 14197, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"activateSelectedSegments", Cmd::Function(&activateSelectedSegments), {14194, 14195, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"toggleActivateSelectedSegments", Cmd::Function(&toggleActivateSelectedSegments), {14198, 14199, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"activateAllSegments", Cmd::Function(&activateAllSegments), {14200, 14201, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"AddVideoTrack", Cmd::Function(&addVideoTrack), {13326, 13328, 10661}, nullptr, 2, eOneItem, {}, eAlways},
   {"AddAudioTrack", Cmd::Function(&addAudioTrack), {13327, 13329, 10661}, nullptr, 2, eOneItem, {}, eAlways},
   {"showAddTracksPanel", Cmd::Function(&showAddTracksPanel), {12007, kNoResId, 10661}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x01000008}}, eAlways},
   {"EnableAllTracks", Cmd::Function(&enableAllTracks), {13704, 13705, 13991}, nullptr, 2, eOneItem, {}, eAlways},
   {"EnableNoTracks", Cmd::Function(&enableNoTracks), {13706, 13706, 13991}, nullptr, 2, eOneItem, {}, eAlways},
   {"InertEnabledTracks", Cmd::Function(&invertEnabledTracks), {13708, 13709, 13991}, nullptr, 2, eOneItem, {}, eAlways},
   {"ToggleSelectAll", Cmd::Function(&toggleSelectAllTracks), {10469, 10415, 13991}, nullptr, 2, eOneItem, {}, eAlways},
   {"Zoom in", Cmd::Function(&zoomInTimeline), {10475, kNoResId, LayoutTexts::kTimeline}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x0000003D}}, eAlways},
   {"Zoom out", Cmd::Function(&zoomOutTimeline), {10476, kNoResId, LayoutTexts::kTimeline}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x0000002D}}, eAlways},
   {"Zoom Toggle", Cmd::Function(&toggleTimelineZoom), {14049, 14050, LayoutTexts::kTimeline}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x0000002B}}, eAlways},
   {"pop_out_original", Cmd::Function(&revealSourceClip), {10457, kNoResId, kNoResId}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x0000006E}}, eAlways},
   {"Slip Shot", Cmd::Function(&slipShot), {10464, kNoResId, 13992}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x00000079}}, eAlways},
   {"Slide Shot", Cmd::Function(&slideShot), {10463, kNoResId, 13992}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x00000074}}, eAlways},
   {"Trim Last Out", Cmd::Function(&trimRecordMachinePrevious), {11681, kNoResId, 13992}, nullptr, 2, eItems, {{kOtherButton, 0x0, 0x10000027}, {kKey, 0x0, 0x00000071}}, eAlways},
   {"Trim In", Cmd::Function(&trimRecordMachineLeft), {11680, kNoResId, 13992}, nullptr, 2, eItems, {{kOtherButton, 0x0, 0x1000001E}, {kKey, 0x0, 0x00000077}}, eAlways},
   {"Trim Out", Cmd::Function(&trimRecordMachineRight), {11683, kNoResId, 13992}, nullptr, 2, eItems, {{kOtherButton, 0x0, 0x1000001F}, {kKey, 0x0, 0x00000065}}, eAlways},
   {"Trim Next In", Cmd::Function(&trimRecordMachineNext), {11682, kNoResId, 13992}, nullptr, 2, eItems, {{kOtherButton, 0x0, 0x10000028}, {kKey, 0x0, 0x00000072}}, eAlways},
   {"Join/Unjoin", Cmd::Function(&toggleUnjoinAll), {11655, 13595, 13992}, nullptr, 2, eItems, {{kOtherButton, 0x0, 0x10000012}, {kKey, 0x0, 0x00000009}}, eAlways},
   {"rejoinAll", Cmd::Function(&rejoinAll), {EditorTexts::kUnjoin, 14168, 13992}, nullptr, 2, eOneItem, {}, eAlways},
   {"Move Cut", Cmd::Function(&moveCut), {10444, kNoResId, 13992}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x00000075}}, eAlways},
   {"AlignMarks1", Cmd::Function(&alignMarksOutWithIn), {13698, 13345, 13992}, nullptr, 2, eOneItem, {}, eAlways},
   {"AlignMarks2", Cmd::Function(&alignMarksInWithOut), {13699, 13345, 13992}, nullptr, 2, eOneItem, {}, eAlways},
   {"SlipMulticamSyncLeft", Cmd::Function(&slipMulticamSyncLeft), {14126, 14127, 14125}, nullptr, 3, eOneItem, {{kKey, 0x0, 0x0C00004B}}, eAlways},
   {"SlipMulticamSyncRight", Cmd::Function(&slipMulticamSyncRight), {14128, 14129, 14125}, nullptr, 3, eOneItem, {{kKey, 0x0, 0x0C00004D}}, eAlways},
   {"Next keyframe", Cmd::Function(&nextKeyframe), {11323, 11289, 13993}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x0A000048}}, eAlways},
   {"Prev keyframe", Cmd::Function(&prevKeyframe), {11324, 11291, 13993}, nullptr, 2, eOneItem, {{kKey, 0x0, 0x0A000050}}, eAlways},
   {"DumpReclaimables", Cmd::Function(&dumpReclaimables), {13361, 13362, EditorTexts::kShowServerLog}, nullptr, 2, eOneItem, {}, eAlways},
   {"Cycle Effect Inputs", Cmd::Function(&cycleEffectInputs), {11306, 11307, 13993}, nullptr, 2, eOneItem, {}, eAdvancedVideo},
   {"SaveCurrentFrame", Cmd::Function(&saveSequenceImage), {13350, 13351, EditorTexts::kExportCategory}, nullptr, 2, eOneItem, {}, eAlways},
   {"SaveFocusImage", Cmd::Function(&saveFocusImage), {14403, 14404, EditorTexts::kExportCategory}, nullptr, 2, eOneItem, {}, eAlways},
   {"MakeProjectBackup", Cmd::Function(&ProjectBackupPanel::make), {13715, kNoResId, EditorTexts::kExportCategory}, nullptr, 2, eOneItem, {}, eAlways},
   {"showKeyBindingPanel", Cmd::Function(&KeyBindingPanel::create), {12499, 12500, LobbyTexts::kProjects}, nullptr, 2, eOneItem, {}, eAlways},
   {"TileToViewer", Cmd::Function(&TileView::tileToViewer), {12722, 12723, LobbyTexts::kProjects}, nullptr, 2, eOneItem, {}, eAlways},
   {"Unrender All", Cmd::Function(&unrenderAll), {kNoResId, kNoResId, kNoResId}, nullptr, 0, eOneItem, {}, eAlways},
   {"Add UTR audio fades", Cmd::Function(&addFades), {kNoResId, kNoResId, kNoResId}, nullptr, 0, eOneItem, {}, eAlways},
   {"ED2 for focus", Cmd::Function(&focusAsEd2), {kNoResId, kNoResId, kNoResId}, nullptr, 0, eOneItem, {}, eAlways},
   {"StepSequence", Cmd::Function(&stepSequenceNumber), {13892, kNoResId, 13990}, nullptr, 2, eOneItem, {}, eFilm},
   {"SourceClipboard", Cmd::Function(&sourceClipboard), {10467, 10413, LobbyTexts::kProjects}, nullptr, 2, eOneItem, {}, eVisibleClipboard},
   {"Render", Cmd::Function(&renderSequence), {12580, kNoResId, LobbyTexts::kProjects}, nullptr, 2, eOneItem, {}, eRendering},
   {"MacroStart", Cmd::Function(&macroStart), {kNoResId, kNoResId, kNoResId}, L"MacroStart", 0, eOneItem, {}, eAlways},
   {"MacroEnd", Cmd::Function(&macroEnd), {kNoResId, kNoResId, kNoResId}, L"MacroEnd", 0, eOneItem, {}, eAlways},
   {"createSequenceVariants", Cmd::Function(&addSequenceVariantsToProject), {kNoResId, kNoResId, kNoResId}, nullptr, 0, eNameOnly, {}, eAlways},
   {"exportAllSequenceVariants", Cmd::Function(&exportAllSequenceVariants), {kNoResId, kNoResId, kNoResId}, nullptr, 0, eNameOnly, {}, eAlways},
   {"exportSelectedSequenceVariants", Cmd::Function(&exportSelectedSequenceVariants), {kNoResId, kNoResId, kNoResId}, nullptr, 0, eNameOnly, {}, eAlways},
   {"NewSequenceCurrentSettings", Cmd::Function(&newSequenceCurrentSettings), {14516, 14517, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"NewSequenceChooseSettings", Cmd::Function(&newSequenceChooseSettings), {14518, 14519, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"MakeSequenceCopy", Cmd::Function(&makeSequenceCopy), {14520, 14521, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"SelectAllSegments", Cmd::Function(&selectAllSegments), {14522, 14523, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"DeselectAllSegments", Cmd::Function(&deselectAllSegments), {14524, 14525, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"SpeedSequenceSegment", Cmd::Function(&speedSequenceSegment), {14526, 14527, 13990}, nullptr, 2, eOneItem, {}, eAlways},
   {"ClearIn", Cmd::Function(&clearIn), {14530, 14531, 13989}, nullptr, 2, eOneItem, {}, eAlways},
   {"ClearOut", Cmd::Function(&clearOut), {14532, 14533, 13989}, nullptr, 2, eOneItem, {}, eAlways},
   {"GoToNextCueMarker", Cmd::Function(&goToNextCueMarker), {14534, 14535, 13989}, nullptr, 2, eOneItem, {}, eAlways},
   {"GoToPreviousCueMarker", Cmd::Function(&goToPreviousCueMarker), {14536, 14537, 13989}, nullptr, 2, eOneItem, {}, eAlways},
   {"ClearAllCueMarkers", Cmd::Function(&clearAllCueMarkers), {14538, 14539, 13989}, nullptr, 2, eOneItem, {}, eAlways},
   {"MinimiseAllTracks", Cmd::Function(&minimiseAllTracks), {14540, 14541, 13990}, nullptr, 2, eOneItem, {}, eAlways},
};
// clang-format on

bool allowConsoleEditKeyMap()
{
   // A static local, so the setting is read at the first call and kept for the rest of the
   // process; a later change to it has no effect here.
   static const bool allow = config_int("AllowConsoleEditKeyMap", 0) != 0;
   return allow;
}

// Decides whether a row is registered. The preferences default to true, so a command is there
// unless it has been switched off.
bool conditionHolds(eCondition condition)
{
   switch (condition) {
   case eAdvancedVideo:
      return prefs().getPreference("Behaviour : Advanced Video", true);
   case eFilm:
      return prefs().getPreference("Behaviour : Film", true);
   case eVisibleClipboard:
      return prefs().getPreference("Behaviour : Visible clipboard", true);
   case eRendering:
      return GlobManager::canCreate("RenderPanel") && prefs().getPreference("Behaviour : Rendering", true);
   // Because of this default the compiler does not warn about a new condition without a case, and
   // its rows would be registered unconditionally. Add the case together with the enumerator.
   default:
      return true;
   }
}

UIString text(ResId id)
{
   return UIString(id);
}

// Turns a table key into a map item and settles whether the key is in force.
MapItem itemOf(const KeyItem& item, bool allowEditButtons)
{
   // 0 means in force, 1 recorded but not in force. An ordinary key gives 0 and a kOtherButton
   // gives 1; a kEditButton gives 0 when allowEditButtons is true and 1 when it is false.
   const uint8_t flag = item.kind == kKey ? 0 : item.kind == kEditButton ? !allowEditButtons : 1;
   return MapItem(flag, item.companion, item.key);
}

// Registers one row through the record constructor its form asks for. The name-only form leaves
// early, before any text is built; the other two share the presentation and differ in how they
// pass the keys.
void registerRow(CommandMap* map, const Row& row, bool allowEditButtons)
{
   if (row.form == eNameOnly) {
      map->registerCommand(CommandMapRec(row.name, row.function));
      return;
   }
   const Cmd::Presentation presentation(row.literalName ? UIString(row.literalName) : text(row.texts[0]), text(row.texts[1]),
                                        text(row.texts[2]));
   if (row.form == eOneItem) {
      // A row without a key gets the default MapItem, not one built from key 0, so that no binding
      // to a key numbered 0 arises.
      const MapItem item = row.items[0].key == 0 ? MapItem() : itemOf(row.items[0], allowEditButtons);
      map->registerCommand(CommandMapRec(row.name, row.function, presentation, row.scope, item));
      return;
   }
   // Collects the filled slots in table order. "Jump forward" has a console button and 0x73 in its
   // four slots, so two items result: the button with flag 1 unless console edit keys are allowed,
   // and the key with flag 0.
   std::vector<MapItem> items;
   items.reserve(std::size(row.items));
   for (const KeyItem& item : row.items)
      if (item.key != 0)
         items.push_back(itemOf(item, allowEditButtons));
   map->registerCommand(CommandMapRec(row.name, row.function, presentation, row.scope, items));
}

// Registers a command whose name is built at run time. It has no texts of its own, just a group,
// and most members have no default key. The name often sits in a temporary Name object that ends
// with the calling statement, so this function must not keep the pointer.
void registerFamilyMember(CommandMap* map, const char* name, const Cmd::Function& function, ResId group,
                          const MapItem& key = MapItem())
{
   map->registerCommand(
      CommandMapRec(name, function, Cmd::Presentation(text(kNoResId), text(kNoResId), text(group)), eCmdScopeGlobal, key));
}

// A family member's name: a word, a track letter and a number ("Toggle V1").
struct Name
{
   // Puts the three parts together in the fixed buffer: "Toggle", " V" and 1 give "Toggle V1". The
   // space belongs to the track part, and a negative number brings its own minus sign.
   Name(const char* word, const char* track, int number)
   {
      // stpcpy returns the address of the terminating null, so the second copy continues where the
      // first ended. It does not check the size: word and track together must stay well below 64
      // characters. to_chars writes no terminator, hence the limit one short of the end and the
      // null set by hand.
      char* end = ::stpcpy(::stpcpy(text, word), track);
      *std::to_chars(end, text + sizeof text - 1, number).ptr = '\0';
   }
   // Lets a Name be passed where a C string is expected. The pointer leads into the object and is
   // valid as long as the object lives.
   operator const char*() const { return text; }
   // Ample for the names built here; "Enable all except A16" takes 21 characters and the null.
   char text[64];
};

// The digit key of a track toggle; the empty item for none.
MapItem digitKey(int digit)
{
   // Digit 3 gives key 0x33, the character '3', with flag 0, so it is in force. A negative digit
   // means that the track has no key.
   return digit < 0 ? MapItem() : MapItem(0, 0, uint32_t('0' + digit));
}

} // namespace

// Registers the commands that exist once per track. With the full 8 video and 16 audio tracks that
// makes 24 video, 8 FX, 48 audio and 32 mute and solo commands, 112 in all.
bool registerTrackCommands()
{
   CommandMap* map = CommandMap::instance();
   // The limit is fitted into 0 to 16 before the narrowing: 24 channels give 16, and a negative
   // count gives 0, so the audio loops do not run.
   const uint8_t audio = uint8_t(std::clamp(Vob::getMaxNumChans(eChanAudio), 0, 16));
   const uint8_t video = uint8_t(std::clamp(Vob::getMaxNumChans(eChanVideo), 0, 8));
   // Counts from 1 because the number appears in the name and is also the value handed to the
   // function.
   for (int i = 1; i <= video; ++i) {
      // Keys 1 and 2 go to V1 and V2; further video tracks get none, since the digits from 3 on
      // belong to the audio tracks.
      registerFamilyMember(map, Name("Toggle", " V", i), Cmd::Function(&toggleVideoTrack, uint64_t(i)), 13991,
                           digitKey(i <= 2 ? i : -1));
      registerFamilyMember(map, Name("Enable only", " V", i), Cmd::Function(&enableOnlyVideoTrack, uint64_t(i)), 13991);
      registerFamilyMember(map, Name("Enable all except", " V", i), Cmd::Function(&enableAllExceptVideoTrack, uint64_t(i)),
                           13991);
   }
   // One FX toggle per video track, without a key. The same count serves both loops.
   for (int i = 1; i <= video; ++i)
      registerFamilyMember(map, Name("Toggle", " FX", i), Cmd::Function(&toggleVFXTrack, uint64_t(i)), 13991);
   for (int i = 1; i <= audio; ++i) {
      // Continues the digits after the two video tracks: A1 is on 3, A7 on 9 and A8 on 0. From A9
      // on there is no key. A change here must be matched with the video keys above, or two
      // commands share a digit.
      registerFamilyMember(map, Name("Toggle", " A", i), Cmd::Function(&toggleAudioTrack, uint64_t(i)), 13991,
                           digitKey(i <= 7   ? 2 + i
                                    : i == 8 ? 0
                                             : -1));
      registerFamilyMember(map, Name("Enable only", " A", i), Cmd::Function(&enableOnlyAudioTrack, uint64_t(i)), 13991);
      registerFamilyMember(map, Name("Enable all except", " A", i), Cmd::Function(&enableAllExceptAudioTrack, uint64_t(i)),
                           13991);
   }
   // Counts from 0, since mute and solo take a zero-based track, while the name shows k + 1:
   // "Toggle Mute A1" carries 0. Aligning this loop with the ones above would shift each command
   // by one track.
   for (int k = 0; k < audio; ++k) {
      registerFamilyMember(map, Name("Toggle Mute", " A", k + 1), Cmd::Function(&toggleMuteAudioTrack, uint64_t(k)),
                           CardPageTexts::kAudio);
      registerFamilyMember(map, Name("Toggle Solo", " A", k + 1), Cmd::Function(&toggleSoloAudioTrack, uint64_t(k)),
                           CardPageTexts::kAudio);
   }
   return true;
}

// Registers 36 fixed play speeds in nine rounds of four: 10 to 90 and -10 to -90 percent in steps
// of 10, and 200 to 1000 and -200 to -1000 in steps of 100. Plain 100 percent is not among them.
bool registerPlaySpeedCommands()
{
   CommandMap* map = CommandMap::instance();
   // The names begin with a resource text, so they change with that text, unlike the fixed names
   // in kRows. The string resources must be loaded before this runs.
   const LightweightString<char> base = resourceStr(TutorialTexts::kPlay);
   int numbers[4] = {10, -10, 200, -200};
   for (;;) {
      for (const int n : numbers) {
         LightweightString<char> name = base;
         // The track part is empty here. If the base text reads "Play", the number -10 gives "Play
         // (-10%)".
         name += Name(" (", "", n);
         name += "%)";
         // The detour over int64_t makes the sign extension explicit: -10 is stored as
         // 0xFFFFFFFFFFFFFFF6, and setPlaySpeed gets -10 back when it narrows the value to 32
         // bits.
         registerFamilyMember(map, name.c_str(), Cmd::Function(&setPlaySpeed, uint64_t(int64_t(n))), 13988);
      }
      // Tested after the round has been registered and before the next step, so 90 and its
      // companions -90, 1000 and -1000 are still included.
      if (numbers[0] == 90)
         break;
      numbers[0] += 10;
      numbers[1] -= 10;
      numbers[2] += 100;
      numbers[3] -= 100;
   }
   return true;
}

// Adds the eight live cut commands, or none when the multicam preference is off. Its default is
// true.
void registerLiveCutCommands()
{
   if (!prefs().getPreference("Behaviour : Multicam", true))
      return;
   CommandMap* map = CommandMap::instance();
   // The order of the array fixes the numbering: cuts[0] is registered as "Live cut source 1" and
   // cuts[7] as "Live cut source 8".
   void (*const cuts[8])() = {liveCut1, liveCut2, liveCut3, liveCut4, liveCut5, liveCut6, liveCut7, liveCut8};
   for (int i = 0; i < 8; ++i)
      registerFamilyMember(map, Name("Live cut source", " ", i + 1), Cmd::Function(cuts[i]), 14125);
}

// Serves all the fixed speeds; the percentage was stored with each command by
// registerPlaySpeedCommands and arrives in the context's data.
void setPlaySpeed(const Cmd::Context& context)
{
   const int32_t percent = int32_t(context.data_);
   // Converts percent to units of 1024 for normal speed: 200 gives 2048. The multiplication comes
   // first to keep the precision, and the division truncates towards zero, so 10 gives 102 and -10
   // gives -102.
   UifPlayManager::instance()->ispeed(percent * 1024 / 100);
}

// Moves to the next proxy level, applies it as the default decode format, stores it, tells the
// user and then has the open media follow. No argument is needed, since the stored preference is
// the state.
void setProxyLevel()
{
   const int level = prefs().getPreference("Proxy playback level", 0);
   // Cycles 0, 1, 2, 0. A stored value outside that range falls into the last branch and starts
   // again at 0.
   const int next = level == 0 ? 1 : level == 1 ? 2 : 0;
   const Zb::Image::Core::Data image = next == 1 ? Zb::Image::Core::Data{0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, true}
                                                 : Zb::Image::Core::Data{0, 0, 0xFFFFFFFF, 0, 0, true};
   DecodeFormat::setDefault(DecodeFormat::fromImage(image));
   prefs().setPreference("Proxy playback level", next);
   // The message text is found by adding the level to the first id, so the three proxy texts must
   // keep consecutive ids in the order of the levels.
   makeMessage(UIString(CardPageTexts::kProxyPlayback), UIString(CardPageTexts::kProxyFull + next));
   // Comes after the new default format is set, so that files opened again from here on meet the
   // new one. The project is told of the quality change last, when format, preference and cache
   // are all up to date.
   PlayFileCache::Shared()->closeAll();
   Zb::CurrentProject::outputQualityChange();
}

// Registers the families first and the table after them. Conditions and preferences are looked at
// during this call, so a preference changed later does not add or take away commands by itself.
void registerEditingCommands()
{
   registerTrackCommands();
   registerPlaySpeedCommands();
   registerLiveCutCommands();
   // Fetched once and passed down, so that all rows are judged by the same setting.
   const bool allowEditButtons = allowConsoleEditKeyMap();
   CommandMap* map = CommandMap::instance();
   for (const Row& row : kRows)
      if (conditionHolds(row.condition))
         registerRow(map, row, allowEditButtons);
}
