/*
 * Fills the shared resource string table with the panels' texts while the program's static objects
 * are being initialised. No function needs calling: the table pairs ids from the header with
 * texts, and one constant's initialiser passes it on.
 */
#include "outside/editorpanels/PanelTexts.h"

namespace {

// Ranges are written as a base id plus an offset, so their order carries meaning: kStatusNoOutcome
// + 3 is 15613, "Stopped". The modes take 15624 to 15626, and a fourth would collide with kUpdate
// at 15627.
const ResourceStringEntry kTexts[] = {
   {PanelTexts::kDescription, L"Description"},
   {PanelTexts::kProgress, L"Progress"},
   {PanelTexts::kStatus, L"Status"},
   {PanelTexts::kCompletedAt, L"Completed at"},
   {PanelTexts::kAbort, L"Abort"},
   {PanelTexts::kClear, L"Clear"},
   {PanelTexts::kWaiting, L"Waiting"},
   {PanelTexts::kStatusNoOutcome, L"Ended"},
   {PanelTexts::kStatusNoOutcome + 1, L"Running"},
   {PanelTexts::kStatusNoOutcome + 2, L"Paused"},
   {PanelTexts::kStatusNoOutcome + 3, L"Stopped"},
   {PanelTexts::kStatusNoOutcome + 4, L"Complete"},
   {PanelTexts::kStatusNoOutcome + 5, L"Failed"},
   {PanelTexts::kApply, L"Apply"},
   {PanelTexts::kAttribute, L"Field"},
   {PanelTexts::kMode, L"Mode"},
   {PanelTexts::kNewText, L"New text"},
   {PanelTexts::kModeReplace, L"Replace"},
   {PanelTexts::kModeReplace + 1, L"Append"},
   {PanelTexts::kModeReplace + 2, L"Prepend"},
   {PanelTexts::kUpdate, L"Update"},
   {PanelTexts::kMetadataUpdated, L"The metadata of the chosen items was updated."},
   {PanelTexts::kMetadataNotUpdated, L"No metadata was updated: no ticked field changes a value that the chosen items take."},
   {PanelTexts::kSearch, L"Search"},
   {PanelTexts::kNothingFound, L"Nothing found"},
   {PanelTexts::kSelectedItems, L"Selected items"},
   {PanelTexts::kFileCardPage, L"File card"},
   {PanelTexts::kMarkerFields, L"Marker fields"},
   {PanelTexts::kAssociatesPage, L"Associates"},
};

// The comma operator drops the call's result and yields true, which gives the call a variable to
// initialise.
const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
