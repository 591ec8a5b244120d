// Gallery sections of the rooms and the floating view: the widgets the room list is made of
// (image items with a picture, without one, standing for nothing, inactive; the drop-down
// button imposter with and without its drop-down look, down), the room chooser (up, down),
// the room browser (the current room, a free one, one another user holds, the new-room
// entry), the project label (with a task's progress) and the room label, and the panels of
// the root canvas: the screen console (stopped, playing), the logo and the window furniture.
// The title widgets need a current project: the sections open one of fixed names, put back
// once the picture is taken.

#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iProjectShare.h"
#include "outside/toolkit/DropDownButtonImposter.h"
#include "outside/toolkit/ImageThumbnailBrowser.h"
#include "outside/toolkit/gallery/Gallery.h"
#include "project/rooms/RoomChooserButton.h"
#include "project/rooms/RoomFileBrowser.h"
#include "project/rooms/RoomLabel.h"
#include "project/rooms/RoomManager.h"
#include "project/rooms/ScreenConsole.h"
#include "project/rooms/WindowFurniture.h"
#include "project/rooms/ZbLogo.h"
#include "project/views/ProjectLabel.h"

#include "support/Files.h"
#include "support/GlobalSetting.h"
#include "support/TestProject.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"

#include <memory>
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

// The rooms of the gallery's project: the current one, a free one and one another user holds.
struct GalleryProject
{
   std::string current, free, taken;
};

// The gallery's project, current and in its room "Grading", made once per gallery.
const GalleryProject& galleryProject()
{
   static GalleryProject made;
   static bool open = false;
   if (open)
      return made;
   open = true;
   const LightweightString<wchar_t> space = ProjectSpacesManager::getCurrentProjectSpace();
   const Cookie project = openTestProject("gallery-rooms", "Harbour");
   const std::string rooms = narrow(getRoomsDir(project));
   auto room = [&](const std::string& file, const std::string& name) {
      return writeFile(rooms + file, "{\nVERSION=1\nNAME=" + name + "\n}\n");
   };
   made = {room("Grading.Room", "Grading"), room("Sound.Room", "Sound"), room("Titles.Room", "Titles")};
   ProjectSpacesManager::setRoomFileName(wide(made.current));
   ProjectSpacesManager::setRoomName(L"Grading", false);
   LocalProjectShare::setRoomUser(wide(made.taken), L"ann");
   afterGallery([space] {
      LocalProjectShare::setRoomUser(wide(made.taken), {});
      ProjectSpacesManager::setRoomFileName({});
      ProjectSpacesManager::setRoomName({}, false);
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      if (space.empty())
         ProjectSpacesManager::forgetCurrentProjectSpace();
      else
         ProjectSpacesManager::setCurrentProjectSpace(space);
      made = {};
      open = false;
   });
   return made;
}

GalleryRegistrar choosers({"r-rooms-choosers", 430, 50, [](Glob* area) {
                              galleryProject();
                              auto* up = new RoomChooserButton(inside(RoomChooserButton::InitArgs(180, 30), area, 10, 10));
                              up->setString(UIString(L"Grading"));
                              auto* down = new RoomChooserButton(inside(RoomChooserButton::InitArgs(180, 30), area, 210, 10));
                              down->setString(UIString(L"Sound"));
                              down->setState(1);
                           }});

GalleryRegistrar browser({"r-rooms-browser", 220, 500, [](Glob* area) {
                             galleryProject();
                             LightweightVector<Room> rooms = RoomManager::getRooms(Cookie());
                             rooms.push_back(Room());
                             RoomFileBrowser::InitArgs args(rooms, area, 4, 2);
                             new RoomFileBrowser(inside(args, area, 10, 10));
                          }});

GalleryRegistrar labels({"r-rooms-labels", 700, 90, [](Glob* area) {
                            galleryProject();
                            const XY<int> size = ProjectLabel::calcSize();
                            new ProjectLabel(inside(StandardPanel::InitArgs(size.x, size.y), area, 10, 50));
                            auto* busy = new ProjectLabel(inside(StandardPanel::InitArgs(size.x, size.y), area, 20 + size.x, 50));
                            busy->getSettingsButton()->showProgress(0.4f);
                            // The room label stands on the root canvas, at its top-left corner.
                            showOnRootCanvas(area, RoomLabel::create(nullptr), 10, 10);
                         }});

GalleryRegistrar rootPanels({"r-rooms-root-panels", 700, 170, [](Glob* area) {
                                galleryProject();
                                // The logo is the program's own picture, from its icons folder.
                                auto icons = std::make_shared<ScopedGlobalSetting>("icon_folder", narrow(ZB_TEST_RESOURCES_W));
                                afterGallery([icons] {});
                                auto* logo = new ZbLogo;
                                showOnRootCanvas(area, logo, 10, 10);
                                showOnRootCanvas(area, WindowFurniture::create(nullptr), logo->width() + 20, 10);
                                showOnRootCanvas(area, new ScreenConsole, 10, 130);
                                auto* playing = new ScreenConsole;
                                playing->setPlaying(true);
                                showOnRootCanvas(area, playing, 10, 90);
                             }});

} // namespace
} // namespace ZbTest
