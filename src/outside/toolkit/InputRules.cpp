/*
 * Gives an unclaimed Return key to a default button. The key is checked first, then a panel is
 * chosen from the target or, failing that, from the root canvas's children, and that panel's
 * default button is activated if it is active.
 */
#include "outside/toolkit/InputRules.h"

#include "OS/iEventHandler.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"

namespace {

bool isPlainReturn(const Event& event)
{
   const uint32_t key = event.keyboard_.key;
   // Modifier bits are looked for both in the key value and in the separate field; Shift is not
   // among those refused.
   const uint32_t held = (key | event.keyboard_.modifiers) & (KeyEvent::eControl | KeyEvent::eCommand | KeyEvent::eOption);
   return isKeyPressEvent(event) && (key & KeyEvent::eSpecialKey) == 0 && (key & 0xFFFFF) == 13 && held == 0;
}

// The panel a widget lies in: its top-level ancestor.
Glob* panelOf(Glob* glob)
{
   while (glob && glob->parent())
      glob = glob->parent();
   return glob;
}

// The front-most top-level widget that shows.
Glob* frontPanel()
{
   Glob* front = nullptr;
   // The walk runs to its end, but the first showing child met is kept, so the result rests on the
   // walk's order.
   canvas_walk_children(glib_rootcanvas(), [&](Canvas* child) {
      Glob* g = canvas_to_glob(child);
      if (!front && g && g->isShowing())
         front = g;
   });
   return front;
}

} // namespace

int unanswered_key_rules(Event& event, Glob* target)
{
   if (!isPlainReturn(event))
      return 0;
   Glob* panel = nullptr;
   if (is_good_glob_ptr(target) && target->canvas() != glib_rootcanvas())
      panel = panelOf(target);
   if (!panel)
      panel = frontPanel();
   Button* button = Button::findDefault(panel);
   if (!button || !button->isActive())
      return 0;
   button->activate();
   return 1;
}
