// The texts of the viewers' buttons, the import and export icons, the editing commands'
// messages, the second display, the room views and the program's own messages.
#include "misc/ResourceStrings.h"

namespace {

// The same wording may stand under several numbers: "Import" is the text of 10096, 10144, 11221
// and 11613, so rewording one leaves the other three as they are. Parts such as $NUM$ in 12692 or
// $LOGTYPES$ in 12926 mark where a value belongs and must keep their spelling when the sentence
// round them is reworded.
const ResourceStringEntry kTexts[] = {
   {10017, L"Copy"},
   {10096, L"Import"},
   {10097, L"Export"},
   {10143, L"Export"},
   {10144, L"Import"},
   {10166, L"Quality"},
   {10402, L"Leave the program, saving your work"},
   {10432, L"Quit"},
   {10459, L"Preview"},
   {10880, L"Mix"},
   {11009, L"There is no sequence in the record viewer."},
   {11199, L"Export"},
   {11200, L"Export the selected sequence or clip"},
   {11221, L"Import"},
   {11508, L"Batch import"},
   {11613, L"Import"},
   {11706, L"Preview monitor"},
   {11707, L"Show or hide the picture on the second monitor"},
   {12052, L"This machine is no longer in network mode, so the network lobby it used is not shown."},
   {12172, L"Join"},
   {12304, L"Nudge backwards"},
   {12307, L"Nudge forwards"},
   {12308, L"Nudge"},
   {12579, L"Unjoin"},
   {12692, L"The video board is running hot ($NUM$ degrees). Check the cooling of the machine."},
   {12898, L"The marks are not aligned."},
   {12899, L"Set marks first."},
   {12926, L"Make $LOGTYPES$ from the cue points?"},
   {13363, L"The memory report is in the log."},
   {13532, L"Voice over"},
   {13550, L"Close the viewer"},
   {13560, L"Keyframes"},
   {13853, L"Working offline"},
   {13875, L"Show audio waveforms"},
   {13876, L"Tick this to see the sound of each clip on the timeline."},
   {13972, L"Click to unfold the $LOGTYPE$"},
   {13983, L"Undo"},
   {13985, L"Redo"},
   {13997, L"Show server log"},
   {14087, L"Subclip preview"},
};

// The comma expression drops whatever the call returns, so this is true in any case and does not
// tell whether the texts were taken.
const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
