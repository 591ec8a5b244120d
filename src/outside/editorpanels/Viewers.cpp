/*
 * Runs a viewer's transport console and draws the scope panels. For the console, one table sets
 * the size, the buttons and the messages they send; a press returns to handleEvent as that message
 * and acts on the current view. The two scope panels share a base class that handles closing,
 * layout and drawing, and add a title and a journal entry of their own. The remaining functions
 * and constructors mainly leave a journal entry, and the create functions return null.
 */
#include "outside/editorpanels/Viewers.h"

#include "outside/editing/Vob.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/Journal.h"

#include <array>
#include <string>

namespace {

struct ConsoleButton
{
   const wchar_t* label;
   // Must begin with "ViewerConsole::": handleEvent filters on that prefix, and the constructor
   // skips its 15 characters to name the button, so "ViewerConsole::play" becomes "play".
   const char* message;
   int width; // in rows
};

// Left to right; the subclip button last.
const std::array<ConsoleButton, 6> kConsoleButtons = {{
   {L"|\u25C0", "ViewerConsole::prev", 2},
   {L"\u25B6", "ViewerConsole::play", 2},
   {L"\u25B6|", "ViewerConsole::next", 2},
   {L"[", "ViewerConsole::markIn", 1},
   {L"]", "ViewerConsole::markOut", 1},
   {L"Subclip", "ViewerConsole::subclip", 4},
}};

GlobCreationInfo consoleInfo(const ViewerConsole::InitArgs& args)
{
   // A positive width or height from the caller is kept; zero or less is replaced by the
   // calculated size, each dimension on its own.
   GlobCreationInfo info = args;
   const XY<int> size = ViewerConsole::calcSize(args.option);
   info.width = info.width > 0 ? info.width : size.x;
   info.height = info.height > 0 ? info.height : size.y;
   return info;
}

} // namespace

ViewerConsole::InitArgs::InitArgs(const Zb::Ptr<Vob>& vob, int option)
   : ViewWidgetArgs(vob, option, ViewerConsole::calcSize(option).x, ViewerConsole::calcSize(option).y)
{
}

ViewerConsole::ViewerConsole(const InitArgs& args) : Glob(consoleInfo(args)), option_(args.option)
{
   setIdString("ViewerConsole");
   // The view is set before the buttons are made, because updateButtons at the end takes their
   // state from getEdit.
   setVob(args.vob);
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   // Has to match the margin calcSize adds: a gap on each side, or none for option 2.
   const int inset = option_ == 2 ? 0 : gap;
   int x = inset;
   for (const ConsoleButton& face : kConsoleButtons) {
      GlobCreationInfo info(face.width * row, row);
      // Centres the row vertically. With a height of 28 and a row of 20 the buttons sit at y 4,
      // the same as a gap of 4.
      info.placement = Glob::BottomLeft(x, (height() - row) / 2);
      auto* button = createChild<Button>(info, nullptr, UIString(face.label));
      button->setIdString(face.message + 15); // after "ViewerConsole::"
      button->requestCallback(face.message, this);
      // Kept in table order, which is what lets getSubClipButton return the last entry.
      buttons_.push_back(button);
      x += info.width + gap;
   }
   updateButtons();
}

ViewerConsole::~ViewerConsole() = default;

XY<int> ViewerConsole::calcSize(int option)
{
   // The button widths add up to 12 rows with 5 gaps between them. With a row of 20 and a gap of 4
   // that is 260 by 20 for option 2, and 268 by 28 otherwise, with a gap around the edge. A change
   // to the constructor's layout must be matched here.
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getWidgetGap();
   int width = 0;
   for (const ConsoleButton& face : kConsoleButtons)
      width += face.width * row + gap;
   // The loop adds a gap after each button; the one after the last is taken off again.
   width -= gap;
   if (option != 2)
      return XY<int>(width + 2 * gap, row + 2 * gap);
   return XY<int>(width, row);
}

void ViewerConsole::updateButtons()
{
   const bool viewing = bool(getEdit());
   // setActive is called just for buttons whose state differs, so repeated calls with an unchanged
   // view do nothing.
   for (Button* button : buttons_)
      if (button->isActive() != viewing)
         button->setActive(viewing);
}

int ViewerConsole::handleEvent(Event& event)
{
   if (event.type_ != eMessageEvent || !event.message_.startsWith("ViewerConsole::"))
      return Glob::handleEvent(event);
   Vob* view = getVob();
   // Without a view or its edit the message is still consumed, so a console message does not go on
   // to Glob.
   if (!view || !view->getEdit())
      return 1;
   const LightweightString<char>& message = event.message_;
   if (message == "ViewerConsole::prev")
      view->setTimeToPrevEvent();
   else if (message == "ViewerConsole::next")
      view->setTimeToNextEvent();
   else if (message == "ViewerConsole::play") {
      view->setPlaying(!view->isPlaying());
      // Read back from the view after the toggle, so the journal holds the resulting state and not
      // the requested one.
      Journal::record("ViewerConsole::play", {view->isPlaying() ? "true" : "false"});
   } else if (message == "ViewerConsole::markIn")
      view->setMarkTime(0xFFFFu, view->getCurrentTime(1), 1);
   else if (message == "ViewerConsole::markOut")
      view->setMarkTime(0xFFFFu, view->getCurrentTime(1), 2);
   else if (message == "ViewerConsole::subclip")
      createSubClip();
   return 1;
}

