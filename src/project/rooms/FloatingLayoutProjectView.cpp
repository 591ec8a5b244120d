/*
 * Builds and tears down the floating arrangement's view of one project, and supplies the commands
 * that work in it. The constructor registers the component types, enters the project and loads its
 * room; the destructor takes the thumbnail, leaves the room and then the project. The commands for
 * the previous and next room pass through incRoom to RoomManager, while sourceToEdit and
 * playerToTile move edits between viewers, the record machine and tiles.
 * registerKeybindableCommands binds the commands by name without needing a view, so several of
 * them first check that a project is open.
 */
#include "project/rooms/FloatingLayoutProjectView.h"

#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/BinUtils.h"
#include "outside/editing/EditContent.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/Vob.h"
#include "outside/editing/VobManager.h"
#include "outside/editing/iProjectShare.h"
#include "outside/editorpanels/Bins.h"
#include "outside/editorpanels/EditingPanels.h"
#include "outside/editorpanels/TileView.h"
#include "outside/editorpanels/TilesView.h"
#include "outside/editorpanels/Timeline.h"
#include "outside/editorpanels/Tools.h"
#include "outside/editorpanels/Viewers.h"
#include "outside/importexport/ImportController.h"
#include "outside/media/UifPlayManager.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/RootWindowProgress.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/Wallpaper.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/LogBoth.h"
#include "outside/utility/StringConversion.h"
#include "project/rooms/RoomLabel.h"
#include "project/rooms/RoomManager.h"
#include "project/rooms/ScreenConsole.h"
#include "project/rooms/WindowFurniture.h"
#include "project/rooms/ZbLogo.h"
#include "project/texts/CardPageTexts.h"
#include "project/texts/EditorTexts.h"
#include "project/texts/LobbyTileTexts.h"
#include "project/texts/TitleWidgetTexts.h"
#include "project/views/ProjectLabel.h"
#include "project/texts/LobbyTexts.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

const char* const kThumbnailTypePreference = "Project : thumbs";

class RunCommand : public iCallbackBase<int, NotifyMsg>
{
public:
   explicit RunCommand(const char* name) : name_(name) {}
   int execute(const NotifyMsg&) override
   {
      CommandMap::instance()->callCommand(name_, Cmd::Context());
      return 0;
   }

private:
   LightweightString<char> name_;
};

// One command of the floating arrangement: name, action, texts (name, description, group)
// and default key.
struct CommandRow
{
   const char* name;
   Cmd::Function function;
   ResId texts[3];
   uint32_t key; // 0: no default key
};

MapItem defaultKey(uint32_t key)
{
   return key ? MapItem(0, 0, key, 0) : MapItem();
}

// Legacy means the setting is exactly 1 or the preference is turned off; with neither stored the
// answer is false.
bool legacyScopes()
{
   // Fixed for the life of the process.
   static const bool legacy = GlobalConfig().getValue("", "ShowLegacyScopes", 0) == 1 ||
                              !prefs().getPreference("Behaviour : Advanced video tools", true);
   return legacy;
}

void showVectorscope()
{
   if (legacyScopes())
      ScopePanel::show();
   else
      VideoAnalysesPanel::show();
}

// The viewer a command context names: its view, else the play machine.
Zb::Ptr<Vob> viewerOf(const Cmd::Context& context)
{
   if (Vob* named = context.client_ ? context.client_->getVob() : nullptr) {
      Zb::Ptr<Vob> view(named);
      if (view != Vob::getPlayMachine())
         set_console_focus(named);
      return view;
   }
   return Vob::getPlayMachine();
}

} // namespace

FloatingLayoutProjectView::InitArgs::InitArgs(const Zb::Ptr<ProjectSelection>& s) : selection(s)
{
   placement = Glob::BottomLeft(0, 0);
}

// The types are registered first because the label and furniture at the end are created by name.
// The project is entered before a room is loaded; a null selection enters none and loads with an
// empty path.
FloatingLayoutProjectView::FloatingLayoutProjectView(const InitArgs& args) : ProjectViewBase(args), selection_(args.selection)
{
   Glib::StateSaver keepFocus;
   setIdString("FloatingLayoutProjectView");
   registerUITypes();
   guards_.push_back(ProjectSpacesManager::instance()->addListener(
      makeUIThreadCallback(this, &FloatingLayoutProjectView::handleRoomNameChange, true),
      ProjectSpacesManager::eRoomNameChanged));
   setVisible(false);
   setIndestructible(true);
   glib_setRootTextureChangeEnabled(true);
   glib_setRootTexture(Zb::Ptr<iWallpaperProvider>(new UifStd::Wallpaper), true);
   if (selection_)
      iProjectShare::instance()->enterProject(selection_->summary_.cookie_);
   if (selection_ && selection_->newRoom_)
      RoomManager::loadNewRoom();
   else
      RoomManager::loadRoom(selection_ ? selection_->roomPath_ : LightweightString<wchar_t>());
   roomLabel_.set(GlobManager::createGlob("RoomLabel", 0, 0), true);
   windowFurniture_.set(GlobManager::createGlob("WindowFurniture", 0, 0), true);
}

