/*
 * Shows one project as a tile in a scrolling grid and turns clicks, keys and menu choices into
 * actions on that project. The constructor derives flags_ from permissions, the remote space and
 * the summary, and these decide whether the tile offers a menu and renaming. Drawing asks
 * ProjectThumbManager for the picture and repeats when it arrives. Renames and custom fields are
 * written to the project's stored summary through storeChange, while summary_ is the tile's own
 * copy. Opening a room is left to the parent, which is sent a message. Mouse positions and drawing
 * are bottom-up, pictureRect alone is top-down.
 */
#include "project/lobby/ProjectTile.h"

#include "OS/iFileManager.h"
#include "OS/iFont.h"
#include "OS/iEventHandler.h"
#include "OS/iHostImage.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "edit/iMediaFileRepository.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editorpanels/EditRecoveryPanel.h"
#include "outside/editorpanels/RemoteProjectSpaceMenuItems.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/ZbToolTip.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"
#include "project/card/CustomMetadataBuilderPanel.h"
#include "project/lobby/ProjectDestroyer.h"
#include "outside/editing/iProjectShare.h"
#include "project/rooms/RoomManager.h"
#include "project/texts/LobbyTileTexts.h"
#include "project/views/DesktopOpener.h"
#include "project/views/ProjectSelection.h"
#include "project/views/ProjectThumbManager.h"
#include "project/texts/LobbyTexts.h"

#include <algorithm>

namespace {

// Menu entry identifiers; a room's entry carries its file path (UTF-8) after kRoomPrefix.
const char* const kNewRoom = "NewRoom";
// The identifier of a room stored at /a/b is "Room:/a/b"; chooseMenuItem cuts the prefix off again
// to get the path.
const char* const kRoomPrefix = "Room:";
const char* const kRoomsTitle = "Rooms";
const char* const kRestoreEdits = "RestoreEditsMsg";
const char* const kCustomMetadata = "ShowCustomMetadata";
const char* const kReveal = "RevealProjectLocation";
const char* const kDestroy = "DestroyProjectMsg";
// What the title editor tells its tile on Return.
const char* const kTitleEntered = "ProjectTitleEntered";
const uint32_t kEscape = 27;

// An amount of 0 gives a, 1 gives b. White mixed by 0.05 with a channel of 0.4 gives 1 + (0.4 - 1)
// * 0.05 = 0.97. The result is opaque whatever the inputs' alpha.
NormalisedRGB mix(const NormalisedRGB& a, const NormalisedRGB& b, double amount)
{
   return NormalisedRGB(a.r + (b.r - a.r) * amount, a.g + (b.g - a.g) * amount, a.b + (b.b - a.b) * amount, 1.0);
}

bool canModify(const Zb::ProjectSummary& summary)
{
   return iPermissionsManager::instance()->canModifyProject(summary);
}

// A tile holds the list's summary, which lacks the custom fields and may be older than the
// project's: a change is made to the project's own summary, read whole, and stored. False
// when it could not be.
template <class Change>
bool storeChange(const Cookie& project, Change change)
{
   // A null cookie or one of kind 'I' would stand for the current project.
   if (!Zb::ProjectSummary(project).isValid())
      return false;
   Zb::ProjectSummary stored = EditManager::getProjectSummary(project, WString());
   if (!stored.isValid())
      return false;
   // Only what the callback touches differs from the summary just read, so fields that the tile's
   // copy lacks are written back unchanged.
   change(stored);
   return EditManager::updateProject(stored, WString());
}

// Owner first unless the list already holds it, then the list, joined by ", ".
WString ownerAndNames(const WString& owner, const std::vector<WString>& names)
{
   WString text;
   bool listed = false;
   // The whole list is searched before anything is written, because an owner found in it keeps
   // that place. Owner Ann with Bob, Cy gives "Ann, Bob, Cy"; with Bob, Ann it gives "Bob, Ann".
   for (const WString& name : names)
      listed = listed || name == owner;
   if (!listed && !owner.empty())
      text = owner;
   for (const WString& name : names) {
      if (!text.empty())
         text += L", ";
      text += name.c_str();
   }
   return text;
}

WString timeText(int64_t stamp)
{
   return OS()->fileMgr()->asString(static_cast<uint64_t>(stamp), iFileManager::eLongDate, iFileManager::eNoTime);
}

} // namespace

