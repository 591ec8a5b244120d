/*
 * Provides the widgets of the tutorial sandbox, and above all the named screen regions a tutorial
 * can point at on a timeline. TutorialTimeline::getActiveRegions walks the channels and segments
 * of the edit, converts times to pixels, and lets addSegmentRegions add four regions for each
 * segment. The result is worked out afresh on each call, from the widget's current position and
 * size. RegionHighlight takes one such region and draws a frame for it.
 */
#include "project/guide/TutorialSandbox.h"

#include "outside/toolkit/UifStd.h"

#include <algorithm>
#include <cmath>

// The window is pinned: the user can neither move nor resize it.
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
   // Each channel of the edit is a strip, the first at the top; times run across the user
   // area over the edit's length. A segment's drag region is the middle third of its span.
   std::vector<iActiveRegion::Region> regions;
   const EditPtr edit = getEdit();
   // The length is the divisor in f2x below, so an edit without a positive length yields no
   // regions. Written as a negated comparison, the test also turns away a length that is not a
   // number.
   if (!edit || !(edit->getLength() > 0))
      return regions;
   const EditContent& content = edit->content();
   std::vector<IdStamp> channels;
   edit->getChans(channels, eChanVideoAndAudio, 15);
   if (channels.empty())
      return regions;
   const Zb::Rectangle<int> area = getUserArea();
   // Whole-number division: 100 pixels for 3 channels give strips of 33, with one pixel left over
   // at the bottom. The lower bound keeps a strip at least one pixel high when there are more
   // channels than pixels.
   const int stripHeight = std::max(1, (area.y1 - area.y0) / int(channels.size()));
   const double length = edit->getLength();
   // Scales a time to the user area and adds the widget's own x. With a length of 10 and an area
   // 200 wide, time 2.5 lands 50 pixels from the left edge of the area.
   const auto f2x = [&](double t) { return getX() + area.x0 + int(std::lround(t / length * (area.x1 - area.x0))); };
   for (size_t c = 0; c < channels.size(); ++c) {
      // Here y grows upwards, so the strips are counted down from y1 of the area. In an area from
      // 0 to 100 with strips of 33, the first channel covers 67 to 100 and the second 34 to 67.
      const int y2 = getY() + area.y1 - int(c) * stripHeight;
      const int y1 = y2 - stripHeight;
      const LightweightString<wchar_t> name = edit->getChanDisplayName(channels[c], false);
      const std::vector<EditContent::Segment> segments = content.getSegments(content.indexOf(channels[c]));
      for (size_t i = 0; i < segments.size(); ++i) {
         const EditContent::Segment& segment = segments[i];
         // A segment from 10 to 40 has a third of 10, so its drag region runs from 20 to 30.
         const double third = (segment.end - segment.start) / 3;
         const Segment geometry{int(2 * i), f2x(segment.start), f2x(segment.start + third), f2x(segment.end - third),
                                f2x(segment.end)};
         addSegmentRegions(name, geometry, y1, y2, UifStd::getWidgetGap(), regions);
      }
   }
   return regions;
}

// Splits a segment into head, middle, tail and cut. The handle index is twice the segment's
// position, so index 4 gives 4 / 2 + 1 = 3 and the name ends in ":Seg3". Names count from 1.
void TutorialTimeline::addSegmentRegions(const LightweightString<wchar_t>& channel, const Segment& segment, int y1,
                                         int y2, int gap, std::vector<iActiveRegion::Region>& regions)
{
   wchar_t number[16];
   swprintf(number, 16, L"%d", segment.handleIndex / 2 + 1);
   const LightweightString<wchar_t> base = channel + L":Seg" + number;
   regions.push_back({segment.dragX1, y1, segment.dragX2, y2, base});
   regions.push_back({segment.editX + gap, y1, segment.dragX1, y2, base + L":Head"});
   regions.push_back({segment.dragX2, y1, segment.endX - gap, y2, base + L":Tail"});
   // Reaches one gap to either side of the segment's end. The tail stops where this region begins,
   // and the head of a segment that follows directly starts where it ends, so they meet without
   // overlapping.
   regions.push_back({segment.endX - gap, y1, segment.endX + gap, y2, base + L":Cut"});
}

RegionHighlight::InitArgs::InitArgs(const iActiveRegion::Region& r, const XY<int>& size)
   : SelectionRectangle::InitArgs(size.x, size.y), region(r)
{
   fill = 0.1f;
   // Clears this one flag and keeps the others the base class has set.
   flags &= ~kClickThrough;
}

RegionHighlight::RegionHighlight(const InitArgs& args) : SelectionRectangle(args), region_(args.region)
{
   setIdString("RegionHighlight");
   // The region's name doubles as the context string, which ties the highlight to the region it
   // marks.
   setContextString(args.region.name);
   setColour(NormalisedRGB(0.0f, 0.8f, 0.0f, 1.0f));
}

RegionHighlight::~RegionHighlight() = default;

void RegionHighlight::drawBackground()
{
   drawFrame(0, 0, width(), height(), getColour(), 2);
}
