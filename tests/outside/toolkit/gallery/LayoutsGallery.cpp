// Gallery sections of the docked layout's widgets: splitter bars lying and standing (plain,
// and the viewer's with and without the pointer), the fold button released, hovered and
// inactive, and a metadata pane lower than its metadata panel, which it clips.

#include "outside/editorpanels/MetadataPanels.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/gallery/Gallery.h"
#include "project/layouts/FixedLayoutComponents.h"
#include "project/layouts/FixedTimeLines.h"

namespace ZbTest {
namespace {

using Callback = Zb::Ptr<iCallbackBase<int, NotifyMsg>>;

GalleryRegistrar splitters({"l-layouts-splitters", 430, 120, [](Glob* area) {
                               // Lying bars: plain, the viewer's (always grooved).
                               area->createChild<Splitter>(Splitter::InitArgs(0, 180, Callback()), Glob::BottomLeft(10, 90));
                               area->createChild<ViewerSplitter>(Splitter::InitArgs(0, 180, Callback()),
                                                                 Glob::BottomLeft(10, 60));
                               // Standing bars: plain, the viewer's without and with the pointer.
                               area->createChild<Splitter>(Splitter::InitArgs(1, 100, Callback()), Glob::BottomLeft(220, 10));
                               auto* away = area->createChild<ViewerSplitter>(Splitter::InitArgs(1, 100, Callback()),
                                                                              Glob::BottomLeft(260, 10));
                               away->resize(24, 100);
                               auto* over = area->createChild<ViewerSplitter>(Splitter::InitArgs(1, 100, Callback()),
                                                                              Glob::BottomLeft(310, 10));
                               over->resize(24, 100);
                               over->handleMouseContainment(true);
                            }});

GalleryRegistrar foldButtons({"l-layouts-fold-buttons", 150, 50, [](Glob* area) {
                                 const Palette palette = UifStd::getColourScheme();
                                 const int row = UifStd::getRowHeight();
                                 for (int i = 0; i < 3; ++i) {
                                    auto* button = area->createChild<MinimiseButton>(
                                       MinimiseButton::InitArgs(Callback(), false, row, row), Glob::BottomLeft(10 + i * 45, 12));
                                    button->setBaseColour(palette.text(0));
                                    button->setActive(i != 2);
                                    button->handleMouseContainment(i == 1); // released, hovered, inactive
                                 }
                              }});

GalleryRegistrar metadataPanes({"l-layouts-metadata-panes", 700, 150, [](Glob* area) {
                                   // A pane lower than its panel shows the panel's top part.
                                   const ViewerMetadataPanel::InitArgs args(
                                      LogMetadataPanel::InitArgs(330, 70, 180, Zb::Ptr<Vob>(), 7), Callback());
                                   auto* pane = area->createChild<ViewerMetadataPanel>(args, Glob::BottomLeft(10, 40));
                                   pane->createContents(Zb::Ptr<Vob>(), 12);
                                   // A whole metadata panel of a document, on its one page.
                                   area->createChild<DocumentMetadataPanel>(
                                      DocumentMetadataPanel::InitArgs(330, ViewerMetadataPanel::calcMinFileCardHeight(), Cookie()),
                                      Glob::BottomLeft(360, 10));
                                }});

GalleryRegistrar timelines({"l-layouts-timelines", 700, 240, [](Glob* area) {
                               // A page's timeline (no view: its frame and settings button) and
                               // a metadata pane at its least size.
                               EditGlob::InitArgs base(nullptr, XY<int>(10, 10));
                               base.width = 330;
                               base.height = 90;
                               base.parent = area;
                               new FixedAudioTimeLine(FixedAudioTimeLine::InitArgs(base));
                               auto* pane = area->createChild<FixedDocumentMetadataPanel>(
                                  DocumentMetadataPanel::InitArgs(0, 0, Cookie()), Glob::BottomLeft(360, 10));
                               pane->resize(330, 0);
                            }});

} // namespace
} // namespace ZbTest