const char* const ProjectTile::renamedMsg = "ProjectRenamedMsg";

ProjectTile::InitArgs::InitArgs(const Zb::ProjectSummary& s, unsigned short w, unsigned short h)
   : GlobCreationInfo(w, h), summary(s)
{
}

ProjectTile::ProjectTile(const InitArgs& args)
   : ScrollListGridViewItemBase(UIString(args.summary.name_), args), summary_(args.summary), palette_(UifStd::getColourScheme())
{
   setIdString("ProjectItem");
   iRemoteProjectSpace* remote = ProjectSpacesManager::getResourceForRemoteProjectSpace(WString());
   const bool allowed = canModify(summary_);
   bool synced = true;
   bool removed = false;
   // The order of these cases matters: a blank or unavailable project is inactive and shows its
   // title only, whatever the permissions say, and a user without the right to change it gets no
   // menu. Only the last two cases offer the menu button, and only the very last one can allow
   // renaming.
   if (isBlank() || summary_.unavailable_) {
      setActive(false);
      flags_ = eTitle;
   } else if (!allowed) {
      flags_ = eTitle;
   } else if (remote) {
      flags_ = eTitle | eMenuButton;
      const auto* repository = dynamic_cast<const iMediaFileRepository*>(remote);
      // Without a connected repository the sync state cannot be asked for, so the project counts
      // as synced and no warning is shown. Removal from the server is looked up only for a project
      // that is not synced.
      synced = repository && repository->isConnected() ? remote->isSyncedProject(summary_.cookie_) : true;
      removed = !synced && remote->isRemovedFromServer(summary_.cookie_);
   } else {
      flags_ = summary_.readOnly_ ? (eTitle | eMenuButton) : (eEditableTitle | eMenuButton);
   }
   // A tile with a menu button starts with it hidden; isMenuButtonShown then shows it only while
   // the pointer is inside.
   menuButtonHidden_ = (flags_ & eMenuButton) != 0;

   // One label at most, the most specific first: removed from the server is a case of not synced,
   // so it has to be tested before it.
   ResId label = kNoResId;
   if (removed)
      label = LobbyTileTexts::kRemovedFromServer;
   else if (!synced)
      label = LobbyTileTexts::kNotSynced;
   else if (!allowed)
      label = LobbyTileTexts::kReadOnly;
   if (label != kNoResId) {
      const int gap = UifStd::getWidgetGap();
      const GlobCreationInfo info(width() / 3, UifStd::getRowHeight());
      // In the name's row, left of the menu button.
      const int x = width() - 2 * UifStd::getIndentWidth() - UifStd::getRowHeight() - gap - info.width;
      TextLabel* status =
         createChild<TextLabel>(info, BottomLeft(x, titleRowBottom()), UIString(paddedResourceStrW(label, L"(", L")")));
      if (label == LobbyTileTexts::kNotSynced)
         status->setContextString(resourceStrW(LobbyTileTexts::kLocalCopyDiffers));
      else if (label == LobbyTileTexts::kRemovedFromServer)
         status->setContextString(resourceStrW(LobbyTileTexts::kRemovedFromServerHint));
      statusLabel_.set(status);
   }
   resize(width(), height());
}

// The menu is a popup of its own and could otherwise stay open after its tile has gone.
ProjectTile::~ProjectTile()
{
   menu_.deleteGlob();
}

unsigned short ProjectTile::calcTitleHeight()
{
   // A row for the name between the tile's frames and the picture's frame.
   return static_cast<unsigned short>(UifStd::getRowHeight() + 3 * UifStd::getIndentWidth());
}

