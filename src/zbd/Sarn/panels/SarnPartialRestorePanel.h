#pragma once

#include "OS/XY.h"
#include "outside/editing/ClipUsageDetector.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editorpanels/MediaSpacesTreeView.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TitledGlob.h"
#include "outside/toolkit/iTableAdaptor.h"

#include <vector>

class TableWidget;
class TitledComboBox;

// The modal panel that restores only the clip regions the selection uses, widened by a
// handle, into an online folder, as one partial transfer job. The table lists the regions for
// no handle; the job gets those of the handle in the box. User-interface thread.
class SarnPartialRestorePanel : public StandardPanel, public iTableAdaptor
{
public:
   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& assets);
      std::vector<iRemoteProjectSpace::AssetInstance> assets_;
      iRemoteProjectSpace* space_;
   };

   explicit SarnPartialRestorePanel(const InitArgs& args);
   ~SarnPartialRestorePanel() override;
   static XY<int> calcSize();

   std::vector<AssetReference> buildRegions(const std::vector<iRemoteProjectSpace::AssetInstance>& instances, double handle) const;
   bool isTransferable(const Cookie& cookie) const;
   MediaSpaceFolder getDestination() const;

   // iTableAdaptor
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override;
   unsigned getSize() const override { return unsigned(regions_.size()); }
   std::vector<TableColumnDescription> getColumnDefinitions() const override;

   int handleDoIt(const NotifyMsg&);
   void resized() override;

   const std::vector<AssetReference>& getRegions() const { return regions_; }
   TitledGlob<DropDownMediaSpacesButton>* getDestinationWidget() const { return destination_; }
   TitledComboBox* getHandleBox() const { return handle_; }

private:
   std::vector<AssetReference> regions_;
   std::vector<iRemoteProjectSpace::AssetInstance> assetInstances_;
   TitledGlob<DropDownMediaSpacesButton>* destination_ = nullptr;
   iRemoteProjectSpace* space_;
   TableWidget* table_ = nullptr;
   TitledComboBox* handle_ = nullptr;
};
