/*
 * Builds a panel around a scrolling list with one item per room and turns what happens on an item
 * into messages to the owner. An item sends "ItemSelected" or "DelRoom" to its list, the list
 * passes it up with the item still named as sender, and the browser reads the room from that item.
 * A pick only informs the owner; a deletion is carried out here, on disk through RoomManager first
 * and then in the list. Rooms and items are kept in the same order, and removal depends on it. An
 * item without a usable thumbnail can draw a miniature of the room's windows.
 */
#include "project/rooms/RoomFileBrowser.h"

#include "OS/PathFunctions.h"
#include "OS/iFileManager.h"
#include "OS/iFont.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iProjectShare.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/TitleButtons.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/WrappedData.h"
#include "project/rooms/RoomManager.h"
#include "project/texts/LobbyTileTexts.h"
#include "project/texts/RoomTexts.h"

#include <algorithm>
#include <cmath>

namespace {

int gapSize()
{
   return UifStd::getWidgetGap();
}

int rowHeight()
{
   return UifStd::getRowHeight();
}

// The height of an item's title strip (the room's name).
int titleHeight()
{
   return rowHeight() + gapSize();
}

// Moves from a (factor 0) towards b (factor 1), channel by channel, and answers an opaque colour.
// A red of 1.0 mixed with 0.2 at factor 0.3 gives 0.76.
NormalisedRGB mix(const NormalisedRGB& a, const NormalisedRGB& b, float factor)
{
   return NormalisedRGB(a.r + (b.r - a.r) * factor, a.g + (b.g - a.g) * factor, a.b + (b.b - a.b) * factor, 1.0f);
}

const char* const kItemSelected = "ItemSelected";
const char* const kDelRoom = "DelRoom";
constexpr int kEscape = 27;
constexpr int kLeftArrow = 0x0800004B;

} // namespace

// RoomFileBrowser ---------------------------------------------------------------------------------

RoomFileBrowser::InitArgs::InitArgs(const LightweightVector<Room>& r, Glob* o, unsigned short n, uint32_t f)
   : rooms(r), owner(o), rows(n), flags(f)
{
   // The size is known as soon as the arguments are built, so a caller can work out the panel's
   // position from args.height before creating it, as RoomLabel does.
   const XY<int> size = calcSizeFor(n, f);
   width = size.x;
   height = size.y;
}

const LightweightString<char>& RoomFileBrowser::newRoomMsg()
{
   static const LightweightString<char> message("RoomFileBrowser::newRoom");
   return message;
}

const LightweightString<char>& RoomFileBrowser::pootMsg()
{
   static const LightweightString<char> message("RoomFileBrowser::poot");
   return message;
}

const LightweightString<char>& RoomFileBrowser::roomSelectedMsg()
{
   static const LightweightString<char> message("RoomFileBrowser::roomSelected");
   return message;
}

// The list with a gap on each side; bit 0 adds a row and one more gap for the button. With a row
// of 20 and a gap of 4, a list 300 high gives a panel of 308, or of 332 with the button.
XY<int> RoomFileBrowser::calcSizeFor(unsigned short n, uint32_t flags)
{
   const XY<int> list = ScrollableRoomList::calcSizeFor(n);
   const int g = gapSize();
   return XY<int>(list.x + 2 * g, list.y + 2 * g + ((flags & 1) ? rowHeight() + g : 0));
}

RoomFileBrowser::RoomFileBrowser(const InitArgs& args) : StandardPanel(args), owner(args.owner), rows(args.rows)
{
   setIdString("RoomFileBrowser");
   setBorder(Border(2, 0, 15));
   setResizable(false);
   setMovable(false);
   const int g = gapSize();
   const XY<int> size = calcSizeFor(rows, args.flags);
   // The arguments' width and height are open to change after they are built; the rows and flags
   // decide the size in the end.
   if (width() != size.x || height() != size.y)
      resize(size.x, size.y);
   // h becomes the height left for the list, which hangs from the top edge. In a panel 332 high
   // with the button (row 20, gap 4), h is 324 - 24 = 300 and the list starts at 332 - 4 - 300 =
   // 28, just above the button's row and its two gaps.
   int h = height() - 2 * g;
   if (args.flags & 1) {
      h -= rowHeight() + g;
      auto* button = createChild<PushButton>(GlobCreationInfo(width() - 2 * g, PushButton::calcHeight()), Glob::BottomLeft(g, g),
                                             UIString(RoomTexts::kNewRoom));
      button->setIdString("NewRoom");
      button->requestCallback(newRoomMsg(), this);
   }
   roomList = createChild<ScrollableRoomList>(ScrollableRoomList::InitArgs(args.rooms, (args.flags & 2) != 0, width() - 2 * g, h),
                                              Glob::BottomLeft(g, height() - g - h));
   roomList->claimKbdFocus();
}