// Clears the two frames that drawBackground puts around the tile, each one indent thick.
int ProjectTile::titleRowBottom()
{
   return 2 * UifStd::getIndentWidth();
}

unsigned short ProjectTile::calcBorderSize()
{
   return static_cast<unsigned short>(2 * UifStd::getIndentWidth());
}

// The picture is 16:9 inside a margin of two indents on each side. With an indent of 4 and a row
// of 20, a width of 336 gives a picture of 320 x 180, a title height of 32 and a tile height of
// 180 + 32 + 8 = 220.
unsigned short ProjectTile::calcHeight(unsigned short width)
{
   const unsigned short indent = static_cast<unsigned short>(UifStd::getIndentWidth());
   const unsigned short picture = static_cast<unsigned short>(static_cast<unsigned short>(width - 4 * indent) * 9 / 16);
   return static_cast<unsigned short>(picture + calcTitleHeight() + 2 * indent);
}

// The inverse of calcHeight: with the same sizes a height of 220 leaves 180 for the picture and
// gives 320 + 16 = 336. Integer division can lose a pixel at other sizes. The height must exceed
// the title height plus two indents, or the unsigned arithmetic wraps.
unsigned short ProjectTile::calcWidth(unsigned short height)
{
   const unsigned short indent = static_cast<unsigned short>(UifStd::getIndentWidth());
   const unsigned short picture = static_cast<unsigned short>(height - calcTitleHeight() - 2 * indent);
   return static_cast<unsigned short>(picture * 16 / 9 + 4 * indent);
}

bool ProjectTile::isBlank() const
{
   return summary_.cookie_.kind() == Cookie::eInvalid;
}

// Meant for newer details of the same project: flags_, the status label and a picture already held
// stay as they are.
void ProjectTile::setProjectDetails(const Zb::ProjectSummary& summary)
{
   summary_ = summary;
   setLabel(UIString(summary_.name_));
   redraw();
}

bool ProjectTile::isMenuButtonShown() const
{
   return (flags_ & eMenuButton) && (!menuButtonHidden_ || pointerInside_);
}

// Measured from the top of the tile. A width of 336 with an indent of 4 gives 8,8 to 328,188; in a
// tile 220 high drawBackground turns this into the bottom-up range 32 to 212, just above the title
// area.
Zb::Rectangle<int> ProjectTile::pictureRect() const
{
   const int m = calcBorderSize();
   return Zb::Rectangle<int>(m, m, width() - m, m + (width() - 2 * m) * 9 / 16);
}

LightweightString<wchar_t> ProjectTile::contextString(int, int, CanvasClient*) const
{
   if (isBlank())
      return WString();
   std::vector<std::pair<WString, WString>> pairs;
   pairs.emplace_back(resourceStrW(LobbyTexts::kProjectName), summary_.name_);
   // A stamp of 0 stands for an unknown date, and its row is left out.
   if (summary_.created_ != 0)
      pairs.emplace_back(resourceStrW(LobbyTileTexts::kCreated), timeText(summary_.created_));
   if (summary_.lastUsed_ != 0)
      pairs.emplace_back(resourceStrW(LobbyTileTexts::kLastUsed), timeText(summary_.lastUsed_));
   if (!summary_.ownerName_.empty())
      pairs.emplace_back(resourceStrW(LobbyTileTexts::kOwner), summary_.ownerName_);
   // Who may see and who may change are told only where the permissions system has project users.
   // The two flags work in opposite directions: public_ opens viewing to everyone, while readOnly_
   // limits changing to the owner and the editors.
   if (iPermissionsManager::instance()->getCaps() & iPermissionsManager::eCapsProjectUsers) {
      pairs.emplace_back(resourceStrW(LobbyTileTexts::kCanSee), summary_.public_
                                                                   ? resourceStrW(LobbyTileTexts::kEveryone)
                                                                   : ownerAndNames(summary_.ownerName_, summary_.members_));
      pairs.emplace_back(resourceStrW(LobbyTileTexts::kCanChange), summary_.readOnly_
                                                                      ? ownerAndNames(summary_.ownerName_, summary_.editors_)
                                                                      : resourceStrW(LobbyTileTexts::kEveryone));
   }
   return ZbToolTip::makeAVPairsTooltipString(pairs);
}

