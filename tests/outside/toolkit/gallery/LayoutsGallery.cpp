// Gallery sections of the layout widgets: dividers side by side and stacked (with a split
// value, and with none: the middle), a dragged item; the docked layout's splitter bars lying
// and standing (plain, and the viewer's with and without the pointer), the fold button
// released, hovered and inactive, and a metadata pane lower than its metadata panel, which it
// clips.

#include "outside/editorpanels/MetadataPanels.h"
#include "outside/toolkit/DragDrop.h"
#include "outside/toolkit/SpaceDivider.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/gallery/Gallery.h"
#include "project/layouts/FixedLayoutComponents.h"
#include "project/layouts/FixedLayoutProjectView.h"
#include "project/layouts/FixedTimeLines.h"

namespace ZbTest {
namespace {

void fill(SpaceDivider* divider, const wchar_t* first, const wchar_t* second)
{
   StandardPanel::InitArgs pane(0, 0);
   pane.title = first;
   divider->createWidget1<StandardPanel>(pane);
   pane.title = second;
   divider->createWidget2<StandardPanel>(pane);
}

// An item as it follows the pointer.
class GalleryItem : public DragDropItemBase
{
public:
   using DragDropItemBase::DragDropItemBase;
   DragDropItemType dragDropType() const override { return 1; }
};

GalleryRegistrar dividers({"l-layouts-dividers", 560, 130, [](Glob* area) {
                              fill(new SpaceDivider(inside(SpaceDivider::InitArgs(200, 110, 1, 0.3f), area, 10, 10)),
                                   L"Left", L"Right");
                              fill(new SpaceDivider(inside(SpaceDivider::InitArgs(150, 110, 0, 0.25f), area, 220, 10)),
                                   L"Top", L"Bottom");
                              fill(new SpaceDivider(inside(SpaceDivider::InitArgs(150, 110, 0, -1), area, 380, 10)),
                                   L"Upper", L"Lower");
                              new GalleryItem(inside(GlobCreationInfo(30, 20), area, 530, 10));
                           }});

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
                               static_cast<Glob*>(over)->handleMouseContainment(true);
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

GalleryRegistrar bannerTabs({"l-layouts-banner-tabs", 700, 50, [](Glob* area) {
                                // The docked view's strip of page tabs: the Edit page current,
                                // the VFX and Audio pages inactive (no right to edit).
                                const std::vector<UIString> labels;
                                TabbedDialogue::InitArgs args(labels, 680, BannerTabs::calcHeight(), 0x90);
                                auto* tabs = area->createChild<BannerTabs>(args, Glob::BottomLeft(10, 10));
                                tabs->setPages({L"LOG", L"EDIT", L"VFX", L"AUDIO"}, 0, true);
                                tabs->arrange();
                                tabs->selectPage((unsigned short)1, false, false);
                                tabs->setActive(2, false, 0);
                                tabs->setActive(3, false, 0);
                             }});

} // namespace
} // namespace ZbTest

