/*
 * Notes each request for the backup panel in the journal.
 */
#include "outside/editorpanels/ProjectBackupPanel.h"

#include "outside/utility/Journal.h"

void ProjectBackupPanel::make()
{
   Journal::record("ProjectBackupPanel::make");
}