// The order follows what each step still needs: the thumbnail while the room is loaded, then the
// room, then the project. leaveProject answers the constructor's enterProject under the same test
// of selection_, so that pointer must not change during the view's life.
FloatingLayoutProjectView::~FloatingLayoutProjectView()
{
   generateProjectThumbnail();
   RoomManager::leaveCurrentRoom(false);
   iProjectShare* share = iProjectShare::instance();
   share->claimRoom(LightweightString<wchar_t>());
   if (selection_)
      share->leaveProject(selection_->summary_.cookie_);
   guards_.clear();
}

// UILauncher::switchToProject calls this as soon as dumping is on again, so a room just created
// can be written then.
void FloatingLayoutProjectView::saveState()
{
   RoomManager::saveRoom(false);
}

int FloatingLayoutProjectView::handleRoomNameChange(const NotifyMsg&)
{
   RoomManager::saveRoom(false);
   return 0;
}

void FloatingLayoutProjectView::generateProjectThumbnail()
{
   handOverThumbnail();
}

// Runs once for each view, so opening a second project registers the same names again. The three
// types passed with eFloating are tied to that arrangement; the four given to GlobManager directly
// are not.
void FloatingLayoutProjectView::registerUITypes()
{
   Gallery::registerTypes();
   registerUiComponentType(UifStd::eFloating, "CompoundEffectPanel", &CompoundEffectPanel::create);
   registerUiComponentType(UifStd::eFloating, "magnifier", &MagnifyTool::create);
   registerUiComponentType(UifStd::eFloating, "DocumentViewer", &DocumentViewer::create);
   GlobManager::registerUiComponentType("RoomLabel", &RoomLabel::create, true);
   GlobManager::registerUiComponentType("WindowFurniture", &WindowFurniture::create, true);
   GlobManager::registerUiComponentType("ScreenConsole", &ScreenConsole::create, true);
   GlobManager::registerUiComponentType("ZbLogo", &ZbLogo::create, true);
}

