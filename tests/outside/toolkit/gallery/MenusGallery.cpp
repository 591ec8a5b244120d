// Gallery sections of menus, panels, dialogues, message boxes, tips and the composite widgets.

#include "outside/toolkit/gallery/Gallery.h"

#include "OS/iFileManager.h"
#include "outside/toolkit/FileBrowserBase.h"
#include "outside/toolkit/Logger.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/SignInWidget.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/Surround.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TipWindowBase.h"
#include "outside/toolkit/YesNoDialogue.h"
#include "outside/toolkit/ZbToolTip.h"
#include "outside/utility/TaskLog.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ZbTest {
namespace {

// Shows menus, panels, dialogues, tips, a file browser and a log, each built by a lambda that a
// static registrar receives with a section name and size. The lambdas share no state: each creates
// its widgets under the area it is given, mostly through inside(), which adds parent and position
// to the creation arguments, and then sets the state to be shown. Several sections are 20 larger
// each way than their single widget, which sits at 10, 10 and so keeps an even margin. The browser
// section also writes to disk, and the log section feeds its widget through a shared log object.
GalleryRegistrar popupMenu({"b-menus-popup", 230, 190, [](Glob* area) {
                               MenuData data;
                               data.add(MenuItem(UIString(L"Open"), "open"));
                               data.add(MenuItem(UIString(L"Rename"), "rename"));
                               // The dash entry has no command and is inactive, as is the "Tools"
                               // header further down; "Duplicate" keeps its command but is
                               // inactive too, to show a greyed choice.
                               data.add(MenuItem(UIString(L"-"), "", false));
                               data.add(MenuItem(UIString(L"Duplicate"), "dup", false));
                               // Items with flags are named variables because the flags have to be
                               // set before the item is handed to the menu data.
                               MenuItem sort(UIString(L"Sort by name"), "sort");
                               sort.setFlags(Menu::kCheckedFlag);
                               data.add(sort);
                               MenuItem zoom(UIString(L"Zoom"), "zoom");
                               zoom.setFlags(Menu::kSubMenuFlag);
                               data.add(zoom);
                               MenuItem header(UIString(L"Tools"), "", false);
                               header.setFlags(Menu::kHeaderFlag);
                               data.add(header);
                               data.add(MenuItem(UIString(L"Delete"), "delete"));
                               // The 8 is the number of entries added above, counting the dash and
                               // the header. Add or remove an entry and this factor, and perhaps
                               // the section's height of 190, must change with it.
                               auto* menu = new Menu(data, inside(GlobCreationInfo(180, 8 * Menu::kEntryHeight), area, 10, 10));
                               menu->setHighlight(1);
                            }});

GalleryRegistrar tabbed({"b-panels-tabbed", 300, 150, [](Glob* area) {
                            TabbedDialogue::InitArgs args({UIString(L"Local"), UIString(L"Network"), UIString(L"Server")}, 280,
                                                          130, TabbedDialogue::kFullTabSet);
                            auto* tabs = new TabbedDialogue(inside(args, area, 10, 10));
                            // Pages count from zero, so "Network" is current and the next line
                            // makes "Server" inactive, leaving "Local" as the plain tab.
                            tabs->selectPage(static_cast<unsigned short>(1), false, false);
                            tabs->setActive(static_cast<unsigned short>(2), false, 0);
                         }});

GalleryRegistrar standard({"b-panels-standard", 300, 170, [](Glob* area) {
                              StandardPanel::InitArgs args(280, 150);
                              args.title = L"Project settings";
                              auto* panel = new StandardPanel(inside(args, area, 10, 10));
                              panel->setBorder(StandardPanel::Border(0, 8, 22));
                              panel->addStandardWidgets(9);
                              GlobCreationInfo surround(120, 50);
                              // This fills the surround member that the next line passes to the
                              // constructor, so it has to come first.
                              surround.setWidgetSurround(0, 2, 0, 0, 1.0, 0);
                              // The parent is the panel, not the area, so 12, 50 is measured
                              // within the panel.
                              new Surround(surround.surround, inside(surround, panel, 12, 50));
                           }});

GalleryRegistrar message({"b-panels-message", 360, 130, [](Glob* area) {
                             const UIString title(L"Project");
                             const UIString text(L"The project could not be deleted completely.");
                             // The size is worked out before the window exists, from the same
                             // title, text and button label that it gets below. A button added
                             // later but left out of this list would not be allowed for in the
                             // size.
                             const XY<int> size = MessageBase::calcSize(title, text, {UIString(10000)});
                             auto* warn = new Warn(title, text, inside(GlobCreationInfo(size.x, size.y), area, 10, 10));
                             warn->addButton(UIString(10000), WidgetCallback());
                          }});

GalleryRegistrar yesNo({"b-panels-yesno", 360, 130, [](Glob* area) {
                           // The constructor takes the area directly and no size or position,
                           // hence the separate setPos call. Both callbacks are empty, as the
                           // section is only for looking at.
                           auto* dialogue = new YesNoDialogue(UIString(L"Delete project"),
                                                              UIString(L"Delete the project \"Holiday\" and its media?"),
                                                              {WidgetCallback(), WidgetCallback()}, area);
                           dialogue->setPos(10, 10);
                        }});

GalleryRegistrar tips({"b-panels-tooltip", 300, 90, [](Glob* area) {
                          // This tip is created at a nominal 1 by 1 and gets its text afterwards,
                          // whereas the two-line window below is measured with calcSize first and
                          // created at that size.
                          auto* tip = new ZbToolTip(inside(GlobCreationInfo(1, 1), area, 10, 50));
                          tip->setText(L"Sorts the projects by name");
                          const LightweightString<wchar_t> two(L"Created: 2024-05-01\nModified: 2024-06-11");
                          const XY<int> size = ZbToolTip::calcSize(two);
                          new TipWindowBase(two, inside(GlobCreationInfo(size.x, size.y), area, 10, 6));
                       }});

GalleryRegistrar signIn({"b-panels-signin", 240, 70, [](Glob* area) {
                            new SignInWidget(inside(GlobCreationInfo(220, SignInWidget::calcHeight()), area, 10, 10));
                         }});

GalleryRegistrar browser({"b-panels-filebrowser", 320, 250, [](Glob* area) {
                             // A small folder of its own, the same on every machine.
                             const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zb-gallery-browser";
                             // Clears whatever an earlier run left, so the listing holds just the
                             // two folders and three files made here. A folder that does not exist
                             // yet is no error for remove_all, but other failures throw and end
                             // the builder.
                             std::filesystem::remove_all(folder);
                             std::filesystem::create_directories(folder / "Audio");
                             std::filesystem::create_directories(folder / "Stills");
                             // Each stream is a temporary that closes at the end of its statement,
                             // so the one-byte files are complete before the browser is created.
                             for (const char* name : {"interview.mov", "music.wav", "notes.txt"})
                                std::ofstream(folder / name) << "x";
                             const std::string path = folder.string();
                             FileBrowserBase::InitArgs args(LightweightString<wchar_t>(std::wstring(path.begin(), path.end()).c_str()),
                                                            WidgetCallback(), 300, 230);
                             args.title = L"Choose a file";
                             auto* b = new FileBrowser(inside(args, area, 10, 10));
                             b->setTitle(L"Choose a file");
                             // The name has to be one of the files written above.
                             b->setSelectedFileW(L"music.wav");
                          }});

GalleryRegistrar log({"b-panels-log", 320, 150, [](Glob* area) {
                         Logger::InitArgs args(6, 130, 300);
                         args.title = L"Export log";
                         // The pointer is kept here as well as in the arguments, because the lines
                         // are written through it once the logger has been built. The logger
                         // therefore starts on an empty log and has to pick up lines that arrive
                         // later.
                         Zb::Ptr<TaskLog> taskLog(new TaskLog);
                         args.log = taskLog;
                         new Logger(inside(args, area, 10, 10));
                         taskLog->write(L"Exporting \"Holiday\"", 0);
                         // The next three lines are nested under "Exporting"; the matching
                         // decIndent brings the last one back to the outer level.
                         taskLog->incIndent();
                         taskLog->write(L"Video: 1920 x 1080, 25 fps", 0);
                         taskLog->write(L"Audio: 48 kHz stereo", 0);
                         // The second argument is 0 for the ordinary progress lines and differs
                         // for the two troubled ones: 3 for the nearly full disk, 4 for the failed
                         // write.
                         taskLog->write(L"The disk is nearly full", 3);
                         taskLog->decIndent();
                         taskLog->write(L"Could not write music.wav", 4);
                      }});

} // namespace
} // namespace ZbTest
