/*
 * Turns mouse events on a bar into press, drag or move, and release events for the owner's
 * callback. A press records where it began and grabs the mouse; moves are told until the button
 * goes up. The bar does not move itself: the owner acts on the position it is given.
 */
#include "outside/toolkit/Splitter.h"

#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>
#include <cstdlib>

Splitter::InitArgs::InitArgs(int orientation_, int length, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback_)
   : GlobCreationInfo(orientation_ == 0 ? length : calcThickness(), orientation_ == 0 ? calcThickness() : length),
     orientation(orientation_), callback(callback_)
{
}

Splitter::Splitter(const GlobCreationInfo& info) : Glob(info), orientation_(info.width >= info.height ? 0 : 1)
{
}

Splitter::Splitter(const InitArgs& args)
   : Glob(args), orientation_(args.orientation == 0 ? 0 : 1), callback_(args.callback, LightweightString<char>())
{
}

Splitter::~Splitter() = default;

int Splitter::calcThickness()
{
   return 3 * UifStd::getWidgetGap();
}

int Splitter::contextCursor(const XY<int>& point) const
{
   if (!isActive())
      return Glob::contextCursor(point);
   return orientation_ == 0 ? GlibCursor::kResizeUpDown : GlibCursor::kResizeLeftRight;
}

void Splitter::draw()
{
   drawBackground();
   drawBorder();
}

void Splitter::drawBackground()
{
   const Palette p = UifStd::getColourScheme();
   // The dragging test keeps the bar lit when the pointer runs ahead of it during a drag.
   fillRect(0, 0, width(), height(), isHovered() || dragging_ ? p.buttonFace(1) : p.window(3));
   if (orientation_ == 0)
      drawNobblesVertical();
   else
      drawNobblesHorizontal();
}

void Splitter::drawBorder()
{
   const NormalisedRGB edge = Palette::scaled(UifStd::getColourScheme().window(3), 0.8);
   const int w = width(), h = height();
   if (orientation_ == 0) {
      fillRect(0, 0, w, 1, edge);
      fillRect(0, h - 1, w, h, edge);
   } else {
      fillRect(0, 0, 1, h, edge);
      fillRect(w - 1, 0, w, h, edge);
   }
}

void Splitter::drawNobblesHorizontal()
{
   const NormalisedRGB ridge = UifStd::getColourScheme().thumb(0);
   const int w = width(), h = height();
   // Ridges lie 4 pixels apart around the middle: a height of 60 puts them at 26, 30 and 34.
   for (int i = -1; i <= 1; ++i)
      fillRect(1, h / 2 + i * 4, w - 1, h / 2 + i * 4 + 1, ridge);
}

void Splitter::drawNobblesVertical()
{
   const NormalisedRGB ridge = UifStd::getColourScheme().thumb(0);
   const int w = width(), h = height();
   for (int i = -1; i <= 1; ++i)
      fillRect(w / 2 + i * 4, 1, w / 2 + i * 4 + 1, h - 1, ridge);
}

void Splitter::tell(int type, const XY<int>& root)
{
   // The position is absolute, the displacement counts from the press. For orientation 0, pressed
   // at (100, 50) and now at (130, 60), the owner gets 60 and (30, 10). Root coordinates stay
   // steady even when the owner moves the bar under the pointer.
   const int position = orientation_ == 0 ? root.y : root.x;
   const XY<int> moved(root.x - pressedAt_.x, root.y - pressedAt_.y);
   callback_.execute(Zb::Ptr<iObject>(new Event(type, position, moved)));
}

int Splitter::handleEvent(::Event& event)
{
   if (!mouse_event(event))
      return Glob::handleEvent(event);
   // Moves come before the active test below, so a drag under way goes on in a bar that turns
   // inactive.
   if (event.type_ == eMouseMove) {
      if (!dragging_)
         return 0;
      if ((event.mouse_.buttons & 1) == 0) {
         // The button went up where no release reached the bar.
         dragging_ = false;
         releaseMouse();
         redraw();
         tell(Event::eRelease, event.mouse_.root);
         return 1;
      }
      if (reportMoves_) {
         const int position = orientation_ == 0 ? event.mouse_.root.y : event.mouse_.root.x;
         // Measured from the last move told, so short steps add up: with a step of 5 and the last
         // at 100, 103 is swallowed and 105 is told. The minimum of 1 drops movement purely along
         // the bar.
         if (std::abs(position - lastMove_) < std::max(1, moveStep_))
            return 1;
         lastMove_ = position;
         tell(Event::eMove, event.mouse_.root);
         return 1;
      }
      tell(Event::eDrag, event.mouse_.root);
      return 1;
   }
   if ((event.type_ & 0x20) == 0 || !isActive())
      return 0;
   if (mouse_down_event(event)) {
      dragging_ = true;
      pressedAt_ = event.mouse_.root;
      // The press is the baseline for the first reported move.
      lastMove_ = orientation_ == 0 ? pressedAt_.y : pressedAt_.x;
      grabMouse();
      redraw();
      tell(Event::ePress, event.mouse_.root);
      return 1;
   }
   if (mouse_up_event(event) && dragging_) {
      // The drag state and the mouse grab are settled before the owner is told.
      dragging_ = false;
      releaseMouse();
      redraw();
      tell(Event::eRelease, event.mouse_.root);
      return 1;
   }
   return 0;
}
