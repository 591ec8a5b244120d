#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/WidgetCallback.h"

// The bar between two panes that the user drags to share space between them. Orientation 0
// lies across stacked panes (a horizontal bar, dragged up and down); orientation 1 stands
// between panes side by side (a vertical bar, dragged left and right).
//
// Pressing the bar, dragging it and letting go each call the owner's callback with a
// Splitter::Event; the bar holds the mouse from press to release, so a drag may leave it.
class TOOLKIT_API Splitter : public Glob
{
public:
   // What the owner's callback is given (the payload of its NotifyMsg).
   class TOOLKIT_API Event : public iObject
   {
   public:
      // 1 the bar was pressed, 2 let go, 3 dragged; 0 moved, in place of 3 for a bar that
      // reports moves (setReportMoves).
      enum eType
      {
         eMove = 0,
         ePress = 1,
         eRelease = 2,
         eDrag = 3
      };
      Event(int type, int position, const XY<int>& displacement)
         : type_(type), position_(position), displacement_(displacement)
      {
      }
      int type_;
      // The pointer's root coordinate across the bar: y for orientation 0, x for 1.
      int position_;
      // How far the pointer has moved since the press, in root coordinates.
      XY<int> displacement_;
   };

   class TOOLKIT_API InitArgs : public GlobCreationInfo
   {
   public:
      // A bar `length` long and calcThickness() thick.
      InitArgs(int orientation, int length, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
      int orientation = 0;
      Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback;
   };

   // Its orientation from its shape: 0 when it is at least as wide as high.
   explicit Splitter(const GlobCreationInfo& info);
   explicit Splitter(const InitArgs& args);
   ~Splitter() override;

   int getOrientation() const { return orientation_; }
   // Two settings, 0 at first. With moves reported, a drag is told as eMove (type 0), and only
   // once the pointer has gone `moveStep` pixels (at least 1) across the bar since the press or
   // the last move told.
   void setMoveStep(int pixels) { moveStep_ = pixels; }
   int getMoveStep() const { return moveStep_; }
   void setReportMoves(unsigned char on) { reportMoves_ = on; }
   unsigned char getReportMoves() const { return reportMoves_; }
   // The thickness of a bar.
   static int calcThickness();

   // The background, then the border.
   void draw() override;
   int handleEvent(::Event& event) override;
   // While active, the arrows of the way the bar is dragged: up and down across stacked panes,
   // left and right between panes side by side.
   int contextCursor(const XY<int>& point) const override;

protected:
   // The face, lighter under the pointer, with the grip marks across its middle.
   virtual void drawBackground();
   // A line along each long edge.
   virtual void drawBorder();
   // Three short horizontal ridges in the middle (the grip of an upright bar).
   void drawNobblesHorizontal();
   // Three short vertical ridges in the middle (the grip of a lying bar).
   void drawNobblesVertical();

private:
   void tell(int type, const XY<int>& root);

   int orientation_ = 0;
   WidgetCallback callback_;
   bool dragging_ = false;
   XY<int> pressedAt_;
   int moveStep_ = 0;
   unsigned char reportMoves_ = 0;
   // Across the bar, where the last move was told.
   int lastMove_ = 0;
};
