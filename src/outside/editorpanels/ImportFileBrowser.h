#pragma once

#include "OS/ZbExport.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/toolkit/FileBrowserBase.h"

// The file chooser of a batch import: a file browser whose pick is told to its owner as
// FileBrowserBase::fileBrowserSelectedMsg; the pick (a file, or a folder's files) is then
// handed out as import items.
class EDITORPANELS_API ImportFileBrowser : public FileBrowserBase
{
public:
   // A centred browser in folder telling owner of each pick.
   static ImportFileBrowser* make(Glob* owner, const LightweightString<wchar_t>& folder);

   explicit ImportFileBrowser(const InitArgs& args);
   ~ImportFileBrowser() override;

   LightweightString<wchar_t> getCurrentPath() const { return getFolder(); }
   // The chosen file, or every file of the chosen folder, as import items; none without a pick.
   ImportItems getChosenItems() const;
};
