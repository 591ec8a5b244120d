// Gallery section of the tutorial viewer's own widgets: the symbol buttons of its transport
// (stopped, playing, start, end, inactive), a free message box, and a region highlight over a
// button.

#include "outside/toolkit/Button.h"
#include "outside/toolkit/SymbolButton.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/ZbTTF.h"
#include "outside/toolkit/gallery/Gallery.h"
#include "project/guide/TutorialSandbox.h"
#include "project/guide/TutorialViewerPanel.h"

namespace ZbTest {
namespace {

GalleryRegistrar tutorialWidgets({"m-guide-tutorials", 700, 90, [](Glob* area) {
   const int row = UifStd::getRowHeight();
   int x = 10;
   for (unsigned glyph : {unsigned(ZbTTF::ePlay), unsigned(ZbTTF::ePause), unsigned(ZbTTF::eRewind),
                          unsigned(ZbTTF::eFastForward)}) {
      new SymbolButton(glyph, inside(GlobCreationInfo(row, row), area, x, 50));
      x += row + 4;
   }
   auto* inactive = new SymbolButton(ZbTTF::ePlay, inside(GlobCreationInfo(row, row), area, x, 50));
   inactive->setActive(false);
   new TutorialViewerPanel::Message(
      inside(TutorialViewerPanel::Message::InitArgs(L"Press play to watch the cut"), area, 10, 5));
   new Button(UIString(L"Mark in"), inside(GlobCreationInfo(80, row), area, 400, 30));
   const iActiveRegion::Region region{0, 0, 90, row + 10, L"FixedViewer:Mark in"};
   new RegionHighlight(inside(RegionHighlight::InitArgs(region, XY<int>(90, row + 10)), area, 395, 25));
}});

} // namespace
} // namespace ZbTest
