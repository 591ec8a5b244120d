/*
 * Shows the current room's name at the top left of the root window and runs the exchange with the
 * room list. The chooser's latch message opens the browser, whose answers come back as plain
 * messages (new room, closed) or with a room as data (picked); changes of room go through
 * RoomManager. A change of name and a move of the root window both end in redisplay, which brings
 * text, size and position up to date together. The label in instance_ is the one create hands out
 * while it lives.
 */
#include "project/rooms/RoomLabel.h"

#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WidgetPosition.h"
#include "outside/utility/WrappedData.h"
#include "project/rooms/RoomChooserButton.h"
#include "project/rooms/RoomFileBrowser.h"
#include "project/rooms/RoomManager.h"

#include <algorithm>

namespace {

constexpr unsigned short kMostRows = 7;
// The user-interface action recorded when the room list opens.
constexpr int32_t kRoomListShownAction = 6;

// Wide enough for the name plus a row and a gap, but at least seven rows. With a row of 20 and a
// gap of 4, a name 100 wide gives 140 and one 150 wide gives 174.
int chooserWidth()
{
   const int r = UifStd::getRowHeight();
   const int g = UifStd::getWidgetGap();
   const int text = UifStd::calcTextWidth(ProjectSpacesManager::getRoomName());
   return text + r + g > 7 * r ? text + r + g : 7 * r;
}

} // namespace

RoomLabel* RoomLabel::instance_ = nullptr;

RoomLabel::RoomLabel(const StandardPanel::InitArgs& args) : ProjectLabel(args)
{
   setIdString("RoomLabel");
   setIndestructible(true);
   setPersistable(false);
   const int r = UifStd::getRowHeight();
   const int g = UifStd::getWidgetGap();
   roomChooser_ = createChild<RoomChooserButton>(RoomChooserButton::InitArgs(7 * r, r + g),
                                                 Glob::BottomLeft(std::max(0, width() - 7 * r), 0));
   roomChooser_->setStyle(0);
   // Gives the label its real size and text; the chooser's size above is only a starting value
   // that resize replaces.
   redisplay();
   listeners_.push_back(ProjectSpacesManager::instance()->addListener(
      makeUIThreadCallback(this, &RoomLabel::handleRoomNameChange, true), ProjectSpacesManager::eRoomNameChanged));
   listeners_.push_back(
      Glib::addListener(makeUIThreadCallback(this, &RoomLabel::handleBaseWindowMove, true), Glib::kRootWindowMovedNotification));
   instance_ = this;
}

RoomLabel::~RoomLabel()
{
   if (instance_ == this)
      instance_ = nullptr;
   // Both callbacks call methods of this label, so the registrations are given up along with it.
   listeners_.clear();
   roomBrowser_.deleteGlob();
}

Glob* RoomLabel::create(GlobCreationInfo*)
{
   if (instance_)
      return instance_;
   const XY<int> size = calcSize();
   StandardPanel::InitArgs args(size.x, size.y);
   args.placement = Glob::BottomLeft(0, std::max(0, glib_getRootWindowHeight() - size.y));
   return GlobManager::create<RoomLabel>(args);
}

XY<int> RoomLabel::calcSize()
{
   const XY<int> label = ProjectLabel::calcSize();
   return XY<int>(chooserWidth() + label.x, label.y);
}

RoomFileBrowser* RoomLabel::getRoomBrowser() const
{
   return roomBrowser_.get();
}

void RoomLabel::resize(double w, double h)
{
   ProjectLabel::resize(w, h);
   if (!roomChooser_)
      return;
   // The chooser takes what the two other buttons leave and sits against the right edge, so a
   // longer name widens it alone.
   const int chooser = std::max(1, width() - getLobbyButton()->width() - getSettingsButton()->width());
   roomChooser_->resize(chooser, height());
   roomChooser_->setPos(width() - chooser, 0);
}

