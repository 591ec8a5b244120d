#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/utility/CommandMapRec.h"
#include "project/views/ProjectSelection.h"
#include "project/views/ProjectViewBase.h"

#include <array>
#include <vector>

namespace Zb {
class Guard;
}

// The view of an open project in the floating window arrangement (every arrangement but 1):
// the project's floating windows, saved in rooms, with the title widgets "RoomLabel" and
// "WindowFurniture" on the root canvas. The view itself is an empty, hidden panel. It owns
// the room life of the project: it enters the selected room when built and leaves it when
// destroyed, saves the room when the project state is saved or the room is renamed, and
// carries the floating arrangement's key-bindable commands. User-interface thread only.
class PROJECT_API FloatingLayoutProjectView : public ProjectViewBase
{
public:
   class PROJECT_API InitArgs : public ProjectViewBase::InitArgs
   {
   public:
      // The selection's room path picks the room (empty: the room manager picks one).
      explicit InitArgs(const Zb::Ptr<ProjectSelection>& selection);
      Zb::Ptr<ProjectSelection> selection;
   };

   // What "Project : thumbs" holds; its values mean what the thumbnail code makes of them.
   enum eThumbnailType : int
   {
   };

   explicit FloatingLayoutProjectView(const InitArgs& args);
   ~FloatingLayoutProjectView() override;

   // Saves the room when it needs it.
   void saveState() override;
   // The project-spaces service renamed the room: the new name is saved.
   int handleRoomNameChange(const NotifyMsg& message);
   // Hands a still of the viewers to the project's thumbnail; nothing when there is none.
   static void generateProjectThumbnail();
   const Zb::Ptr<ProjectSelection>& getSelection() const { return selection_; }

   static void registerUITypes();
   static void registerKeybindableCommands();

   // The editor preference "Project : thumbs" (default 0).
   static eThumbnailType getThumbnailType();
   static void setThumbnailType(eThumbnailType type);

   // Command actions: each does nothing in the lobby or without what it works on.
   static void showRoomsList();
   static void showProjectCard();
   // Opens the user forum's page (global setting "forum_url", an https address only).
   static void goToForum();
   // The room delta places away in the sorted room list, wrapping round at either end;
   // nothing with fewer than two rooms or an unlisted current room.
   static void incRoom(int delta);
   static void previousRoom();
   static void nextRoom();
   // Brings the open content manager forward ("poot"), else opens one.
   static void showContentManager();
   static void newContentManager();
   // The source's marked section as a new sequence in the record viewer.
   static void sourceToEdit();
   // The viewer's edit out into a tile of its own, the viewer left with a new empty edit.
   static void playerToTile(const Cmd::Context& context);

   // The project label (the name "ProjectName" and the card's button "ProjectSettings")
   // and the button "BackToLobby", children of parent (the root canvas when null) from its
   // (x, y) down; the label first.
   static std::array<Glob*, 2> addProjectWidgets(Glob* parent, int x = 0, int y = 0);

private:
   Zb::Ptr<ProjectSelection> selection_;
   // Owned: deleted with the view when still there.
   GlobHandle<Glob> roomLabel_;
   GlobHandle<Glob> windowFurniture_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
};
