#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/GlobHandle.h"
#include "project/views/ProjectLabel.h"

#include <vector>

class RoomChooserButton;
class RoomFileBrowser;

// The title of the floating arrangement: the project label with the room chooser on its
// right, in the top left corner of the root window (hidden in the lobby). The chooser shows
// and renames the current room and opens the list of the project's rooms, from which rooms
// are picked, made and deleted. One exists at a time (instance_). User-interface thread;
// notices from other threads reach it as user-interface-thread calls.
class PROJECT_API RoomLabel : public ProjectLabel
{
public:
   explicit RoomLabel(const StandardPanel::InitArgs& args);
   ~RoomLabel() override;

   static RoomLabel* instance_;

   // The creator of the component "RoomLabel": the existing label, else a new one.
   static Glob* create(GlobCreationInfo* info);
   static XY<int> calcSize();

   // Saves the room and drops the list of rooms down under the chooser (at most 7 rows,
   // the entry for a new room counted); nothing while it is open.
   void showRoomList();
   // Shows the project's and the room's names and places the label at the top left; hides it
   // in the lobby.
   void redisplay() override;

   int handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   int handleDataMessageEvent(const LightweightString<char>& message, Glob* sender, const Zb::Ptr<iObject>& payload);
   int handleEvent(Event& event) override;
   int handleRoomNameChange(const NotifyMsg& message);
   int handleBaseWindowMove(const NotifyMsg& message);

   RoomChooserButton* getRoomChooser() const { return roomChooser_; }
   RoomFileBrowser* getRoomBrowser() const;

protected:
   void resize(double width, double height) override;

private:
   RoomChooserButton* roomChooser_ = nullptr;
   GlobHandle<RoomFileBrowser> roomBrowser_;
   std::vector<Zb::Ptr<Zb::Guard>> listeners_;
};
