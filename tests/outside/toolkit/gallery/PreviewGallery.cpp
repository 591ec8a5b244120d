// Gallery sections of the fullscreen preview's overlays and the subclip window: the viewer
// console (with a view, and without one: inactive), the timecode ruler (marked range, cues,
// current time), the thumbnail strip (the current tile selected), the attribute file card,
// the image button and the subclip preview window.

#include "OS/iImageManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/BinData.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/FileCard.h"
#include "outside/editorpanels/TileView.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/gallery/Gallery.h"
#include "project/rooms/PreviewOverlays.h"
#include "project/rooms/SubclipPreviewWindow.h"

#include "support/Files.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ZbTest {
namespace {

// Views kept for the gallery's life: widgets hold only their clients' part.
std::vector<Zb::Ptr<Vob>>& views()
{
   // Built on the first call and released at program end, so a section's lambda can return without
   // taking the last reference to its view with it.
   static std::vector<Zb::Ptr<Vob>> kept;
   return kept;
}

// A named clip of that length with a view marked from `in` to `out`, a cue at `cue`, at `now`.
// Its cookie is fixed by its name, so its tile's colour is the same in every run.
Zb::Ptr<Vob> viewOf(const wchar_t* name, double length, double in, double out, double cue, double now)
{
   // The mask keeps 20 bits of the hash, which is at most five hex digits, and %05x pads shorter
   // ones. The text is thus exactly eight characters, "E0A" and five digits, and fits the 16 bytes
   // with its terminator.
   char text[16];
   std::snprintf(text, sizeof text, "E0A%05x", unsigned(std::hash<std::wstring>()(name) & 0xFFFFF));
   const Cookie cookie{LightweightString<char>(text)};
   // The cookie follows from the name alone, so asking twice for one name means the same cookie.
   // When makeNewClip gives no edit, the edit under that cookie is opened instead. Two clips meant
   // to be different need different names.
   EditPtr edit = EditManager::makeNewClip(1, 2, length, Zb::eFrameRateNone, cookie).getEdit();
   if (!edit)
      edit = EditManager::openEdit(cookie);
   edit->setName(name, false);
   // A negative index means no cue at that time. The check keeps an edit that was opened rather
   // than made from gaining a second cue at the same place.
   if (edit->content().findCue(cue) < 0)
      edit->content().addCue(cue);
   Zb::Ptr<Vob> view(new Vob(edit));
   // The last argument picks the mark: 1 goes with the start of the range, 2 with its end.
   view->setMarkTime(0xFFFFu, in, 1);
   view->setMarkTime(0xFFFFu, out, 2);
   view->setCurrentTime(now);
   views().push_back(view);
   return view;
}

GalleryRegistrar consoles({"p-preview-consoles", 700, 80, [](Glob* area) {
                              // The numbers keep the ruler's parts apart: the current time 6 lies
                              // inside the marked range 4 to 9, and the cue at 15 lies outside it,
                              // short of the end at 20.
                              const Zb::Ptr<Vob> view = viewOf(L"Harbour", 20.0, 4.0, 9.0, 15.0, 6.0);
                              new ViewerConsole(inside(ViewerConsole::InitArgs(view, 0), area, 10, 44));
                              new ViewerConsole(inside(ViewerConsole::InitArgs({}, 0), area, 10, 6));
                              // Only the width is set here; the height stays as InitArgs made it.
                              // From x = 350, a width of 340 ends at 690, 10 short of the
                              // section's edge.
                              TimecodeRuler::InitArgs ruler(view, 0);
                              ruler.width = 340;
                              new TimecodeRuler(inside(ruler, area, 350, 48));
                              TimecodeRuler::InitArgs compact(view, 1);
                              compact.width = 340;
                              new TimecodeRuler(inside(compact, area, 350, 10));
                           }});

GalleryRegistrar controls({"p-preview-controls", 700, 70, [](Glob* area) {
                              const Zb::Ptr<Vob> view = viewOf(L"Dock", 12.0, 2.0, 5.0, 8.0, 3.0);
                              const int r = UifStd::getRowHeight();
                              // The panel is two rows high, and both children are centred in it by
                              // (2 * r - height) / 2.
                              auto* panel = new BaseControls(inside(BaseControls::InitArgs(600, 2 * r), area, 10, 10));
                              ViewerConsole::InitArgs console(view, 2);
                              // The console is made before the strip's arguments because its real
                              // width, known only from the finished widget, decides how much room
                              // the strip gets.
                              auto* made = panel->createChild<FullscreenViewerConsole>(
                                 console, GlobPlacement{GlobPlacement::eNone, r / 2, (2 * r - console.height) / 2, 0});
                              TimecodeRuler::InitArgs strip(view, 1);
                              // The margins of r / 2 at both ends add up to r & ~1, which stays
                              // right for an odd r, and the last r is the gap between the two
                              // widgets. With r = 25 and a console 200 wide, the console spans 12
                              // to 212, the strip is 600 - 200 - 24 - 25 = 351 wide and spans 237
                              // to 588.
                              strip.width = 600 - made->width() - (r & ~1) - r;
                              panel->setConsole(made);
                              panel->setTimeStrip(panel->createChild<TimeStrip>(
                                 strip, GlobPlacement{GlobPlacement::eNone, 600 - r / 2 - strip.width, (2 * r - strip.height) / 2, 0}));
                              const std::string picture = homeFile("gallery-close.png");
                              // The picture has to be on disk before the image manager is asked to
                              // load it on the next line.
                              writeTestPng(picture);
                              const auto image = OS()->imageManager()->loadImage(wide(picture));
                              new FloatingImageButton(inside(FloatingImageButton::InitArgs(image, UIString(), 24, 24), area, 630, 20));
                              new FloatingImageButton(inside(FloatingImageButton::InitArgs({}, UIString(), 0, r), area, 670, 20));
                           }});

GalleryRegistrar thumbs({"p-preview-thumbs", 640, 130, [](Glob* area) {
                            Zb::Ptr<BinData> items(new BinData(Cookie()));
                            Cookie current;
                            for (const wchar_t* name : {L"Quay", L"Crane", L"Tide", L"Gulls"}) {
                               const Zb::Ptr<Vob> view = viewOf(name, 5.0, 1.0, 2.0, 3.0, 0.0);
                               items->addItem(view->getCookie(), 0);
                               // True on the first pass only, so the first clip, "Quay", becomes
                               // the current one.
                               if (current.isNull())
                                  current = view->getCookie();
                            }
                            const XY<int> tile = ImageSizeUtils::calcTileSize(2, true, !ImageSizeUtils::compactTiles());
                            // Computed from the items, so it has to come after the loop that fills
                            // them; the strip is then given exactly this size.
                            const XY<int> size = TilesView::calcSizeFor(items, true, 2);
                            ThumbStrip::InitArgs args(items, 1, tile, true, size.x, size.y);
                            args.current = current;
                            new ThumbStrip(inside(args, area, 10, 10));
                         }});

GalleryRegistrar subclip({"p-preview-subclip", 440, 330, [](Glob* area) {
                             // Each attribute's type is counted on from eFirstCustomType by the
                             // number of fields already in the list. The size is read before the
                             // new element goes in, so "Scene" gets offset 0 and "Take" offset 1,
                             // and the two types stay distinct.
                             std::vector<LogAttribute> fields;
                             for (const auto& [name, key] : {std::pair{L"Scene", "scene"}, std::pair{L"Take", "take"}})
                                fields.emplace_back(UIString(name), key, 'u', LogAttribute::eEditable, 20,
                                                    LogAttribute::eType(LogAttribute::eFirstCustomType + int(fields.size())));
                             Zb::CurrentProject::setCustomAttributes(fields);
                             const Zb::Ptr<Vob> view = viewOf(L"Harbour (subclip 1)", 3.0, 0.0, 1.0, 2.0, 0.0);
                             const EditPtr edit = view->getEdit();
                             // The log type and the attribute values are put on the edit before
                             // the window and the card are built from it. Only "Scene" is given a
                             // value here.
                             edit->content().setLogType(eLogSubclip);
                             LogAttributeMap values;
                             values.add(fields[0], "12A");
                             edit->addAttributes(values);
                             SubclipPreviewWindow::InitArgs window(edit);
                             auto* made = new SubclipPreviewWindow(inside(window, area, 10, 10));
                             made->setTitle(UIString(L"Harbour (subclip 1)"), FontDescription(), true);
                             // The card finds its clip by the edit's cookie and also takes the
                             // view; at x = 220 it stands to the right of the window.
                             FileCard::InitArgs card(edit->getCookie(), XY<int>(200, 3 * UifStd::getRowHeight()), view, 0,
                                                     Zb::Ptr<FileCard::iAttributeFilter>());
                             new FileCard(inside(card, area, 220, 10));
                          }});

} // namespace
} // namespace ZbTest
