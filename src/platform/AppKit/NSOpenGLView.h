#pragma once

#include "platform/AppKit/NSView.h"
#include "platform/OpenGL/NSOpenGL.h"

#include <cstdint>
#include <vector>

// A view that shows what an OpenGL context draws. Its context's drawable is the view's own
// picture memory, sized to the view in device pixels: flushBuffer of the context copies the
// frame there, and pixel() reads it back (what the screen shows of the view).
//
// The platform prepares the context once, on the main thread, when the view first enters a
// window: the context is made current, prepareOpenGL runs, reshape follows, and the thread's
// earlier current context is current again. A later change of the frame's size gives the
// context a new drawable of the new size under the context's CGL lock (so it waits while
// another thread holds that lock to draw), then calls reshape. Each flushBuffer tells the
// display back end that the picture changed.
class NSOpenGLView : public NSView
{
public:
   // Retains format (which may be null); the view has no context until setOpenGLContext.
   NSOpenGLView(NSRect frame, NSOpenGLPixelFormat* format);
   ~NSOpenGLView() override;

   NSOpenGLPixelFormat* pixelFormat() const { return format_; }
   NSOpenGLContext* openGLContext() const { return context_; }
   // Retains context, gives up the earlier one, and attaches the view: the context draws into
   // the view's picture from now on.
   void setOpenGLContext(NSOpenGLContext* context);
   // Recorded only: there is one device pixel per point here in any case.
   void setWantsBestResolutionOpenGLSurface(bool wants) { wantsBestResolution_ = wants; }
   bool wantsBestResolutionOpenGLSurface() const { return wantsBestResolution_; }

   // Both do nothing here; subclasses call them at the end of their own.
   virtual void prepareOpenGL();
   virtual void reshape();
   // Gives the context a drawable of the view's size (under the context's CGL lock).
   void update();

   // NSView
   void setFrame(NSRect frame) override;
   void viewDidMoveToWindow() override;

   // A pixel of the last frame shown, 0xAARRGGBB, x and y top-down in device pixels; 0
   // outside the picture. Read it while no other thread draws into the view.
   uint32_t pixel(int x, int y) const;
   int pictureWidth() const { return width_; }
   int pictureHeight() const { return height_; }
   // The picture's rows, top-down (null when there is none); read under the context's CGL lock.
   const uint32_t* picture() const { return picture_.empty() ? nullptr : picture_.data(); }

private:
   NSOpenGLPixelFormat* format_ = nullptr;
   NSOpenGLContext* context_ = nullptr;
   bool wantsBestResolution_ = true;
   bool prepared_ = false;
   std::vector<uint32_t> picture_;
   int width_ = 0;
   int height_ = 0;
};
