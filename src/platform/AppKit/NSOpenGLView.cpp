/*
 * Gives an OpenGL context pixel memory owned by the view to draw into. A new context or a new size
 * goes through update, which puts a fresh buffer in place under the CGL lock and has flushes
 * reported to the display back end. Entering a window prepares the context once; setting another
 * context makes the next entry prepare again.
 */
#include "platform/AppKit/NSOpenGLView.h"

#include "platform/AppKit/DisplayBackEnd.h"

NSOpenGLView::NSOpenGLView(NSRect frame, NSOpenGLPixelFormat* format)
   : NSView(frame), format_(format)
{
   if (format_)
      format_->retain();
}

NSOpenGLView::~NSOpenGLView()
{
   if (context_) {
      // Others may still retain the context, so it is detached from this view's memory before the
      // view goes.
      context_->clearDrawable();
      context_->release();
   }
   // After the drawable: no flush can name this view any more.
   DisplayBackEnd::current().openGLViewGone(this);
   if (format_)
      format_->release();
}

void NSOpenGLView::setOpenGLContext(NSOpenGLContext* context)
{
   if (context == context_)
      return;
   if (context)
      context->retain();
   if (context_) {
      context_->clearDrawable();
      context_->release();
   }
   context_ = context;
   prepared_ = false;
   update();
}

void NSOpenGLView::prepareOpenGL()
{
}

void NSOpenGLView::reshape()
{
}

void NSOpenGLView::update()
{
   if (!context_)
      return;
   const CGLContextObj cgl = context_->CGLContextObj();
   CGLLockContext(cgl);
   const int width = int(frame().size.width);
   const int height = int(frame().size.height);
   if (width > 0 && height > 0) {
      std::vector<uint32_t> picture(size_t(width) * size_t(height), 0);
      if (context_->setOffScreen(picture.data(), width, height, width * 4)) {
         // The swap keeps the buffer's address, so the pointer just given to the context stays
         // valid. The old buffer is freed at the end of this block, still under the lock. If
         // setOffScreen fails, the old picture and size stay.
         picture_.swap(picture);
         width_ = width;
         height_ = height;
         context_->setFlushCallback([this] { DisplayBackEnd::current().openGLViewFlushed(this); });
      }
   } else {
      context_->clearDrawable();
      picture_.clear();
      width_ = height_ = 0;
   }
   CGLUnlockContext(cgl);
}

void NSOpenGLView::setFrame(NSRect frame)
{
   // Read before the base class takes the new frame; a mere move keeps the drawable.
   const NSSize old = this->frame().size;
   NSView::setFrame(frame);
   if (!context_ || (old.width == frame.size.width && old.height == frame.size.height))
      return;
   update();
   reshape();
}

void NSOpenGLView::viewDidMoveToWindow()
{
   NSView::viewDidMoveToWindow();
   if (!window() || !context_ || prepared_)
      return;
   // Set before prepareOpenGL runs, so a nested call does not prepare twice.
   prepared_ = true;
   const CGLContextObj previous = CGLGetCurrentContext();
   context_->makeCurrentContext();
   prepareOpenGL();
   CGLSetCurrentContext(previous);
   reshape();
}

uint32_t NSOpenGLView::pixel(int x, int y) const
{
   if (x < 0 || y < 0 || x >= width_ || y >= height_)
      return 0;
   // Rows lie end to end: in a picture 4 wide, x 1 and y 2 read element 9.
   return picture_[size_t(y) * size_t(width_) + size_t(x)];
}
