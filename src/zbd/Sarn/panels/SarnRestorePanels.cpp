/*
 * Supplies the opening sizes of the asset, partial restore and folder archive panels and copies
 * their arguments into them. Each size is a whole number of standard row heights, so the panels
 * scale with the interface. The constructors here add no widgets.
 */
#include "zbd/Sarn/panels/SarnRestorePanels.h"

#include "outside/toolkit/UifStd.h"

namespace {

// Converts a size in rows to pixels, using the row height for both directions: 16 by 10 with a row
// of 20 gives 320 by 200.
XY<int> rows(int wide, int high)
{
   return XY<int>(wide * UifStd::getRowHeight(), high * UifStd::getRowHeight());
}

} // namespace

SarnAssetsPanel::InitArgs::InitArgs(iRemoteProjectSpace* space, const std::vector<iRemoteProjectSpace::AssetInstance>& assets)
   : StandardPanel::InitArgs(rows(16, 10).x, rows(16, 10).y), space_(space), assets_(assets)
{
}

SarnAssetsPanel::SarnAssetsPanel(const InitArgs& args) : StandardPanel(args), space_(args.space_), assets_(args.assets_)
{
}

SarnPartialRestorePanel::InitArgs::InitArgs(iRemoteProjectSpace* space,
                                            const std::vector<iRemoteProjectSpace::AssetInstance>& assets)
   : StandardPanel::InitArgs(calcSize().x, calcSize().y), assets_(assets), space_(space)
{
}

XY<int> SarnPartialRestorePanel::calcSize()
{
   return rows(18, 12);
}

SarnPartialRestorePanel::SarnPartialRestorePanel(const InitArgs& args)
   : StandardPanel(args), assets_(args.assets_), space_(args.space_)
{
}

SarnFolderArchivePanel::InitArgs::InitArgs(iRemoteProjectSpace* space, const std::vector<MediaSpaceFolder>& folders)
   : StandardPanel::InitArgs(calcSize().x, calcSize().y), folders_(folders), space_(space)
{
}

XY<int> SarnFolderArchivePanel::calcSize()
{
   return rows(16, 8);
}

SarnFolderArchivePanel::SarnFolderArchivePanel(const InitArgs& args)
   : StandardPanel(args), folders_(args.folders_), space_(args.space_)
{
}
