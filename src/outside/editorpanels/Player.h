#pragma once

#include "OS/Ptr.h"
#include "OS/Rectangle.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "Zb/Notifier.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/EditModification.h"
#include "outside/editing/Vob.h"
#include "outside/editorpanels/EditContainer.h"
#include "outside/toolkit/DragDrop.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/utility/Cookie.h"

#include <vector>

class ImageButton;
class TimecodeRuler;

// A picture panel of a view: the view's edit drawn in the picture area, with a frame round
// it. It takes dropped edit containers (tiles) of drag types 1 and 3 and shows their edit in
// its view. A client of the view; changes of the view's edit reach handleModifications on the
// user-interface thread. No playback: the picture shows the edit's name.
class EDITORPANELS_API Player : public StandardPanel,
                                public VobClient,
                                public DragDropDestination,
                                public iEditContainer
{
public:
   class EDITORPANELS_API InitArgs : public StandardPanel::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(const Zb::Ptr<Vob>& vob, unsigned displayOptions);
      Zb::Ptr<Vob> vob;
      unsigned displayOptions = 0;
   };

   explicit Player(const InitArgs& args);
   ~Player() override;

   unsigned getDisplayOptions() const { return displayOptions_; }

   // iEditContainer: the view's edit and its cookie.
   EditPtr getEdit() const override;
   Cookie getAssetID() const override;

   // The picture's rectangle in own coordinates (y up, (x0, y0) bottom-left, exclusive top
   // right); every view of a player is its one picture.
   virtual Zb::Rectangle<int> getAreaForImages() const;
   Zb::Rectangle<int> calcDisplayArea(int view) const;
   // The rectangle round the picture that the frame is drawn on (one pixel outside it).
   Zb::Rectangle<int> getFrameRect() const;
   // Where a drop would land, in root coordinates: the picture.
   virtual Zb::Rectangle<int> getAcceptabilityIndicationRegion() const;

   // Drops: types 1 (tiles) and 3 (bin items), items that are edit containers with an edit.
   bool canAccept(DragDropItemType type, eDropReason reason) const override;
   bool canAccept(DragDropItem* item, eDropReason reason) const override;
   // Shows the item's edit (setEdit); false for items that are no edit containers.
   bool accept(DragDropItem* item, eDropReason reason) override;
   // A frame in the drop indicator colour round the picture while an acceptable item hovers.
   void indicateAcceptability(DragDropItem* item, eAcceptance acceptance) override;
   // The view shows the container's edit from its start (recorded "Player::setEdit" with the
   // cookie and the flag, which is kept for the engine).
   void setEdit(iEditContainer* item, bool flag);

   // A change of the view's edit or of how the view shows it: drawn again.
   virtual void handleModifications(const EditModifications& edits, const VobModification& vobModification);

   void draw() override;
   using Glob::drawFrame;
   // The picture's frame: a line round it.
   virtual void drawFrame();

protected:
   // The drop indicator shown now (deleted with the player).
   GlobHandle<Glob> dropIndicator_;

private:
   int handleEditAltered(const NotifyMsg& message);

   unsigned displayOptions_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
};

// The editor's viewer: a player with, under the picture, the timecode ruler of its view
// (display option kRulerOption), an undo and a redo button that subclasses make, and a lock
// button for signed-in users. Named messages reach handleMessageEvent and mouse events
// handleMouseEvent before the panel's own handling; a right click opens the context menu
// through reviewMenu. Sizes follow the panel's border (calcBorderSizes).
class EDITORPANELS_API Viewer : public Player
{
public:
   // The option bit of the timecode ruler under the picture.
   static constexpr unsigned kRulerOption = 0x40;

   class EDITORPANELS_API InitArgs : public Player::InitArgs
   {
   public:
      InitArgs() = default;
      InitArgs(const Zb::Ptr<Vob>& vob, unsigned displayOptions) : Player::InitArgs(vob, displayOptions) {}
   };

   // The widths of the border round the viewer's contents.
   struct BorderSizes
   {
      int left = 0;
      int top = 0;
      int right = 0;
      int bottom = 0;
   };

   explicit Viewer(const InitArgs& args);
   // From a settings block: "DisplayOptions" (a number) and "VOBID" (a live view's identifier;
   // none: no view), with that width and height.
   Viewer(const configb& settings, unsigned short width, unsigned short height);
   ~Viewer() override;

   // The component creator (recorded); it makes no widget.
   static Glob* create(GlobCreationInfo* info);

   static BorderSizes calcBorderSizes(unsigned options, const StandardPanel::Border& border);
   // The least size of a viewer: a picture of 160 x 90 with the ruler and the border.
   static XY<int> calcMinimumSize(unsigned options, int flags, const StandardPanel::Border& border);

   TimecodeRuler* getRuler() const { return ruler_; }
   ImageButton* getUndoButton() const { return undoButton_; }
   ImageButton* getRedoButton() const { return redoButton_; }
   Glob* getLockButton() const { return lockButton_; }
   // The widget the viewer's own controls line up after (the ruler; null without one).
   Glob* getAnchor() const { return anchor_; }

   // The lock button, (w, h), its top-right corner `gapX`, `gapY` inside the viewer's. A click
   // locks the viewer or unlocks it: the button shows which ("Lock", or "Locked" pressed)
   // and its tooltip says what the next click does.
   Glob* makeLockButton(int gapX, int gapY, const XY<int>& size);
   bool isLocked() const { return locked_; }
   // Recorded "Viewer::setLocked" with 1 or 0.
   void setLocked(bool locked);

   // Opens the context menu (recorded "Viewer::menu" with the view's cookie).
   virtual void reviewMenu(const Event* event);
   // A named message from sender; true when taken. Nothing here.
   virtual bool handleMessageEvent(const LightweightString<char>& message, Glob* sender);
   // A mouse event; true when taken. Nothing here.
   virtual bool handleMouseEvent(const Event& event);
   int handleEvent(Event& event) override;

   // Lays the children out after a change of size (reshape).
   virtual void reshape();

protected:
   void resized() override;

   ImageButton* undoButton_ = nullptr;
   ImageButton* redoButton_ = nullptr;
   Glob* lockButton_ = nullptr;
   TimecodeRuler* ruler_ = nullptr;
   Glob* anchor_ = nullptr;

private:
   void init();
   void showLockState();

   bool locked_ = false;
};
