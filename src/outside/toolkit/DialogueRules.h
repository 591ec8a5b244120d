#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <functional>

class Event;
class Glob;
class Menu;

// The rules that stand over every widget's own handling of input:
//  - Escape closes the topmost open menu; without one, it cancels the topmost cancellable
//    dialogue or panel (as its cancel or close would); without one, it goes on as usual.
//  - While a menu is open, a press outside every open menu closes them all and goes no
//    further; the arrow keys and Return work the topmost menu. Without one, a press outside
//    the topmost cancellable widget cancels it when it asks for that.
//  - A tool-tip shows a widget's context text when the pointer has rested over it for the
//    delay of the tool-tip speed (counted in the toolkit's time ticks); it goes when the
//    pointer leaves the widget, on a press, or on a key. None shows while a menu is open.
//    While it shows, it follows the widget's text at each tick (and goes when that is empty).
// User-interface thread only.
namespace DialogueRules {

// Pop-up menus announce themselves while they exist.
TOOLKIT_API void menuOpened(Menu* menu);
TOOLKIT_API void menuClosed(Menu* menu);
// The newest open menu that shows; null for none.
TOOLKIT_API Menu* topmostMenu();
// Closes every open menu (they go at the loop's next turn); whether there was one.
TOOLKIT_API bool closeMenus();

// Marks a widget as one that Escape may cancel, with what cancelling does (empty: send it
// "poot", as its close button would). With `pressOutside`, a press outside the widget while
// it is the topmost cancellable one cancels it too, and goes no further. The mark goes with
// the widget.
TOOLKIT_API void setCancellable(Glob* glob, std::function<void()> cancel = {}, bool pressOutside = false);
// The front-most showing cancellable widget; null for none.
TOOLKIT_API Glob* topmostCancellable();

// Applies the rules to an event on its way to the widgets; non-zero: the event was taken.
TOOLKIT_API int preDispatch(Event& event);

// Tool-tips: the delay of a speed (ZbToolTip::eSpeed) in milliseconds, the period of one
// time tick, and the tip shown now (null for none).
TOOLKIT_API unsigned tipDelayMs(int speed);
TOOLKIT_API unsigned tickPeriodMs();
TOOLKIT_API Glob* currentTip();
// One time tick: the pointer has rested one more period.
TOOLKIT_API void tick();
// Takes the tip away and starts counting again (tests).
TOOLKIT_API void resetTip();

} // namespace DialogueRules
