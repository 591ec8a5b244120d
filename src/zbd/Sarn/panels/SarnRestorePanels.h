#pragma once

#include "OS/XY.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/MediaSpaceFolder.h"
#include "outside/toolkit/StandardPanel.h"

#include <vector>

// The modal restore and archive panels of server items and the folder archive panel. Each keeps what it
// was made for; the panels carry out their work themselves.
// A modal panel over selected server items: the space and a copy of the items.
class SarnAssetsPanel : public StandardPanel
{
public:
   class InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& assets);
      iRemoteProjectSpace* space_;
      std::vector<iRemoteProjectSpace::AssetInstance> assets_;
   };

   explicit SarnAssetsPanel(const InitArgs& args);
   const std::vector<iRemoteProjectSpace::AssetInstance>& getAssets() const { return assets_; }

private:
   iRemoteProjectSpace* space_;
   std::vector<iRemoteProjectSpace::AssetInstance> assets_;
};

// Restores the selected server items.
class SarnRestorePanel : public SarnAssetsPanel
{
public:
   using SarnAssetsPanel::SarnAssetsPanel;
};

// Archives the selected server items.
class SarnArchivePanel : public SarnAssetsPanel
{
public:
   using SarnAssetsPanel::SarnAssetsPanel;
};

class SarnPartialRestorePanel : public StandardPanel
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
   static XY<int> calcSize();
   const std::vector<iRemoteProjectSpace::AssetInstance>& getAssets() const { return assets_; }

private:
   std::vector<iRemoteProjectSpace::AssetInstance> assets_;
   iRemoteProjectSpace* space_;
};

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
   static XY<int> calcSize();
   const std::vector<MediaSpaceFolder>& getFolders() const { return folders_; }

private:
   std::vector<MediaSpaceFolder> folders_;
   iRemoteProjectSpace* space_;
};
