#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/SelectionRectangle.h"
#include "outside/toolkit/StandardPanel.h"
#include "project/layouts/FixedTimeLines.h"
#include "project/layouts/FixedViewer.h"

#include <cstdint>
#include <vector>

// A named rectangle of the sandbox that tutorials point at: x2 = x1 + width, y2 = y1 +
// height, in root canvas coordinates (Glob::getX/getY). Names are compared exactly.
class iActiveRegion
{
public:
   struct Region
   {
      int32_t x1 = 0;
      int32_t y1 = 0;
      int32_t x2 = 0;
      int32_t y2 = 0;
      LightweightString<wchar_t> name;
      bool operator==(const Region& o) const = default;
   };
   virtual ~iActiveRegion() = default;
   virtual Region getActiveRegion() const = 0;
};

// A widget that reports regions of its own.
class iActiveRegions
{
public:
   virtual ~iActiveRegions() = default;
   virtual std::vector<iActiveRegion::Region> getActiveRegions() const = 0;
};

// The sandbox area of the tutorial viewer: a panel with a thin frame, holding the component
// widgets.
class PROJECT_API ComponentsWindow : public StandardPanel
{
public:
   explicit ComponentsWindow(const StandardPanel::InitArgs& args);
   ~ComponentsWindow() override;
};

// The sandbox's record viewer; a fixed viewer in every way.
class PROJECT_API TutorialViewer : public FixedViewer
{
public:
   explicit TutorialViewer(const FixedViewer::InitArgs& args);
   ~TutorialViewer() override;
};

// The sandbox's timeline: every segment of every channel gives four regions.
class PROJECT_API TutorialTimeline : public FixedTimeLine, public iActiveRegions
{
public:
   using InitArgs = FixedTimeLine::InitArgs;
   explicit TutorialTimeline(const InitArgs& args);
   ~TutorialTimeline() override;

   std::vector<iActiveRegion::Region> getActiveRegions() const override;

   // The four regions of one segment, in order: base (the drag region), ":Head", ":Tail",
   // ":Cut"; base is channel + ":Seg" + (handleIndex / 2 + 1). x values in root coordinates.
   struct Segment
   {
      int handleIndex = 0;
      int editX = 0;  // x of the segment's edit time
      int dragX1 = 0; // its drag region
      int dragX2 = 0;
      int endX = 0;   // x of its end edit time
   };
   static void addSegmentRegions(const LightweightString<wchar_t>& channel, const Segment& segment, int y1, int y2,
                                 int gap, std::vector<iActiveRegion::Region>& regions);
};

// A green frame over one region while the builder picks a target; a click on it picks the
// region (it is pickable, unlike a plain selection rectangle).
class PROJECT_API RegionHighlight : public SelectionRectangle, public iActiveRegion
{
public:
   class PROJECT_API InitArgs : public SelectionRectangle::InitArgs
   {
   public:
      InitArgs(const iActiveRegion::Region& region, const XY<int>& size);
      iActiveRegion::Region region;
   };
   explicit RegionHighlight(const InitArgs& args);
   ~RegionHighlight() override;

   Region getActiveRegion() const override { return region_; }
   void drawBackground() override;

private:
   Region region_;
};