void ProjectTile::setPalette(const Palette& palette)
{
   palette_ = palette;
   redraw();
}

void ProjectTile::draw()
{
   drawBackground();
   drawWidgets();
}

void ProjectTile::drawBackground()
{
   const int w = width();
   const int h = height();
   const int indent = UifStd::getIndentWidth();
   const Palette& p = palette_;
   fillRect(0, 0, w, h, p.window(3));
   if (!isBlank()) {
      const Zb::Rectangle<int> r = pictureRect();
      // The rectangle is top-down; the drawing helpers are bottom-up.
      const int x0 = r.x0, x1 = r.x1, y0 = h - r.y1, y1 = h - r.y0;
      const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
      const int rowHeight = UifStd::getRowHeight();
      if (summary_.unavailable_) {
         fillRect(x0, y0, x1, y1, mix(NormalisedRGB(1, 1, 1, 1), p.window(3), 0.05));
         const int y = y0 + getFontYOffset(y1 - y0, font) + rowHeight / 2;
         drawText(resourceStrW(LobbyTileTexts::kUnavailable), (x0 + x1) / 2, y, font, p.text(1), 2, 1, 1);
         if (!summary_.note_.empty()) // beneath the status
            drawText(WString(L"(") + summary_.note_ + L")", (x0 + x1) / 2, y - rowHeight, font, p.text(1), 2, 1, 1);
      } else {
         ProjectThumbManager& thumbs = ProjectThumbManager::instance();
         // The picture is asked for at the first drawing, so a tile that is never drawn costs no
         // render. thumbRequested_ keeps redraws from queueing more tasks while one is under way.
         // The cache is checked again after the request because the task may have finished in
         // between. A cached null leaves the flag false, so later redraws look again and pick up a
         // picture added since.
         if (!image_ && !thumbRequested_) {
            image_ = thumbs.requestThumb(summary_.cookie_, XY<int>(x1 - x0, y1 - y0),
                                         makeUIThreadCallback(this, &ProjectTile::handlePreviewGenerated, false));
            // Asked once: the manager calls back when the picture is made.
            thumbRequested_ = !image_ && !thumbs.isThumbCached(summary_.cookie_);
            // Covers pictures rendered in the background as well: their completion only causes a
            // redraw, which fetches them from the cache through this same branch. The grey image
            // is kept in the tile, and the cached one stays in colour.
            if (image_ && !canModify(summary_))
               image_ = ProjectThumbManager::makeGreyscale(image_);
         }
         if (image_) {
            // A picture kept at another size (a project's screenshot) is fitted to the tile once.
            image_ = ProjectThumbManager::scaledTo(image_, XY<int>(x1 - x0, y1 - y0));
            drawImage(image_, x0, y0);
         } else {
            fillRect(x0, y0, x1, y1, p.childWindow(0));
            // With no image, a cache entry means that none could be made, while a missing entry
            // means that the task is still running.
            const WString text = thumbs.isThumbCached(summary_.cookie_) ? resourceStrW(LobbyTileTexts::kNoPicture)
                                                                        : ellipsisResourceStrW(LobbyTileTexts::kLoading);
            drawText(text, w / 2, y0 + getFontYOffset(y1 - y0, font), font, mix(NormalisedRGB(1, 1, 1, 1), p.window(3), 0.2), 2,
                     1, 1);
         }
         drawFrame(x0 - indent, y0 - indent, x1 + indent, y1 + indent, Palette::scaled(p.window(3), 0.6), indent);
      }
   }
   // Outer frames: the face, then an inner frame one indent in.
   drawFrame(0, 0, w, h, p.window(5), indent);
   drawFrame(indent, indent, w - indent, h - indent, p.window(1), indent);
}

