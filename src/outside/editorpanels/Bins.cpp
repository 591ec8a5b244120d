/*
 * Answers calls to the editor's bin, gallery, record and label panels mostly by writing the call's
 * own name to the journal; the create functions then return null. Two parts do more: an atomic
 * flag, shared by its setter and getter, tells whether bins may reveal logs, and the gallery works
 * out its size from its tiles. The functions share no other state and need no order among
 * themselves.
 */
#include "outside/editorpanels/Bins.h"

#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

#include <atomic>
#include <string>

namespace {
// Atomic, since the setter and getter may run on different threads and take no lock.
std::atomic<bool> allowRevealLogs{true};
}

void setAllowRevealLogsInBinView(bool allow)
{
   allowRevealLogs = allow;
}

bool getAllowRevealLogsInBinView()
{
   return allowRevealLogs.load();
}

void BinViewBase::registerCommands()
{
   Journal::record("BinViewBase::registerCommands");
}

BinSubsetUI::BinSubsetUI(const GlobCreationInfo& info) : Glob(info)
{
   Journal::record("BinSubsetUI::BinSubsetUI");
}

void ProjectNavigator::registerCommands()
{
   Journal::record("ProjectNavigator::registerCommands");
}

void Gallery::initViewFactory()
{
   Journal::record("Gallery::initViewFactory");
}

void Gallery::registerTypes()
{
   Journal::record("Gallery::registerTypes");
}

XY<int> Gallery::getDefaultNumTiles()
{
   return XY<int>(4, 3);
}

// Each tile brings one gap and a last one closes the row, so n tiles have n + 1 gaps; the title
// row adds to the height only. With a gap of 5, a title of 20 and tiles of 100 x 80, 4 x 3 gives 4
// * 105 + 5 = 425 wide and 3 * 85 + 5 + 20 = 280 high.
XY<int> Gallery::calcSizeFor(int columns, int rows, const XY<int>& tileSize)
{
   const int gap = UifStd::getWidgetGap();
   const int title = UifStd::getRowHeight();
   return XY<int>(columns * (tileSize.x + gap) + gap, rows * (tileSize.y + gap) + gap + title);
}


const char* const GalleryGenerator::IdString = "GalleryGenerator";

// The creation record is not read and the result is null, so a caller must test it before use.
Glob* GalleryGenerator::create(GlobCreationInfo*)
{
   Journal::record("GalleryGenerator::create");
   return nullptr;
}

void GalleryGenerator::registerCommands()
{
   Journal::record("GalleryGenerator::registerCommands");
}

MediaFilePreviewTile::MediaFilePreviewTile(const GlobCreationInfo& info) : Glob(info)
{
   Journal::record("MediaFilePreviewTile::MediaFilePreviewTile");
}

RootReelRack::RootReelRack(const configb&, int width, int height) : Glob(width, height)
{
   Journal::record("RootReelRack::RootReelRack", {std::to_string(width), std::to_string(height)});
}

Glob* UnpurchasedClipsView::create(GlobCreationInfo*)
{
   Journal::record("UnpurchasedClipsView::create");
   return nullptr;
}

Glob* RecordPanel::create(GlobCreationInfo*)
{
   Journal::record("RecordPanel::create");
   return nullptr;
}

Glob* RecordIcon::create(GlobCreationInfo*)
{
   Journal::record("RecordIcon::create");
   return nullptr;
}

void EditAssociatesPanel::registerTypes()
{
   Journal::record("EditAssociatesPanel::registerTypes");
}

void DocumentAssociatesPanel::registerTypes()
{
   Journal::record("DocumentAssociatesPanel::registerTypes");
}

void LabelCalculator::registerTypes()
{
   Journal::record("LabelCalculator::registerTypes");
}

void LabelCalculator::registerCommands()
{
   Journal::record("LabelCalculator::registerCommands");
}

void FloatingLogMetadataPanel::registerTypes()
{
   Journal::record("FloatingLogMetadataPanel::registerTypes");
}

void FloatingLogMetadataPanel::showCues()
{
   Journal::record("FloatingLogMetadataPanel::showCues");
}

void FloatingLogMetadataPanel::showAssociates()
{
   Journal::record("FloatingLogMetadataPanel::showAssociates");
}
