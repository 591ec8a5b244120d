#pragma once

#include "OS/XY.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editorpanels/MediaSpacesTreeView.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TitledGlob.h"

#include <vector>

class Checkbox;

// The modal panel that archives whole media-space folders into a nearline or archive folder,
// with or without their sub-folders, as one folder transfer job. The action button is
// active only while an allowed destination is chosen. User-interface thread.
class SarnFolderArchivePanel : public StandardPanel
{
public:
   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(iRemoteProjectSpace* space, const std::vector<MediaSpaceFolder>& folders);
      std::vector<MediaSpaceFolder> folders_;
      iRemoteProjectSpace* space_;
   };

   explicit SarnFolderArchivePanel(const InitArgs& args);
   ~SarnFolderArchivePanel() override;
   static XY<int> calcSize();

   int handleMediaSpaceSelection(const NotifyMsg&);
   int startArchiveJob(const NotifyMsg&);

   const std::vector<MediaSpaceFolder>& getFolders() const { return folders_; }
   TitledGlob<DropDownMediaSpacesButton>* getDestinationWidget() const { return destination_; }
   Checkbox* getRecursiveCheckbox() const { return recursive_; }
   void resized() override;

private:
   // An allowed archive destination: a nearline or archive space of the remote project space.
   bool isAllowed(const MediaSpaceFolder& folder) const;
   void updateButton(const MediaSpaceFolder& folder);

   std::vector<MediaSpaceFolder> folders_;
   TitledGlob<DropDownMediaSpacesButton>* destination_ = nullptr;
   Checkbox* recursive_ = nullptr;
   iRemoteProjectSpace* space_;
   Zb::Ptr<MediaSpacesTreeView::iMediaSpaceFilter> filter_;
};