void ProjectTile::drawWidgets()
{
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   NormalisedRGB colour = palette_.text(0);
   // Inactive wins over selected, so an unavailable project looks the same whether or not it is
   // selected.
   if (!isActive())
      colour = palette_.text(1);
   else if (getState())
      colour = palette_.selectionColour(0);
   const int indent = UifStd::getIndentWidth();
   // While the name is being edited the text box covers this row, and the old name is not drawn
   // beneath it.
   if (!titleEditor_.valid())
      drawText(summary_.name_, 2 * indent + UifStd::getWidgetGap(), titleRowBottom() + getFontYOffset(UifStd::getRowHeight(), font),
               font, colour, 0, 1, 1);
   if (isMenuButtonShown()) {
      const Zb::Rectangle<int> r = menuButtonRect();
      fillRect(r.x0, r.y0, r.x1, r.y1, Palette::scaled(palette_.window(3), menu_.valid() ? 1.4 : 1.2));
      drawText(LightweightString<wchar_t>(L"\u2026"), (r.x0 + r.x1) / 2, r.y0 + getFontYOffset(r.y1 - r.y0, font), font, colour, 2,
               1, 1);
   }
}

// A square at the right end of the title row, in bottom-up coordinates. With a width of 336, an
// indent of 4 and a row of 20 it runs from 308,8 to 328,28. Drawing and the hit test in
// handleEvent both use it, so they cannot drift apart.
Zb::Rectangle<int> ProjectTile::menuButtonRect() const
{
   const int indent = UifStd::getIndentWidth();
   const int row = UifStd::getRowHeight();
   const int right = width() - 2 * indent;
   const int bottom = titleRowBottom();
   return Zb::Rectangle<int>(right - row, bottom, right, bottom + row);
}

// Replaces a menu that is still open. Returns null when reviewMenu offers nothing, as for a blank
// tile or a project that the user may not change.
Glob* ProjectTile::openMenu(const XY<int>& rootPoint)
{
   menu_.deleteGlob();
   MenuData data;
   reviewMenu(data);
   if (data.size() == 0)
      return nullptr;
   Menu* menu = Menu::popUpAt(data, rootPoint);
   menu->setIdString("ProjectItemMenu");
   // The tile can be destroyed while its menu is open, for instance when the list is rebuilt; the
   // handle then yields null and the choice is dropped. The menu's deletion is only requested,
   // because its own handler is still running.
   GlobHandle<ProjectTile> tile(this);
   menu->setChoiceHandler([tile, menu](const MenuItem& item) {
      if (ProjectTile* owner = tile.get())
         owner->chooseMenuItem(item);
      requestDeletion(menu);
   });
   menu_.set(menu);
   redraw();
   return menu;
}

