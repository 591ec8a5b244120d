#pragma once

#include "OS/LightweightString.h"
#include "OS/NormalisedRGB.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "Zb/LightweightVector.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/ImageThumbnailBrowser.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "project/rooms/Room.h"

class PootButton;
class ScrollableRoomList;

// The drop-down list of the open project's rooms: pick one, make a new one, delete one. Its
// owner (the room label) hears "RoomFileBrowser::roomSelected" with the picked room as a
// WrappedData<Room>, "RoomFileBrowser::newRoom", and "RoomFileBrowser::poot" when the
// browser goes. Escape and the left-arrow key close it. User-interface thread.
class PROJECT_API RoomFileBrowser : public StandardPanel
{
public:
   class PROJECT_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      // flags: bit 0 a push button for a new room under the list, bit 1 deletable items.
      InitArgs(const LightweightVector<Room>& rooms, Glob* owner, unsigned short rows, uint32_t flags);
      LightweightVector<Room> rooms;
      Glob* owner;
      unsigned short rows;
      LightweightString<wchar_t> currentRoom;
      uint32_t flags;
   };

   explicit RoomFileBrowser(const InitArgs& args);
   ~RoomFileBrowser() override;

   static XY<int> calcSizeFor(unsigned short rows, uint32_t flags);
   static const LightweightString<char>& newRoomMsg();
   static const LightweightString<char>& pootMsg();
   static const LightweightString<char>& roomSelectedMsg();

   ScrollableRoomList* getRoomList() const { return roomList; }
   unsigned short getRows() const { return rows; }

   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleKeyboardEvent(int key);
   int handleEvent(Event& event) override;
   void draw() override;

protected:
   void resized() override;

private:
   ScrollableRoomList* roomList = nullptr;
   Glob* owner;
   unsigned short rows;
};

// The scrolling list of room items inside the browser.
class PROJECT_API ScrollableRoomList : public VerticalScrollingBase
{
public:
   class PROJECT_API InitArgs : public VerticalScrollingBase::InitArgs
   {
   public:
      InitArgs(const LightweightVector<Room>& rooms, bool deletable, int width, int height);
      LightweightVector<Room> rooms;
      bool deletable;
   };

   // One room: its thumbnail (or a miniature of its windows), its name, a delete button
   // shown under the pointer, and the name of another user who occupies it.
   class PROJECT_API RoomItem : public ImageThumbnailBrowser::ImageItem
   {
   public:
      class PROJECT_API InitArgs : public ImageThumbnailBrowser::ImageItem::InitArgs
      {
      public:
         InitArgs(const Room& room, bool deletable, int width = 0);
         Room room;
         bool deletable;
      };

      explicit RoomItem(const InitArgs& args);
      ~RoomItem() override;

      static XY<int> calcSize();
      static int calcTitleHeight();
      const Room& getRoom() const { return room; }
      bool isDeletable() const { return deletable; }
      PootButton* getDeleteButton() const { return deleteButton; }
      bool isOccupiedByOther() const { return occupiedByOther; }
      // Asks the parent list's browser to delete the room ("DelRoom").
      int requestRoomDeletion(const NotifyMsg& message);

      void handleMouseContainment(bool inside) override;

   protected:
      void drawBackground() override;
      void drawText() override;
      int maxThumbWidth() const override;
      Zb::Rectangle<int> calcThumbArea() const override;

   private:
      Room room;
      bool deletable;
      PootButton* deleteButton = nullptr;
      bool occupiedByOther = false;
      NormalisedRGB background_;
   };

   explicit ScrollableRoomList(const InitArgs& args);
   ~ScrollableRoomList() override;

   static XY<int> calcSizeFor(unsigned short rows);
   // Takes the first room equal to `room` (same path) and its item out of the list.
   void removeRoom(const Room& room);
   const LightweightVector<Room>& getRooms() const { return rooms; }
   std::vector<RoomItem*> getItems() const;
   // Passes "ItemSelected" and "DelRoom" of its items on to the browser.
   int handleEvent(Event& event) override;

private:
   void layOutItems();

   LightweightVector<Room> rooms;
   bool deletable;
};

// A miniature of the room's windows in the box (own coordinates of the canvas's widget, y
// up): filled, each window outlined at its place scaled by the box's height over the root
// window's, framed, with the text centred over it.
PROJECT_API void drawRoomPreview(Room& room, const Zb::Rectangle<int>& box, const NormalisedRGB& fill, const NormalisedRGB& frame,
                                 const LightweightString<wchar_t>& text, Glob* canvas);
