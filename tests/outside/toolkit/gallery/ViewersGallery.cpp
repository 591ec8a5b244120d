// Gallery sections of the viewers: the docked layout's fixed viewer with every control and
// its metadata pane open, the preview panel's plain viewer, the image and command buttons
// (active and inactive), a drop indicator, the preview panels of an edit and a document, the
// content viewer with its bin contents, and the source and record pair.

#include "outside/editorpanels/MetadataPanels.h"
#include "outside/toolkit/CommandButton.h"
#include "outside/toolkit/DragDrop.h"
#include "outside/toolkit/ImageButton.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/ZbTTF.h"
#include "outside/toolkit/gallery/Gallery.h"
#include "project/layouts/FixedPreviewPanels.h"
#include "project/layouts/FixedViewer.h"

namespace ZbTest {
namespace {

// T is named by the caller because nothing in the arguments tells it, while Args is deduced. The
// arguments come by value, so the caller's own copy is not changed by the placing, and the new
// widget is returned so that a call can be chained onto it.
template <class T, class Args>
T* placed(Glob* area, Args args, int x, int y)
{
   return new T(inside(args, area, x, y));
}

GalleryRegistrar viewers({"l-viewers", 940, 420, [](Glob* area) {
                             // The viewers and buttons share one section in three columns: this
                             // viewer from x = 10 to 430, the plain viewer and the buttons from
                             // 440, and the drop indicator's panel from 750 to 930.
                             FixedViewer::InitArgs all(Zb::Ptr<Vob>(), FixedViewer::kAllFeatures);
                             all.width = 420;
                             all.height = 400;
                             auto* full = placed<FixedViewer>(area, all, 10, 10);
                             // A toggle, called once on a new viewer, opens the pane; a second
                             // call with the same title would be expected to undo it. The title is
                             // taken from the panel's own list, so it needs no spelling here.
                             full->toggleMetadataPanel(LogMetadataPanel::pageTitles()[0]);

                             FixedViewer::InitArgs plain(Zb::Ptr<Vob>(), FixedViewer::kPreviewPanel);
                             plain.width = 300;
                             // The height follows from the width and the features, so both must be
                             // the same values that the viewer itself is given.
                             plain.height = FixedViewer::calcHeight(300, FixedViewer::kPreviewPanel);
                             placed<FixedViewer>(area, plain, 440, 200);

                             // Image buttons: active, inactive; a command button.
                             const int row = UifStd::getRowHeight();
                             for (int i = 0; i < 2; ++i) {
                                ImageButton::InitArgs args(getIconPath(L"undo.png"), "undo", 0, row);
                                args.fallbackGlyph = ZbTTF::eArrowLeft;
                                // With a row height of 24, the buttons stand at x = 440 and 472.
                                // The first pass leaves its button active, the second makes it
                                // inactive.
                                placed<ImageButton>(area, args, 440 + i * (row + 8), 160)->setActive(i == 0);
                             }
                             placed<CommandButton>(area,
                                                   CommandButton::InitArgs(UIString(L"Join/Unjoin"), "Join/Unjoin", nullptr,
                                                                           LightweightString<char>(), 110, row),
                                                   500, 160);

                             // A drop indicator's frame over a plain panel.
                             placed<StandardPanel>(area, StandardPanel::InitArgs(180, 120), 750, 200);
                             // The panel just placed is the last child of the area, so nothing may
                             // be placed between that line and this one.
                             const Glob* panel = area->children().back();
                             // The frame is inset by 10 on each side of the 180 by 120 panel,
                             // which leaves 160 by 100. The position 760, 210 given below is the
                             // panel's 750, 200 with the same inset.
                             Glob* indicator = DragDropDestination::makeDropIndicator(
                                DragDropDestination::getDropIndicatorColour(),
                                Zb::Rectangle<int>(panel->getX() + 10, panel->getY() + 10, panel->getX() + 170, panel->getY() + 110), 1);
                             showOnRootCanvas(area, indicator, 760, 210);
                          }});

GalleryRegistrar previews({"l-viewers-previews", 940, 540, [](Glob* area) {
                              // The close widget gets a null callback, as the section only needs
                              // it to be drawn.
                              placed<EditPreviewPanel>(area, EditPreviewPanel::InitArgs(XY<int>(280, 520), 0, 0.45f, Zb::Ptr<Vob>()),
                                                       10, 10)
                                 ->addCloseWidget(Zb::Ptr<iCallbackBase<int, NotifyMsg>>());
                              placed<DocumentPreviewPanel>(area, DocumentPreviewPanel::InitArgs(Cookie('D', 1), XY<int>(280, 520)),
                                                           300, 10);
                              FixedContentViewer::InitArgs content(BinHandle(), 340, 520);
                              // Has to be set before the viewer is made, since the arguments are
                              // handed over by value on the next line.
                              content.config.set("SourceVisible", "false");
                              placed<FixedContentViewer>(area, content, 590, 10);
                           }});

GalleryRegistrar pair({"l-viewers-pair", 760, 230, [](Glob* area) {
                          // 740 by 210 leaves a margin of 10 on every side of the 760 by 230
                          // section.
                          SourceRecordViewerPanel::InitArgs args(Zb::Ptr<Vob>(), Zb::Ptr<Vob>(), true, 740, 210);
                          placed<SourceRecordViewerPanel>(area, args, 10, 10);
                       }});

} // namespace
} // namespace ZbTest