// The owner may have gone before the browser, hence the check of its pointer before the message.
RoomFileBrowser::~RoomFileBrowser()
{
   // The owner hears of every closing, whoever closes the browser.
   if (is_good_glob_ptr(owner))
      sendMsg(owner, this, pootMsg());
}

int RoomFileBrowser::handleMessageEvent(const LightweightString<char>& message, Glob* sender)
{
   auto* item = dynamic_cast<ScrollableRoomList::RoomItem*>(sender);
   if (message == kItemSelected && item) {
      Zb::Ptr<iObject> room(new WrappedData<Room>(item->getRoom()));
      // RoomLabel answers this message with deleteGlob on its browser, so no member is used after
      // the send.
      sendMessageWithData(owner, this, roomSelectedMsg(), room);
      return 1;
   }
   if (message == kDelRoom && item) {
      // A copy, because removeRoom deletes the item that getRoom refers into.
      const Room room = item->getRoom();
      // When the file cannot be destroyed the list stays as it is, but the message still counts as
      // handled.
      if (RoomManager::destroyRoom(room.path)) {
         roomList->removeRoom(room);
         // The browser follows the items left, within the row cap it opened with.
         const unsigned short left = static_cast<unsigned short>(std::min<size_t>(roomList->getRooms().size(), rows));
         // rows can only shrink. Opened with 7 rows over 9 rooms, the browser keeps 7 after one
         // deletion (8 left); opened with 3 over 3, it goes down to 2.
         rows = left;
         const XY<int> size = calcSizeFor(left, 0);
         // Taken before the resize, so that the top edge stays where it was while the bottom moves
         // up. A panel at 300 with height 400 has its top at 700; shrunk to 320 it moves to 380.
         const int top = ypos() + height();
         resize(size.x, size.y);
         setPos(xpos(), top - size.y);
      }
      return 1;
   }
   if (message == newRoomMsg()) {
      sendMsg(owner, this, newRoomMsg());
      return 1;
   }
   return 0;
}

int RoomFileBrowser::handleKeyboardEvent(int key)
{
   if (key == kEscape || key == kLeftArrow) {
      // handleMessageEvent does not know "poot", so the message falls through handleEvent to
      // StandardPanel. This is not pootMsg, which goes to the owner from the destructor.
      sendMsg(this, this, "poot");
      return 1;
   }
   return 0;
}

int RoomFileBrowser::handleEvent(Event& event)
{
   // Zero from either handler means the event was not used, and it then goes on to the base class.
   if (event.type_ == eMessageEvent) {
      if (const int handled = handleMessageEvent(event.message_, event.sender_))
         return handled;
   } else if (event.type_ == eKeyPress) {
      if (const int handled = handleKeyboardEvent(int(event.keyboard_.key)))
         return handled;
   }
   return StandardPanel::handleEvent(event);
}

void RoomFileBrowser::resized()
{
   StandardPanel::resized();
   // The constructor can resize the panel before it creates the list, so the pointer may still be
   // null here.
   if (roomList) {
      const int g = gapSize();
      roomList->resize(std::max(0, width() - 2 * g), std::max(0, height() - 2 * g));
      roomList->setPos(g, g);
      roomList->reshape();
   }
}

void RoomFileBrowser::draw()
{
   const Palette p = UifStd::getColourScheme();
   fillRect(0, 0, width(), height(), p.window(3));
   drawFrame(0, 0, width(), height(), Palette::scaled(p.window(3), 1.0 + 0.15), 1);
}

