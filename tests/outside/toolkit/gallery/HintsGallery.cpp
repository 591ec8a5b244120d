// The widgets of hints and tours: track buttons and a context hint beside its widget.
#include "outside/toolkit/Button.h"
#include "outside/toolkit/HintWindow.h"
#include "outside/toolkit/TrackButton.h"

#include "Gallery.h"

namespace {

using namespace ZbTest;

// One registered builder fills a 420 by 90 area with two track buttons, one put in state 1, and an
// Import button that anchors the hint. The buttons are created inside the area, while the hint
// window is made from its text and anchor first and placed afterwards.
constexpr int kRow = 22;

GalleryRegistrar hints({"z-guide-hints", 420, 90, [](Glob* area) {
                           new TrackButton(UIString(L"V1"), inside(GlobCreationInfo(40, kRow), area, 10, 58));
                           auto* selected = new TrackButton(UIString(L"A1"), inside(GlobCreationInfo(40, kRow), area, 56, 58));
                           selected->setState(1);
                           auto* anchor = new Button(UIString(L"Import"), inside(GlobCreationInfo(80, kRow), area, 110, 58));
                           WidgetPosition beside;
                           beside.relativity = eRightOf;
                           beside.anchor = anchor;
                           beside.gap = 8;
                           const Hint hint(UIString(L"Use the import icon to bring media\ninto the project."), 35);
                           // A null window is skipped. The x of 198 is the anchor's 110 plus its
                           // width 80 and the gap 8.
                           if (HintWindow* window = HintWindow::make(hint, beside))
                              showOnRootCanvas(area, window, 198, 58 + (kRow - window->height()) / 2);
                        }});

} // namespace
