#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/Cookie.h"

class Button;
class TextBox;

// The editor's project backup panel: the folder to back the open project up into, with
// Back up and Cancel. A backup is a copy of the project's folder, under the folder's own
// name (a number added when that name is taken), so it can be put back as it is.
// User-interface thread.
class EDITORPANELS_API ProjectBackupPanel : public StandardPanel
{
public:
   // Opens the panel for the open project, centred on the screen (journalled); brings an
   // open one to the top. In the lobby it tells the user that there is nothing to back up.
   static void make();

   // Copies the project's folder into `folder`, which must exist and lie outside the
   // project; the path of the copy, empty when it failed.
   // The copy is made under a temporary name and renamed into place when whole, so a copy
   // cut short is never taken for a backup (and is removed by the next backup).
   static LightweightString<wchar_t> backUp(const Cookie& project, const LightweightString<wchar_t>& folder);

   explicit ProjectBackupPanel(const StandardPanel::InitArgs& args);
   ~ProjectBackupPanel() override;

   TextBox* getFolderBox() const { return folder_; }
   Button* getBackUpButton() const { return backUp_; }
   Button* getCancelButton() const { return cancel_; }

   // Backs up into the chosen folder, tells the user how it went and closes on success.
   int handleBackUp(const NotifyMsg& message);
   int handleCancel(const NotifyMsg& message);

private:
   TextBox* folder_ = nullptr;
   Button* backUp_ = nullptr;
   Button* cancel_ = nullptr;
};