// The tile's own cases come first and the base class sees only what they leave. A press on the
// menu button therefore never reaches the base as an ordinary click, and the title editor's
// messages and Escape are taken before general messages.
int ProjectTile::handleEvent(Event& event)
{
   if (mouse_event(event)) {
      const bool inside = event.mouse_.local.x >= 0 && event.mouse_.local.y >= 0 && event.mouse_.local.x < width() &&
                          event.mouse_.local.y < height();
      // Redraws only when the pointer crosses the edge, since that is when the menu button appears
      // or goes.
      if (inside != pointerInside_) {
         pointerInside_ = inside;
         redraw();
      }
   }
   if (event.type_ == eMouseRightPress && !isBlank()) {
      openMenu(event.mouse_.root);
      return 1;
   }
   if (event.type_ == eMouseLeftPress && isMenuButtonShown()) {
      const Zb::Rectangle<int> r = menuButtonRect();
      const XY<int>& p = event.mouse_.local;
      if (p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1) {
         openMenu(event.mouse_.root);
         return 1;
      }
   }
   if (event.type_ == eMessageEvent && event.message_ == kTitleEntered) {
      endRename(true);
      return 1;
   }
   // The shift bit is masked out, so Escape cancels the rename with or without Shift.
   if (event.type_ == eKeyPress && titleEditor_.valid() && (event.keyboard_.key & ~KeyEvent::eShift) == kEscape) {
      endRename(false);
      return 1;
   }
   if (event.type_ == eMessageEvent) {
      const int handled = handleMessageEvent(event.message_, nullptr);
      if (handled)
         return handled;
   }
   // Noted before the base class handles the press, which may select the tile. Renaming thus needs
   // a click on a tile that was selected already; the click that selects it does not open the
   // editor.
   if (event.type_ == eMouseLeftPress)
      selectedAtPress_ = getState();
   const int answer = ScrollListGridViewItemBase::handleEvent(event);
   // Only a release over the title counts. With the menu button shown, the 336 wide tile accepts x
   // below 336 - 8 - 20 = 308, which is the button's left edge.
   if (event.type_ == eMouseLeftRelease && selectedAtPress_ && event.mouse_.local.y < calcTitleHeight() &&
       event.mouse_.local.x < width() - calcBorderSize() - (isMenuButtonShown() ? UifStd::getRowHeight() : 0))
      beginRename();
   return answer;
}

// Returns the editor already open rather than a second one, and null when the project cannot be
// renamed here.
TextBox* ProjectTile::beginRename()
{
   if (!(flags_ & eEditableTitle) || isBlank() || !isActive())
      return nullptr;
   if (TextBox* open = titleEditor_.get())
      return open;
   const int indent = UifStd::getIndentWidth();
   const int row = UifStd::getRowHeight();
   // At least as wide as a row is high, so a very narrow tile still gets a usable box.
   auto* box = createChild<TextBox>(GlobCreationInfo(std::max(row, calcMaxTitleWidgetWidth()), row),
                                    BottomLeft(2 * indent, titleRowBottom()));
   box->setIdString("ProjectTitle");
   box->setString(UIString(summary_.name_));
   box->requestCallback(kTitleEntered, this, TextBox::kCommitEvent);
   titleEditor_.set(box);
   // The keyboard goes back where it was (the grid's keys) once the name is entered.
   focusBeforeRename_.set(get_kbd_focus());
   box->claimKbdFocus();
   return box;
}

void ProjectTile::endRename(bool keep)
{
   TextBox* box = titleEditor_.get();
   if (!box)
      return;
   const WString title = box->getString();
   // Cleared before the focus moves: whatever the focus change sets off then finds no editor open
   // and cannot end the rename twice.
   titleEditor_.set(nullptr);
   // When the user has already moved the focus elsewhere it is left there. Otherwise it returns to
   // its former holder, or to the parent when that one has gone or was the box itself.
   if (box->hasKbdFocus()) {
      Glob* back = focusBeforeRename_.get();
      if (!back || back == box)
         back = parent() ? parent() : this;
      back->claimKbdFocus();
   }
   focusBeforeRename_.set(nullptr);
   // The box may be inside its own commit callback: it goes after the event.
   requestDeletion(box);
   if (keep && title != summary_.name_)
      handleTitleChange(title);
   redraw();
}

