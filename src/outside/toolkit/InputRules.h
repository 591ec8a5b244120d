#pragma once

#include "OS/ZbExport.h"

class Event;
class Glob;

// What the toolkit does with an event that no widget answered, `target` being the widget it
// was first offered to (null or the root widget for none): a Return key press presses the
// default button (Button::isDefault) of the panel holding the target, or, without a
// target, of the front-most panel that shows; an inactive default button, or none, leaves
// the key unanswered. Returns the answer (0 when nothing took the event).
TOOLKIT_API int unanswered_key_rules(Event& event, Glob* target);
