// Gallery sections of the layout widgets: dividers side by side and stacked (with a split
// value, and with none: the middle), and a dragged item.

#include "outside/toolkit/DragDrop.h"
#include "outside/toolkit/SpaceDivider.h"
#include "outside/toolkit/gallery/Gallery.h"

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

} // namespace
} // namespace ZbTest