// Fills the menu afresh for each opening, so room occupancy and permissions are current. It leaves
// the menu empty when there is nothing to offer, which openMenu takes as a reason not to open.
void ProjectTile::reviewMenu(MenuData& menu)
{
   menu.clear();
   if (isBlank() || summary_.unavailable_ || !canModify(summary_))
      return;
   // Through the grid, so that this tile alone is selected and the browser's keys act on it.
   if (!getState())
      requestToggleState();
   for (const MenuItem& item : RemoteProjectSpaceMenuItems::getMenuItemsForProjects({summary_.cookie_}))
      menu.add(item);
   if (UifStd::getWindowArrangement() == UifStd::eFloating) {
      // Disabled, so it acts as a heading over the room entries.
      menu.add(MenuItem(UIString(resourceStrW(LobbyTileTexts::kRooms)), kRoomsTitle, false));
      menu.add(MenuItem(UIString(resourceStrW(LobbyTileTexts::kNewRoom)), kNewRoom));
      const LightweightString<wchar_t> me = iProjectShare::instance()->getCurrentUserName();
      for (const Room& room : RoomManager::getRooms(summary_.cookie_)) {
         // Greyed only while another user holds it: this user's own claim is no bar.
         const bool heldByOther = room.isOccupied() && room.getOccupant() != me;
         menu.add(MenuItem(UIString(room.name), LightweightString<char>(kRoomPrefix) + toUTF8(room.path), !heldByOther));
      }
   }
   menu.add(MenuItem(UIString(ellipsisResourceStrW(LobbyTileTexts::kRestoreEdits)), kRestoreEdits));
   iPermissionsManager* permissions = iPermissionsManager::instance();
   if (permissions->isCustomMetadataDefinitionAllowed())
      menu.add(MenuItem(UIString(ellipsisResourceStrW(LobbyTexts::kCustomMetadataTitle)), kCustomMetadata));
   menu.add(MenuItem(UIString(resourceStrW(LobbyTileTexts::kShowInFileBrowser)), kReveal));
   menu.add(MenuItem(UIString(ellipsisResourceStrW(LobbyTileTexts::kDeleteProjectTitle)), kDestroy,
                     ProjectDestroyer::mayDelete(summary_)));
}

void ProjectTile::chooseMenuItem(const MenuItem& item)
{
   if (!item.isEnabled())
      return;
   const LightweightString<char>& id = item.getId();
   if (id == kNewRoom)
      newRoom(NotifyMsg(id));
   else if (id.startsWith(kRoomPrefix))
      loadRoom(NotifyMsg(id.substr(static_cast<unsigned>(strlen(kRoomPrefix)))));
   else if (id == kCustomMetadata)
      showCustomMetadata(NotifyMsg(id));
   else if (id == kReveal)
      revealProjectLocation(NotifyMsg(id));
   else
      handleMessageEvent(id, this);
}

// Returns 1 for a message it knows, even when deletion is refused, so that handleEvent does not
// pass it on to the base class.
int ProjectTile::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message == kRestoreEdits) {
      EditRecoveryPanel::InitArgs args(summary_.cookie_);
      args.placement = Glob::Centre(0, 0, 2);
      editRecoveryPanel_.set(GlobManager::createModal<EditRecoveryPanel>(args));
      return 1;
   }
   if (message == kDestroy) {
      // Deleting needs the same permission as the menu entry, wherever the request came from.
      if (ProjectDestroyer::mayDelete(summary_))
         ProjectDestroyer::queryProjectDeletion(summary_);
      return 1;
   }
   return 0;
}

// An empty name is refused, and the label goes back to the old one. The order on success is store,
// own copy, label, parent, so the lists hear only of a name that has been saved.
void ProjectTile::handleTitleChange(const LightweightString<wchar_t>& title)
{
   if (title.empty() || isBlank()) {
      setLabel(UIString(summary_.name_));
      return;
   }
   // The tile shows the new name only once the project has it.
   if (!storeChange(summary_.cookie_, [&title](Zb::ProjectSummary& stored) { stored.name_ = title; })) {
      Log("Project %s not renamed: its summary cannot be read or written\n", summary_.cookie_.asString().c_str());
      setLabel(UIString(summary_.name_));
      return;
   }
   summary_.name_ = title;
   setLabel(UIString(title));
   // The browser's lists take the new name too.
   sendMessageWithData(parent(), this, renamedMsg, Zb::Ptr<iObject>(new Zb::ProjectSummary(summary_)));
}

