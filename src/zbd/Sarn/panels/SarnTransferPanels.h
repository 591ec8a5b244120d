#pragma once

#include "OS/XY.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editorpanels/MediaSpacesTreeView.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TitledGlob.h"
#include "outside/toolkit/iTableAdaptor.h"
#include "zbd/Sarn/system/transfer/TransferJobs.h"

#include <vector>

class Checkbox;
class TableWidget;

// Online media spaces only: where restores go.
class RestoreMediaSpaceFilter : public MediaSpacesTreeView::iMediaSpaceFilter
{
public:
   bool isAllowed(const MountPointInfo& space) const override { return space.accessibility_ == MountPointInfo::eOnline; }
};

namespace ZbSarn {
// Nearline and archive media spaces only: where archives go.
class ArchiveMediaSpaceFilter : public MediaSpacesTreeView::iMediaSpaceFilter
{
public:
   bool isAllowed(const MountPointInfo& space) const override
   {
      return space.accessibility_ == MountPointInfo::eNearline || space.accessibility_ == MountPointInfo::eArchive;
   }
};
} // namespace ZbSarn

// The modal panel that copies selected server items to a media-space folder: a table of the
// items, the destination and, when an item has a folder, a keep-folders tick. The action
// queues one media transfer job. The action button stays inactive until a destination is
// allowed. User-interface thread.
class SarnTransferPanelBase : public StandardPanel, public iTableAdaptor
{
public:
   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& instances);
      std::vector<iRemoteProjectSpace::AssetInstance> assetInstances_;
      iRemoteProjectSpace* space_;
      Zb::Ptr<MediaSpacesTreeView::iMediaSpaceFilter> filter_;
   };

   explicit SarnTransferPanelBase(const InitArgs& args);
   ~SarnTransferPanelBase() override;

   // Whether the item has a non-empty "id" in its "Sarn" external id.
   static bool isSarnAsset(const Cookie& cookie);
   // The source item of an instance; the invalid cookie for an item without a numeric server id.
   static ZbSarn::TransferMediaJob::SourceItem makeTransferItem(const iRemoteProjectSpace::AssetInstance& instance);
   static XY<int> calcSize();

   MediaSpaceFolder getDestination() const;
   void setDestination(const MediaSpaceFolder& folder);
   bool isAllowed(const MediaSpaceFolder& folder) const;

   // iTableAdaptor
   LightweightString<wchar_t> getFieldText(const XY<int>& cell) const override;
   unsigned getSize() const override { return unsigned(assetInstances_.size()); }
   std::vector<TableColumnDescription> getColumnDefinitions() const override;
   int getRowHeight(unsigned row) const override;

   virtual void startJob(const std::vector<ZbSarn::TransferMediaJob::SourceItem>& items);
   virtual bool isTransferable(const Cookie& cookie) const = 0;
   virtual void setMediaSpace(const MediaSpaceFolder& folder);

   int handleDoIt(const NotifyMsg&);
   int handleMediaSpaceChoice(const NotifyMsg&);

   TitledGlob<DropDownMediaSpacesButton>* getDestinationWidget() const { return destination_; }
   Checkbox* getKeepFoldersCheckbox() const { return keepFolders_; }
   TableWidget* getTable() const { return table_; }
   const std::vector<iRemoteProjectSpace::AssetInstance>& getAssetInstances() const { return assetInstances_; }
   void resized() override;

protected:
   TitledGlob<DropDownMediaSpacesButton>* destination_ = nullptr;
   iRemoteProjectSpace* space_;
   TableWidget* table_ = nullptr;
   Checkbox* keepFolders_ = nullptr;
   bool allowNoMediaSpace_ = false;
   std::vector<iRemoteProjectSpace::AssetInstance> assetInstances_;
   Zb::Ptr<MediaSpacesTreeView::iMediaSpaceFilter> filter_;
};

class SarnRestorePanel : public SarnTransferPanelBase
{
public:
   class InitArgs : public SarnTransferPanelBase::InitArgs
   {
   public:
      // Keeps the documents and Sarn clips of the selection, and the Sarn clips its sequences use.
      InitArgs(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& selection);
   };
   explicit SarnRestorePanel(const InitArgs& args);
   ~SarnRestorePanel() override;

   void startJob(const std::vector<ZbSarn::TransferMediaJob::SourceItem>& items) override;
   bool isTransferable(const Cookie& cookie) const override;
   void setMediaSpace(const MediaSpaceFolder& folder) override;
};

class SarnArchivePanel : public SarnTransferPanelBase
{
public:
   class InitArgs : public SarnTransferPanelBase::InitArgs
   {
   public:
      InitArgs(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& selection);
   };
   explicit SarnArchivePanel(const InitArgs& args);
   ~SarnArchivePanel() override;

   void startJob(const std::vector<ZbSarn::TransferMediaJob::SourceItem>& items) override;
   bool isTransferable(const Cookie& cookie) const override;
};
