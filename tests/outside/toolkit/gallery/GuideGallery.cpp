// Gallery sections of the tutorials: the viewer's own widgets (the symbol buttons of its
// transport, stopped, playing, start, end, inactive; a free message box; a region highlight over
// a button with a tip at its right), and the builder's phase editors of the four kinds with a plain selection rectangle.

#include "outside/toolkit/Button.h"
#include "outside/toolkit/SymbolButton.h"
#include "outside/toolkit/TipWindow.h"
#include "outside/toolkit/WidgetPosition.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/ZbTTF.h"
#include "outside/toolkit/gallery/Gallery.h"
#include "outside/toolkit/SelectionRectangle.h"
#include "project/guide/PhaseWidgets.h"
#include "project/guide/TutorialSandbox.h"
#include "project/guide/TutorialViewerPanel.h"
#include "support/GlobalSetting.h"
#include "support/Text.h"

#include <memory>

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
   new TipWindow(inside(TipWindow::InitArgs(UIString(L"Mark the start here"), eRightOf, 12), area, 495, 25));
}});

GalleryRegistrar phaseEditors({"m-guide-tutorial-builder", 700, 180, [](Glob* area) {
   // The grab buttons show the eyedropper icon of the application's resources.
   auto icons = std::make_shared<ScopedGlobalSetting>("icon_folder", narrow(ZB_TEST_RESOURCES_W));
   afterGallery([icons] {});
   const std::vector<iActiveRegion::Region> regions{{0, 0, 10, 10, L"FixedViewer:Play"}, {0, 0, 10, 10, L"V1:Seg1"}};
   const auto phase = [] { return Zb::Ptr<Tutorial::Phase>(new Tutorial::Phase); };
   const Zb::Ptr<Tutorial::Phase> message = phase();
   message->message.text = L"Press play";
   message->message.target = L"FixedViewer:Play";
   new MessageWidget(inside(MessageWidget::InitArgs(message, 330, regions), area, 10,
                            170 - PhaseWidgetBase::calcHeight(3)));
   const Zb::Ptr<Tutorial::Phase> move = phase();
   move->pointer.target = L"V1:Seg1";
   MessageWidget::InitArgs moveArgs(move, 330, regions);
   moveArgs.height = PhaseWidgetBase::calcHeight(1);
   new PointerMoveWidget(inside(moveArgs, area, 10, 10));
   const Zb::Ptr<Tutorial::Phase> action = phase();
   action->action.name = "RightClick";
   action->action.modifiers = 0x1000000;
   new ActionWidget(inside(PhaseWidgetBase::InitArgs(action, 330, PhaseWidgetBase::calcHeight(2)), area, 360,
                           170 - PhaseWidgetBase::calcHeight(2)));
   const Zb::Ptr<Tutorial::Phase> pause = phase();
   pause->duration = 2.0f;
   new PauseWidget(inside(PhaseWidgetBase::InitArgs(pause, 330, PhaseWidgetBase::calcHeight(1)), area, 360, 50));
   new SelectionRectangle(inside(SelectionRectangle::InitArgs(120, 30), area, 360, 10));
}});

} // namespace
} // namespace ZbTest
