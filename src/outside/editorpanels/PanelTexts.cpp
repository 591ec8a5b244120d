#include "outside/editorpanels/PanelTexts.h"

namespace {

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
   {PanelTexts::kBackupTitle, L"Back up the project"},
   {PanelTexts::kBackupFolder, L"Back up into"},
   {PanelTexts::kBackUp, L"Back up"},
   {PanelTexts::kCancel, L"Cancel"},
   {PanelTexts::kBackupNoFolder, L"Choose an existing folder to back the project up into."},
   {PanelTexts::kBackupFailed, L"The project could not be backed up into $FOLDER$."},
   {PanelTexts::kBackupDone, L"The project was backed up as $FOLDER$."},
   {PanelTexts::kBackupNoProject, L"There is no open project to back up."},
};

const bool added = (addResourceStrings(kTexts, sizeof kTexts / sizeof kTexts[0]), true);

} // namespace
