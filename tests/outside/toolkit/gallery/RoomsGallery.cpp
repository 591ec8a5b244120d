// Gallery sections of the widgets the room list is made of: image items (with a picture,
// without one, standing for nothing, inactive) and the drop-down button imposter (with and
// without its drop-down look, down).

#include "outside/toolkit/DropDownButtonImposter.h"
#include "outside/toolkit/ImageThumbnailBrowser.h"
#include "outside/toolkit/gallery/Gallery.h"

#include "support/Files.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"

#include <string>

namespace ZbTest {
namespace {

GalleryRegistrar imageItems({"r-rooms-image-items", 430, 110, [](Glob* area) {
                                const std::string picture = homeFile("gallery-item.png");
                                writeTestPng(picture);
                                using Item = ImageThumbnailBrowser::ImageItem;
                                new Item(inside(Item::InitArgs(wide(picture), L"With picture", 100, 90), area, 10, 10));
                                new Item(inside(Item::InitArgs({}, L"No picture", 100, 90), area, 115, 10));
                                new Item(inside(Item::InitArgs({}, {}, 100, 90), area, 220, 10));
                                auto* off = new Item(inside(Item::InitArgs({}, L"Inactive", 100, 90), area, 325, 10));
                                off->setActive(false);
                             }});

GalleryRegistrar imposters({"r-rooms-imposters", 430, 50, [](Glob* area) {
                               auto* look = new DropDownButtonImposter(inside(GlobCreationInfo(130, 26), area, 10, 12));
                               look->setLabel(UIString(L"Edit room"));
                               auto* plain = new DropDownButtonImposter(inside(GlobCreationInfo(130, 26), area, 150, 12));
                               plain->setLabel(UIString(L"Plain"));
                               plain->setDropDownLookOn(false);
                               auto* down = new DropDownButtonImposter(inside(GlobCreationInfo(130, 26), area, 290, 12));
                               down->setLabel(UIString(L"Down"));
                               down->setState(1);
                            }});

} // namespace
} // namespace ZbTest
