#pragma once

#include "platform/AppKit/NSOpenGLView.h"

// The OpenGL view a video window shows its frames in. Its context shares the objects of the
// process's shared context, so a texture made on any thread can be drawn here. Frames come
// through the window's back buffers, not through drawRect. Takes no input of its own: what
// reaches it goes on to its next responder.
class VideoWindowView : public NSOpenGLView
{
public:
   // Makes the pixel format and the context, and attaches the context to the view.
   explicit VideoWindowView(NSRect frame);
   ~VideoWindowView() override;

   // NSOpenGLView. prepareOpenGL runs on the main thread without the GL lock; reshape takes
   // the GL lock, so it waits for a back buffer of another thread to be released.
   void prepareOpenGL() override;
   void reshape() override;

   // NSView
   void drawRect(NSRect dirty) override;
};