// ScrollableRoomList ------------------------------------------------------------------------------

ScrollableRoomList::InitArgs::InitArgs(const LightweightVector<Room>& r, bool d, int w, int h)
   : VerticalScrollingBase::InitArgs(w, h, gapSize()), rooms(r), deletable(d)
{
}

// Gaps lie between items only, so n items need n - 1 of them. With items 106 high and a gap of 4,
// three rows take 110 * 3 - 4 = 326; for no rows the result would be -4 and is held at 0.
XY<int> ScrollableRoomList::calcSizeFor(unsigned short n)
{
   const XY<int> item = RoomItem::calcSize();
   const int g = gapSize();
   return VerticalScrollingBase::calcSize(XY<int>(item.x, std::max(0, (item.y + g) * int(n) - g)), g);
}

ScrollableRoomList::ScrollableRoomList(const InitArgs& args) : VerticalScrollingBase(args), deletable(args.deletable)
{
   setIdString("ScrollableRoomList");
   // The list's own copy: deleting a room does not change the caller's.
   for (const Room& room : args.rooms)
      rooms.push_back(room);
   for (const Room& room : rooms)
      createChild<RoomItem>(RoomItem::InitArgs(room, deletable));
   layOutItems();
}

ScrollableRoomList::~ScrollableRoomList() = default;

// Answers the items in the order of children(), leaving out any other child. Both the layout and
// removeRoom build on that order matching the order of rooms.
std::vector<ScrollableRoomList::RoomItem*> ScrollableRoomList::getItems() const
{
   std::vector<RoomItem*> items;
   for (Glob* child : children())
      if (auto* item = dynamic_cast<RoomItem*>(child))
         items.push_back(item);
   return items;
}

void ScrollableRoomList::layOutItems()
{
   const Zb::Rectangle<int> area = getUserArea();
   const int g = gapSize();
   // y grows upwards, so the first item hangs from the top of the area and each next one is a gap
   // lower. With the top at 500, no scroll offset, items 106 high and a gap of 4, the items sit at
   // 394, 284 and so on.
   int top = area.y1 + getScrollOffset();
   for (RoomItem* item : getItems()) {
      item->setPos(area.x0, top - item->height());
      top -= item->height() + g;
   }
   reshape();
}

// Does nothing for a room that is not in the list. The item is found by the room's index, so rooms
// and items must be changed together: if only one of them lost an entry, a later call would delete
// the wrong item.
void ScrollableRoomList::removeRoom(const Room& room)
{
   auto found = std::find(rooms.begin(), rooms.end(), room);
   if (found == rooms.end())
      return;
   const size_t index = size_t(found - rooms.begin());
   rooms->erase(found);
   const std::vector<RoomItem*> items = getItems();
   if (index < items.size())
      delete items[index];
   layOutItems();
   redraw();
}

int ScrollableRoomList::handleEvent(Event& event)
{
   // The item is passed on as the sender in place of the list, because the browser casts the
   // sender to RoomItem and ignores these messages when the cast fails.
   if (event.type_ == eMessageEvent && (event.message_ == kItemSelected || event.message_ == kDelRoom))
      return sendMessageWithData(parent(), event.sender_, event.message_, event.data_);
   return VerticalScrollingBase::handleEvent(event);
}

// RoomItem ----------------------------------------------------------------------------------------

namespace {

// An absent or zero-length picture counts as none: the item then gets an empty file name and has
// no picture to load. The empty path of the new-room entry ends the same way.
LightweightString<wchar_t> thumbnailToShow(const Room& room)
{
   const LightweightString<wchar_t> file = room.getThumbnailFile();
   iFileManager* files = OS()->fileMgr();
   return !file.empty() && files->fileExists(file) && files->getFileSize(file) != 0 ? file : LightweightString<wchar_t>();
}

} // namespace

ScrollableRoomList::RoomItem::InitArgs::InitArgs(const Room& r, bool d, int)
   : ImageThumbnailBrowser::ImageItem::InitArgs(thumbnailToShow(r), stripPathAndExt(r.path), RoomItem::calcSize().x,
                                                RoomItem::calcSize().y),
     room(r),
     deletable(d)
{
}