void ViewerConsole::draw()
{
   if (option_ == 2)
      return; // the overlay's panel is its background
   const Palette palette = UifStd::getColourScheme();
   fillRect(0, 0, width(), height(), palette.window(2));
   drawFrame(0, 0, width(), height(), palette.panelBorder());
}

void ViewerConsole::createSubClip()
{
   // Can be called without going through handleEvent, so a missing view is allowed for and
   // recorded as "null".
   Journal::record("ViewerConsole::createSubClip", {getVob() ? getVob()->getCookie().asString().c_str() : "null"});
}

Glob* PlayoutViewer::create(GlobCreationInfo*)
{
   Journal::record("PlayoutViewer::create");
   return nullptr;
}

VideoScopesPanelBase::VideoScopesPanelBase(const StandardPanel::InitArgs& args) : StandardPanel(args)
{
   // The title strip holds the close button.
   setBorder(getDefaultBorder());
   addStandardWidgets(1);
   // The close button exists only after addStandardWidgets, so the layout runs here to place it.
   // Inside this constructor the call reaches this class's resized, not an override in a derived
   // panel.
   resized();
}

VideoScopesPanelBase::~VideoScopesPanelBase() = default;

int VideoScopesPanelBase::handleEvent(Event& event)
{
   // This message is taken as the request to close. The panel does not delete itself but asks its
   // parent to remove it; without a parent the message is consumed and nothing else happens.
   if (event.type_ == eMessageEvent && event.message_ == "poot") {
      // The parent may delete this panel: nothing of it is read afterwards.
      if (Glob* owner = parent())
         sendMsg(owner, this, removeChildMsg);
      return 1;
   }
   return StandardPanel::handleEvent(event);
}

void VideoScopesPanelBase::resized()
{
   StandardPanel::resized();
   // Puts the button in the top-right corner: in a panel 300 wide, a button 20 wide goes to x 280.
   // A panel without a close button is accepted.
   if (Button* close = getCloseButton())
      close->setPos(width() - close->width(), height() - close->height());
}

void VideoScopesPanelBase::draw()
{
   StandardPanel::draw();
   const Palette palette = UifStd::getColourScheme();
   const Zb::Rectangle<int> area = getUserArea();
   const int gap = UifStd::getWidgetGap();
   // Inset by a gap on three sides and by a full row height at the top.
   const int x0 = area.x0 + gap, y0 = area.y0 + gap, x1 = area.x1 - gap, y1 = area.y1 - UifStd::getRowHeight();
   // Below 4 in either direction the quarter lines have no room to stay apart, so nothing is drawn
   // inside the frame.
   if (x1 - x0 < 4 || y1 - y0 < 4)
      return;
   drawFrame(x0, y0, x1, y1, palette.window(2));
   // Three lines, each 1 high, at the quarters: from y0 10 to y1 110 they lie at 35, 60 and 85.
   // Multiplying before dividing keeps the integer rounding small.
   for (int i = 1; i < 4; ++i)
      fillRect(x0, y0 + (y1 - y0) * i / 4, x1, y0 + (y1 - y0) * i / 4 + 1, palette.window(2));
}

VideoToolsPanel::InitArgs::InitArgs(int width) : StandardPanel::InitArgs(width, 8 * UifStd::getRowHeight()) {}

VideoToolsPanel::VideoToolsPanel(const InitArgs& args) : VideoScopesPanelBase(args)
{
   setIdString("VideoToolsPanel");
   setTitle(L"Video tools");
   // Records the width that was asked for in args, not the panel's resulting width.
   Journal::record("VideoToolsPanel::VideoToolsPanel", {std::to_string(args.width)});
}

VideoToolsPanel::~VideoToolsPanel() = default;

VideoAnalysesPanel::InitArgs::InitArgs() : StandardPanel::InitArgs(0, 8 * UifStd::getRowHeight()) {}

VideoAnalysesPanel::VideoAnalysesPanel(const InitArgs& args) : VideoScopesPanelBase(args)
{
   setIdString("VideoAnalysesPanel");
   setTitle(L"Video analyses");
   Journal::record("VideoAnalysesPanel::VideoAnalysesPanel");
}

VideoAnalysesPanel::~VideoAnalysesPanel() = default;

Glob* VideoToolsPanel::create(GlobCreationInfo*)
{
   // Ignores the creation record and returns null, so a caller has to cope with getting no widget.
   Journal::record("VideoToolsPanel::create");
   return nullptr;
}

Glob* VideoAnalysesPanel::create(GlobCreationInfo*)
{
   Journal::record("VideoAnalysesPanel::create");
   return nullptr;
}

void VtrMonitorUI::registerTypes()
{
   Journal::record("VtrMonitorUI::registerTypes");
}

vtrblock::vtrblock(const GlobCreationInfo& info) : Glob(info)
{
   Journal::record("vtrblock::vtrblock");
}

qcardgen::qcardgen(const GlobCreationInfo& info) : Glob(info)
{
   Journal::record("qcardgen::qcardgen");
}

void vtr_register_commands()
{
   Journal::record("vtr_register_commands");
}

void VideoAnalysesPanel::show()
{
   // Opens no window; the journal entry is the whole effect.
   Journal::record("VideoAnalysesPanel::show");
}

void ScopePanel::show()
{
   Journal::record("ScopePanel::show");
}
