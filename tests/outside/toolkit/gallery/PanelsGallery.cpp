// Gallery section of the editor's panels: the review pop-up listing two review markers of
// one item (the item named by its cookie, as no project holds it).

#include "outside/editorpanels/ReviewPopup.h"
#include "outside/toolkit/gallery/Gallery.h"

namespace ZbTest {
namespace {

Cue reviewCue(const wchar_t* name, const wchar_t* comment)
{
   Cue cue(name, Cue::eMarker | Cue::eSourceReview);
   cue.setComment(comment);
   return cue;
}

GalleryRegistrar reviewPopup({"s-panels-review-popup", 720, 150, [](Glob* area) {
                                 const ReviewPopup::CueMap cues{
                                    {Cookie('E', 0x1234), {reviewCue(L"Check colour", L"too warm"), reviewCue(L"Dropout", L"")}}};
                                 showOnRootCanvas(area, new ReviewPopup(ReviewPopup::InitArgs(cues)), 10, 10);
                              }});

} // namespace
} // namespace ZbTest