// Leaves a picture area close to 16:9 under the title strip. With a row of 20 and a gap of 4 the
// item is 148 wide and 4 + 78 + 24 = 106 high, and calcThumbArea then gives 140 by 78. The two
// methods must change together.
XY<int> ScrollableRoomList::RoomItem::calcSize()
{
   const int r = rowHeight();
   const int g = gapSize();
   return XY<int>(7 * r + 2 * g, g + (7 * r * 9) / 16 + titleHeight());
}

int ScrollableRoomList::RoomItem::calcTitleHeight()
{
   return titleHeight();
}

ScrollableRoomList::RoomItem::RoomItem(const InitArgs& args) : ImageItem(args), room(args.room), deletable(args.deletable)
{
   setIdString("RoomItem");
   setLabel(UIString(room.name));
   if (room.path.empty())
      setContextString(resourceStrW(RoomTexts::kNewRoom));
   const Palette p = UifStd::getColourScheme();
   // The empty path is ruled out first, so the new-room entry cannot pass for the current room
   // when no room file is set. The current room loses its delete button whatever the caller asked
   // for.
   const bool current = !room.path.empty() && room.path == ProjectSpacesManager::getRoomFileName();
   if (current)
      deletable = false;
   background_ = current ? p.selectionColour(0) : Palette::scaled(p.window(3), 1.1);
   if (deletable) {
      const int r = rowHeight();
      const int g = gapSize();
      deleteButton = createChild<PootButton>(GlobCreationInfo(r, r), Glob::BottomLeft(width() - g - r, height() - gap() - r));
      deleteButton->setIdString("DeleteRoom");
      deleteButton->setContextString(resourceStrW(RoomTexts::kDeleteRoom));
      deleteButton->setCallback(WidgetCallback(makeUIThreadCallback(this, &RoomItem::requestRoomDeletion, false), {}));
      // Hidden until handleMouseContainment finds the pointer inside.
      deleteButton->setVisible(false);
   }
   setCallback(WidgetCallback(makeMessageCallback(this, parent(), kItemSelected), {}));
   // isOccupied also answers true for this user's own room, so the names are compared and only
   // another user's presence makes the item inactive. The answer is taken once, when the item is
   // built.
   if (room.isOccupied()) {
      const LightweightString<wchar_t> occupant = room.getOccupant();
      occupiedByOther = !occupant.empty() && occupant != iProjectShare::instance()->getCurrentUserName();
   }
   setActive(!occupiedByOther);
}

ScrollableRoomList::RoomItem::~RoomItem() = default;

int ScrollableRoomList::RoomItem::requestRoomDeletion(const NotifyMsg&)
{
   if (Glob* list = parent())
      sendMsg(list, this, kDelRoom);
   return 0;
}

void ScrollableRoomList::RoomItem::handleMouseContainment(bool inside)
{
   ImageItem::handleMouseContainment(inside);
   // An inactive item does not show the button, so a room found occupied by another user offers no
   // deletion. Image state 1 is also required, the same state in which drawText writes a title.
   if (deletable && deleteButton && isActive() && getImageState() == 1) {
      deleteButton->setVisible(inside);
      redraw();
   }
}