void FloatingLayoutProjectView::registerKeybindableCommands()
{
   // The function keys follow one another, so an offset picks the key: f1 + 4 is 0x0800003F, the
   // F5 that the comment in newContentManager names. shift is a separate bit, so f1 | shift is
   // 0x0900003B.
   const uint32_t f1 = 0x0800003B;
   const uint32_t shift = 0x01000000;
   const uint32_t insert = 0x08000052;
   const ResId none = 999999;
   const CommandRow rows[] = {
      {"ShowLayouts", Cmd::Function(&showRoomsList), {LobbyTileTexts::kRooms, 11769, LobbyTileTexts::kRooms}, 0},
      {"Searchcard", Cmd::Function(&SearchPanel::show), {12435, 12436, none}, f1 + 2},
      {"Configure current effect",
       Cmd::Function(&CompoundEffectPanel::configurePlayMachineCurrentEffect),
       {10514, 10515, 13993},
       f1 + 5},
      {"Create cue panel", Cmd::Function(&FloatingLogMetadataPanel::showCues), {10562, 10563, none}, 0},
      {"Create associates panel", Cmd::Function(&FloatingLogMetadataPanel::showAssociates), {14406, 14407, none}, 0},
      {"ShowFileCard", Cmd::Function(&FloatingLogMetadataPanel::showFileCard), {11222, 11223, none}, f1 + 3},
      {"ShowVectorscope", Cmd::Function(&showVectorscope), {12853, 12854, none}, 0},
      {"GoToForum", Cmd::Function(&goToForum), {11452, 11453, none}, 0},
      {"SHowProjectCard", Cmd::Function(&showProjectCard), {TitleWidgetTexts::kProjectSettings, 12266, none}, 0},
      {"PreviousRoom", Cmd::Function(&previousRoom), {10446, 10408, LobbyTileTexts::kRooms}, 0},
      {"NextRoom", Cmd::Function(&nextRoom), {10460, 10410, LobbyTileTexts::kRooms}, 0},
      {"Make Effect Authoring Panel", Cmd::Function(&CompoundEffectPanel::showEffectsBrowser), {11942, 11943, 13993}, f1 + 8},
      {"Audio Mix Panel", Cmd::Function(&SoundMonitorPanel::show), {10210, 10211, CardPageTexts::kAudio}, insert},
      {"Auto-minimise FX-only video tracks", Cmd::Function(&StripView::toggleAutoMinimise), {10416, 10395, 13993}, 0},
      {"Video Routing Panel", Cmd::Function(&FXGraphTool::show), {11325, 11326, 13993}, f1 + 6},
      {"Import", Cmd::Function(&ImportController::quickImport), {EditorTexts::kImport, 11614, EditorTexts::kImport}, f1},
      {"Batch Import",
       Cmd::Function(&ImportController::batchImport),
       {EditorTexts::kBatchImport, 11509, EditorTexts::kImport},
       f1 | shift},
      {"tidy", Cmd::Function(&tidyTools), {13712, 13713, LobbyTexts::kProjects}, 0},
      {"ShowBinList", Cmd::Function(&showContentManager), {10294, 10295, 12421}, f1 + 4},
      {"NewContentManager", Cmd::Function(&newContentManager), {13898, 13899, 12421}, 0},
      {"SourceToEdit", Cmd::Function(&sourceToEdit), {13375, 13376, 13990}, 0},
      {"playerToTile", Cmd::Function(&playerToTile), {13102, none, LobbyTexts::kProjects}, 0},
   };
   // Called only for its side effect: the answer is fixed now, so a preference changed later in
   // the run does not switch the panel that ShowVectorscope opens.
   legacyScopes();
   for (const CommandRow& row : rows)
      registerKeybindableCommand(UifStd::eFloating, row.name, row.function,
                                 Cmd::Presentation(UIString(row.texts[0]), UIString(row.texts[1]), UIString(row.texts[2])),
                                 {defaultKey(row.key)});
}

FloatingLayoutProjectView::eThumbnailType FloatingLayoutProjectView::getThumbnailType()
{
   return eThumbnailType(prefs().getPreference(kThumbnailTypePreference, 0));
}

void FloatingLayoutProjectView::setThumbnailType(eThumbnailType type)
{
   prefs().setPreference(kThumbnailTypePreference, int(type));
}

void FloatingLayoutProjectView::showRoomsList()
{
   if (RoomLabel::instance_)
      RoomLabel::instance_->showRoomList();
}

void FloatingLayoutProjectView::showProjectCard()
{
   if (ProjectLabel::theOne_)
      ProjectLabel::theOne_->toggleProjectCard();
}

void FloatingLayoutProjectView::goToForum()
{
   openConfiguredPage("forum_url");
}

// Steps through the rooms in the order of getRooms and wraps at both ends. With no current room,
// fewer than two rooms, or a current file that is not in the list, it changes nothing.
void FloatingLayoutProjectView::incRoom(int delta)
{
   const LightweightString<wchar_t> current = ProjectSpacesManager::getRoomFileName();
   if (current.empty())
      return;
   const auto rooms = RoomManager::getRooms(Cookie());
   const int count = int(rooms.size());
   if (count < 2)
      return;
   for (int i = 0; i < count; ++i)
      if (LightweightString<wchar_t>::icompare(rooms[size_t(i)].path.c_str(), current.c_str()) == 0) {
         // The remainder of a negative number is negative in C++, hence the added count. With four
         // rooms, going back from index 0 gives -1, then 3; going on from index 3 gives 4, then 0.
         const int target = ((i + delta) % count + count) % count;
         RoomManager::changeRooms(rooms[size_t(target)].path);
         return;
      }
}

void FloatingLayoutProjectView::previousRoom()
{
   incRoom(-1);
}

void FloatingLayoutProjectView::nextRoom()
{
   incRoom(1);
}

// Keeps to a viewer that already exists and sends it the "poot" message; only when none is found
// does it make one. newContentManager does not look for an existing viewer.
void FloatingLayoutProjectView::showContentManager()
{
   if (EditManager::inLobby())
      return;
   if (auto* viewer = dynamic_cast<Glob*>(BinUtils::findBinViewer())) {
      sendMsg(viewer, nullptr, "poot");
      return;
   }
   newContentManager();
}

