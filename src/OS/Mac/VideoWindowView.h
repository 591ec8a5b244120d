#pragma once

#include "platform/AppKit/NSView.h"

// The view a video window shows its frames in. Takes no input of its own: what reaches it
// goes on to its next responder.
class VideoWindowView : public NSView
{
public:
   explicit VideoWindowView(NSRect frame);
   ~VideoWindowView() override;

   // Frames come through the window's back buffers, not through the view's drawing.
   void drawRect(NSRect dirty) override;
};