void ScrollableRoomList::RoomItem::drawBackground()
{
   const Palette p = UifStd::getColourScheme();
   const int i = std::max(1, UifStd::getIndentWidth() / 4);
   // Sunk while latched, or while pressed with the pointer still over it; dragging off the item
   // raises it again.
   const bool sunk = isActive() && (getState() == 1 || (isPressed() && isHovered()));
   fillRect(0, 0, width(), height(), sunk ? Palette::scaled(background_, 0.85) : background_);
   const Zb::Rectangle<int> area = calcThumbArea();
   if (getImage())
      drawImage(getImage(), area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
   drawFrame(0, 0, width(), height(), p.window(5), i);
   drawFrame(i, i, width() - i, height() - i, p.window(1), i);
   if (!getImage()) {
      // The miniature of an occupied room gets no text of its own, since the warning below is
      // centred on the same item.
      if (occupiedByOther)
         drawRoomPreview(room, area, p.window(3), p.window(4), {}, this);
      else if (getImageState() == 1)
         drawRoomPreview(room, area, p.window(3), thumbBorderColour(), resourceStrW(LobbyTileTexts::kNoPicture), this);
      else
         Glob::drawText(resourceStrW(RoomTexts::kNewRoom), width() / 2, getFontYOffset(height(), Glib::getDefaultFont(0)),
                        Glib::getDefaultFont(0), p.text(0), 2, 1, 0);
   }
   if (occupiedByOther) {
      const LightweightString<wchar_t> warning =
         resourceStrW(LobbyTileTexts::kProjectInUseBy).substitute(L"$NAME$", room.getOccupant());
      Glob::drawText(warning, width() / 2, height() / 2, Glib::getDefaultFont(0), p.warningMark(), 2, 1, 2);
   }
}

void ScrollableRoomList::RoomItem::drawText()
{
   // In other image states drawBackground writes the new-room text in the middle, and there is no
   // name to put in the strip.
   if (getImageState() != 1)
      return;
   const int t = titleHeight();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const Palette p = UifStd::getColourScheme();
   Glob::drawText(room.name, gapSize(), height() - t + getFontYOffset(t, font), font, p.text(isActive() ? 0 : 1), 0, 1,
                  isActive() ? 1 : 0);
}

int ScrollableRoomList::RoomItem::maxThumbWidth() const
{
   return width();
}

Zb::Rectangle<int> ScrollableRoomList::RoomItem::calcThumbArea() const
{
   const int g = gapSize();
   return Zb::Rectangle<int>(g, g, width() - g, height() - titleHeight());
}

// The miniature ---------------------------------------------------------------------------------

void drawRoomPreview(Room& room, const Zb::Rectangle<int>& box, const NormalisedRGB& fill, const NormalisedRGB& frame,
                     const LightweightString<wchar_t>& text, Glob* canvas)
{
   if (!canvas)
      return;
   canvas->fillRect(box.x0, box.y0, box.x1, box.y1, fill);
   const int rootHeight = glib_getRootWindowHeight();
   // The room is not const because this load fills in its windows. Later draws reuse them, though
   // a room that holds no windows is read again at each draw. The height test keeps the division
   // below from a zero divisor.
   if (room.load(false) && rootHeight > 0) {
      // One factor serves both axes, so windows keep their proportions. A box 78 high for a root
      // window of 1080 gives about 0.072: a window at x 960 with width 480 starts 69 from the
      // box's left edge and is 34 wide.
      const float f = float(std::abs(box.y1 - box.y0)) / float(rootHeight);
      const NormalisedRGB edge = Palette::scaled(fill, 0.7);
      const NormalisedRGB inside = Palette::scaled(fill, 0.9);
      for (const GlobCreationInfo& window : room.windows) {
         const int x0 = box.x0 + int(float(window.placement.x) * f);
         const int y0 = box.y0 + int(float(window.placement.y) * f);
         const int x1 = x0 + int(float(window.width) * f);
         const int y1 = y0 + int(float(window.height) * f);
         // Kept to the box: a window beyond the screen does not spill over the item.
         const int cx0 = std::max(x0, box.x0), cy0 = std::max(y0, box.y0);
         const int cx1 = std::min(x1, box.x1), cy1 = std::min(y1, box.y1);
         // Windows wholly outside the box, or scaled down to nothing, leave an empty overlap.
         if (cx1 <= cx0 || cy1 <= cy0)
            continue;
         canvas->fillRect(cx0, cy0, cx1, cy1, inside);
         canvas->drawFrame(cx0, cy0, cx1, cy1, edge, 1);
      }
   }
   // Drawn after the windows, which may reach the box's edge and would otherwise cover the frame.
   canvas->drawFrame(box.x0, box.y0, box.x1, box.y1, frame, 1);
   if (!text.empty()) {
      const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
      const NormalisedRGB ink = mix(UifStd::getColourScheme().text(0), fill, 0.3f);
      canvas->drawText(text, (box.x0 + box.x1) / 2, box.y0 + getFontYOffset(box.y1 - box.y0, font), font, ink, 2, 1, 0);
   }
}
