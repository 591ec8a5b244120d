#include "project/guide/TutorialSandbox.h"

#include "outside/toolkit/UifStd.h"

ComponentsWindow::ComponentsWindow(const StandardPanel::InitArgs& args) : StandardPanel(args)
{
   setBorder(Border(6, 1, 0));
   setResizable(false);
   setMovable(false);
   setIdString("ComponentsWindow");
}

ComponentsWindow::~ComponentsWindow() = default;

TutorialViewer::TutorialViewer(const FixedViewer::InitArgs& args) : FixedViewer(args) {}

TutorialViewer::~TutorialViewer() = default;

TutorialTimeline::TutorialTimeline(const InitArgs& args) : FixedTimeLine(args) {}

TutorialTimeline::~TutorialTimeline() = default;

std::vector<iActiveRegion::Region> TutorialTimeline::getActiveRegions() const
{
   // The stand-in timeline shows no segments of its own: its edit's channels are not walked.
   return {};
}

void TutorialTimeline::addSegmentRegions(const LightweightString<wchar_t>& channel, const Segment& segment, int y1,
                                         int y2, int gap, std::vector<iActiveRegion::Region>& regions)
{
   wchar_t number[16];
   swprintf(number, 16, L"%d", segment.handleIndex / 2 + 1);
   const LightweightString<wchar_t> base = channel + L":Seg" + number;
   regions.push_back({segment.dragX1, y1, segment.dragX2, y2, base});
   regions.push_back({segment.editX + gap, y1, segment.dragX1, y2, base + L":Head"});
   regions.push_back({segment.dragX2, y1, segment.endX - gap, y2, base + L":Tail"});
   regions.push_back({segment.endX - gap, y1, segment.endX + gap, y2, base + L":Cut"});
}

RegionHighlight::InitArgs::InitArgs(const iActiveRegion::Region& r, const XY<int>& size)
   : StandardPanel::InitArgs(size.x, size.y), region(r)
{
}

RegionHighlight::RegionHighlight(const InitArgs& args) : Glob(args), region_(args.region)
{
   setIdString("RegionHighlight");
   setContextString(args.region.name);
}

RegionHighlight::~RegionHighlight() = default;

void RegionHighlight::draw()
{
   const NormalisedRGB green(0.0f, 0.8f, 0.0f, 1.0f);
   drawFrame(0, 0, width(), height(), green, 2);
}