void RoomLabel::redisplay()
{
   // In the lobby the label is only hidden; its text and size are brought up to date by the first
   // redisplay outside it.
   if (EditManager::inLobby()) {
      setVisible(false);
      return;
   }
   Glib::UpdateDeferrer deferrer(nullptr);
   setVisible(true);
   if (roomChooser_)
      roomChooser_->setString(UIString(ProjectSpacesManager::getRoomName()));
   getSettingsButton()->setLabel(UIString(ProjectSettingsButton::getDisplayText()));
   // Measured after the settings button has its new text, and before the position, which needs the
   // final height. With a root window of 1080 and a label of 24 the label sits at 1056, touching
   // the top.
   const XY<int> size = calcSize();
   if (size.x != width() || size.y != height())
      resize(size.x, size.y);
   setPos(0, std::max(0, glib_getRootWindowHeight() - height()));
   redraw();
}

void RoomLabel::showRoomList()
{
   // A second request while the browser is open changes nothing.
   if (roomBrowser_.valid())
      return;
   // The list can be opened without a click, and the latch must then be put down here to match.
   if (roomChooser_->getState() != 1)
      roomChooser_->setState(1);
   // Saved before the rooms are gathered, so that the list is built from files that include the
   // present arrangement.
   RoomManager::saveRoom(true);
   LightweightVector<Room> rooms = RoomManager::getRooms(Cookie());
   // The room with an empty path is the entry for a new room, and it counts as a row: 4 rooms open
   // 5 rows, while 12 make 13 entries and open 7 with scrolling. Flag 2 makes items deletable and
   // leaves out the separate button.
   rooms.push_back(Room());
   const auto rows = static_cast<unsigned short>(std::min<size_t>(rooms.size(), kMostRows));
   RoomFileBrowser::InitArgs args(rooms, this, rows, 2);
   args.currentRoom = ProjectSpacesManager::getRoomFileName();
   // Under the chooser, its left edge on the chooser's, kept on the screen.
   const int x = std::max(0, roomChooser_->getX());
   const int y = roomChooser_->getY() - args.height;
   RoomFileBrowser* browser = GlobManager::createModal<RoomFileBrowser>(args, Glob::BottomLeft(x, y));
   roomBrowser_.set(browser, true);
   GlobManager::instance()->recordAction(kRoomListShownAction, WidgetPosition());
}

int RoomLabel::handleMessageEvent(const LightweightString<char>& message, Glob*)
{
   if (message.startsWith("ChooseRoom", true)) {
      // The same message comes when the latch goes up, and then there is nothing to open.
      if (roomChooser_->getState() == 1)
         showRoomList();
      return 1;
   }
   if (message == RoomFileBrowser::newRoomMsg()) {
      if (RoomManager::changeRooms({}))
         roomChooser_->claimNameFocus();
      return 1;
   }
   if (message == RoomFileBrowser::pootMsg()) {
      // Sent by the browser's destructor, so the latch comes up however the list was closed.
      roomChooser_->setState(0);
      return 1;
   }
   return 0;
}

int RoomLabel::handleDataMessageEvent(const LightweightString<char>& message, Glob*, const Zb::Ptr<iObject>& payload)
{
   if (message != RoomFileBrowser::roomSelectedMsg())
      return 0;
   // This pointer keeps the picked room alive past the deletion of the browser on the next line.
   const Zb::Ptr<WrappedData<Room>> selected = Zb::dynamicCast<WrappedData<Room>>(payload);
   roomBrowser_.deleteGlob();
   if (!selected)
      return 1;
   const LightweightString<wchar_t> fileName = selected->get().path;
   // Picking the current room only closes the list. An empty path asks for a new room, and if the
   // change succeeds the focus goes to its name, ready for typing.
   if (fileName != ProjectSpacesManager::getRoomFileName()) {
      Glib::UpdateDeferrer deferrer(nullptr);
      if (RoomManager::changeRooms(fileName) && fileName.empty())
         roomChooser_->claimNameFocus();
   }
   return 1;
}

int RoomLabel::handleEvent(Event& event)
{
   if (event.type_ == eMessageEvent) {
      // The presence of data picks the handler, so a room selection sent without its payload would
      // not be recognised.
      const int handled = event.data_ ? handleDataMessageEvent(event.message_, event.sender_, event.data_)
                                      : handleMessageEvent(event.message_, event.sender_);
      if (handled)
         return handled;
   }
   return ProjectLabel::handleEvent(event);
}

int RoomLabel::handleRoomNameChange(const NotifyMsg&)
{
   redisplay();
   return 0;
}

int RoomLabel::handleBaseWindowMove(const NotifyMsg&)
{
   redisplay();
   return 0;
}