void FloatingLayoutProjectView::newContentManager()
{
   if (EditManager::inLobby())
      return;
   const XY<int> tiles = Gallery::getDefaultNumTiles();
   // Escape closes it, as F5 again does.
   DialogueRules::setCancellable(makeNewBinView(BinUtils::getDefaultBin(), XY<int>(-1234, -1234),
                                                Gallery::calcSizeFor(tiles.x, tiles.y, Zb::ImageSize::getDefaultTileSize())));
}

// Copies the source's region into a new edit and puts that on the record machine. Every early
// return comes before setRecordMachine, so a failure leaves the machines as they were.
void FloatingLayoutProjectView::sourceToEdit()
{
   const Zb::Ptr<Vob> source = Vob::getSourceMachine();
   if (EditManager::inLobby() || !source)
      return;
   const EditModule module = source->getEditModule();
   const NumRange region = module.getSourceRegion(0);
   if (region.start == region.end)
      return;
   const EditModifier copy =
      edcopy_general_copy_range(source->getCookie(), eLogSequence, paddedResourceStrW(EditorTexts::kCopy, L" (", L")"), module);
   if (!copy)
      return;
   const Cookie cookie = copy->getCookie();
   const Zb::Ptr<Vob> edit = VobManager::createVob(cookie, Vob::makeUniqueID());
   if (!edit)
      return;
   // The copy begins at the region's start, so the position is shifted: at 12.0 in the source with
   // a region from 10.0, the copy stands at 2.0, rounded to its own frames.
   edit->setCurrentTime(frameRound(source->getCurrentTime(1) - region.start, copy->getCelResolution()));
   Vob::setRecordMachine(edit);
   // An open viewer changes over to the copy. A tile on the source is moved to a vob of its own
   // first, so that the transfer does not take it along. Without a viewer the copy is shown in a
   // bin instead.
   if (source->findClientTyped<EditGlob>()) {
      if (TileView* tile = source->findClientTyped<TileView>())
         VobManager::moveToNewVob(tile, false, true);
      Vob::transferClients(source, edit, 0);
   } else {
      revealLogInBinView(cookie, 1);
   }
}

// Turns the viewer's edit into a tile and leaves the viewer with a new empty edit. The steps
// depend on their order: play stops first, and the cookie is taken before setEdit, since
// popOutTile needs the old content and the viewer no longer has it by then.
void FloatingLayoutProjectView::playerToTile(const Cmd::Context& context)
{
   if (EditManager::inLobby())
      return;
   const Zb::Ptr<Vob> viewer = viewerOf(context);
   EditGlob* player = viewer ? viewer->findClientTyped<EditGlob>() : nullptr;
   if (!player)
      return;
   if (viewer->isPlaying())
      UifPlayManager::instance()->stopPlay(false);
   const Cookie cookie = viewer->getCookie();
   const EditPtr edit = viewer->getEdit();
   // An empty edit goes no further unless it is the clipboard's.
   if ((!edit || edit->isEmpty(1)) && cookie.compare(get_clipboard_cookie(true)) != 0)
      return;
   // A tile sharing this vob is moved off before the viewer's edit is replaced, otherwise it would
   // show the empty edit as well.
   if (TileView* tile = viewer->findClientTyped<TileView>())
      VobManager::moveToNewVob(tile, false, true);
   if (viewer == Vob::getRecordMachine())
      Vob::setRecordMachine(Zb::Ptr<Vob>());
   const EditModifier empty = createEmptyEdit(Cookie(), generateNewEditName(), 1, 2, 0.0, edit->getSourceFrameRate());
   viewer->setEdit(empty.getEdit(), false);
   VobManager::ungroup(viewer.get());
   player->popOutTile(cookie, 0, false);
   player->claimFocus();
}

std::array<Glob*, 2> FloatingLayoutProjectView::addProjectWidgets(Glob* parent, int x, int y)
{
   // Along the top of the parent (or of the screen); the card drops down under the label.
   const int gap = UifStd::getWidgetGap();
   // Heights count upwards from the bottom. In a parent 100 high with y 0 and a gap of 4 the top
   // is 96, and a label 20 high is placed at 76.
   const int top = y + (parent ? parent->height() : glib_getRootWindowHeight()) - gap;
   const XY<int> size = ProjectLabel::calcSize();
   StandardPanel::InitArgs labelInfo(size.x, size.y);
   labelInfo.placement = Glob::BottomLeft(x + gap, top - size.y);
   auto* label = parent ? parent->createChild<ProjectLabel>(labelInfo) : GlobManager::create<ProjectLabel>(labelInfo);
   return {label, label->getLobbyButton()};
}