// What is left of the title row after frames, menu button and status label. With a width of 336,
// an indent of 4, a row of 20, a gap of 5 and a status label of 112 this is 320 - 25 - 117 = 178.
int ProjectTile::calcMaxTitleWidgetWidth() const
{
   const int gap = UifStd::getWidgetGap();
   // The name's row, inside the tile's frames.
   int w = width() - 4 * UifStd::getIndentWidth();
   if (flags_ & eMenuButton)
      w -= UifStd::getRowHeight() + gap;
   if (const TextLabel* status = statusLabel_.get())
      w -= status->width() + gap;
   return w;
}

// Clearing the flag lets the next drawing ask the manager again, which now answers from its cache.
// A null result is found there too and shown as having no picture.
int ProjectTile::handlePreviewGenerated(const NotifyMsg&)
{
   thumbRequested_ = false;
   redraw();
   return 0;
}

// The parent receives a copy of the summary together with the path. For a new room the path is
// empty and newRoom_ tells the two cases apart.
void ProjectTile::sendLoadRoom(const LightweightString<wchar_t>& roomPath, bool newRoom)
{
   Zb::Ptr<ProjectSelection> selection(new ProjectSelection(summary_, roomPath));
   selection->newRoom_ = newRoom;
   sendMessageWithData(parent(), this, "LoadRoomMsg", selection);
}

int ProjectTile::newRoom(const NotifyMsg&)
{
   sendLoadRoom(WString(), true);
   return 0;
}

// The message name carries the path as UTF-8, as reviewMenu encoded it.
int ProjectTile::loadRoom(const NotifyMsg& message)
{
   sendLoadRoom(fromUTF8(message.getMessageName()), false);
   return 0;
}

// The list's summary comes without these fields, so they are read from the project's folder when
// first needed. The asset fields alone decide: while they are empty, both files are read again on
// each call.
void ProjectTile::loadCustomFields()
{
   if (!summary_.assetMetadata_.empty())
      return;
   const WString folder = getProjectDirectory(summary_.cookie_, WString());
   summary_.assetMetadata_ = LogAttribute::load(folder + L"CustomAssetMetadata.json");
   summary_.markerMetadata_ = LogAttribute::load(folder + L"CustomMarkerMetadata.json");
}

int ProjectTile::showCustomMetadata(const NotifyMsg&)
{
   loadCustomFields();
   // The builder hands its fields back only when they were changed.
   CustomMetadataBuilderPanel::InitArgs args(summary_, makeUIThreadCallback(this, &ProjectTile::setCustomMetadata, true));
   args.placement = Glob::Centre(0, 0, 2);
   customMetadataPanel_.set(GlobManager::createModal<CustomMetadataBuilderPanel>(args));
   return 0;
}

int ProjectTile::setCustomMetadata(const NotifyMsg& message)
{
   const Zb::Ptr<Zb::ProjectSummary> edited = message.getData<Zb::ProjectSummary>();
   // The fields reach the project only from a user who may change it, wherever the request came from.
   if (!edited || !canModify(summary_))
      return 0;
   // The tile's copy takes the fields first, and the callback then copies them from there into the
   // freshly read summary. The name and other details stored by someone else in the meantime are
   // kept.
   summary_.assetMetadata_ = edited->assetMetadata_;
   summary_.markerMetadata_ = edited->markerMetadata_;
   storeChange(summary_.cookie_, [this](Zb::ProjectSummary& stored) {
      stored.assetMetadata_ = summary_.assetMetadata_;
      stored.markerMetadata_ = summary_.markerMetadata_;
   });
   return 0;
}

int ProjectTile::revealProjectLocation(const NotifyMsg&)
{
   DesktopOpener::reveal(getProjectDirectory(summary_.cookie_, WString()), LobbyTileTexts::kNoFileBrowser);
   return 0;
}
