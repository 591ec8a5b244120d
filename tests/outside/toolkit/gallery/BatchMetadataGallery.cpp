// Gallery section of the batch metadata panel: three writable fields, one ticked to append a
// numbered text.

#include "outside/editorpanels/BatchMetadataUpdatePanelBase.h"
#include "outside/toolkit/gallery/Gallery.h"

namespace ZbTest {
namespace {

// Registers a gallery section of 580 by 310 whose builder makes a batch metadata panel over three
// editable fields. The subclass gives updateMetadata() a body that does no work and returns false.
// The panel is handed to showOnRootCanvas(), which notes it so that the gallery can place it at
// (10, 10) of the area later.
class ShownBatchPanel : public BatchMetadataUpdatePanelBase
{
public:
   using BatchMetadataUpdatePanelBase::BatchMetadataUpdatePanelBase;
   bool updateMetadata() override { return false; }
};

LogAttribute field(const wchar_t* name, int type)
{
   return LogAttribute(UIString(name), "", 'u', LogAttribute::eEditable, 0, LogAttribute::eType(type));
}

GalleryRegistrar batchMetadata({"s-panels-batch-metadata", 580, 310, [](Glob* area) {
                                   auto* panel = new ShownBatchPanel(BatchMetadataUpdatePanelBase::InitArgs(
                                      {field(L"Comment", 7), field(L"Scene", 2), field(L"Take", 3)}));
                                   // Both texts go to y 0 and differ in x: 2 takes the word, 3 the
                                   // text with its $N$ marker.
                                   panel->storeFieldText(L"Append", XY<int>(2, 0));
                                   panel->storeFieldText(L" reel $N$", XY<int>(3, 0));
                                   showOnRootCanvas(area, panel, 10, 10);
                                }});

} // namespace
} // namespace ZbTest
