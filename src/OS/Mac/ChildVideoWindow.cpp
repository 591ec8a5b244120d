#include "OS/Mac/ChildVideoWindow.h"

#include "OS/Mac/BackBufferGuard.h"
#include "OS/Mac/GLContext.h"
#include "OS/Mac/RootWindow.h"
#include "OS/Mac/RootWindowView.h"

std::vector<VideoWindowView*> ChildVideoWindow::extinctViews_;

ChildVideoWindow::ChildVideoWindow(Zb::Ptr<iRootWindow> root, const XY<int>& size, const XY<int>& position)
   : size_(size)
{
   auto* rootWindow = dynamic_cast<RootWindow*>(root.get());
   if (!rootWindow)
      return;
   NSView* content = rootWindow->getContentView();
   const CGFloat height = content ? content->frame().size.height : 0;
   view_ = new VideoWindowView(NSMakeRect(position.x, bottomUpY(height, position.y), size.x, size.y));
   // A root window not realised yet has no content view: the view then waits unattached.
   if (content)
      content->addSubview(view_);
}

ChildVideoWindow::~ChildVideoWindow()
{
   if (!view_)
      return;
   // The view may be drawing for the platform right now; it goes at the next timer tick, and
   // our reference goes with it.
   extinctViews_.push_back(view_);
   if (NSView* superview = view_->superview())
      superview->setNeedsDisplay(true);
}

Zb::Ptr<iVideoWindowBackBuffer> ChildVideoWindow::lock(bool)
{
   if (!view_ || !view_->openGLContext())
      return {};
   Zb::Ptr<BackBufferGuard> buffer(
      new BackBufferGuard(Zb::Ptr<iOpenGLContext>(new GLContext(view_->openGLContext())), size_));
   buffer->setOverlay(overlay_);
   return buffer;
}

void ChildVideoWindow::setSize(const XY<int>& size)
{
   size_ = size;
}

void ChildVideoWindow::setPosition(const XY<int>& position)
{
   if (!view_)
      return;
   const NSView* superview = view_->superview();
   const CGFloat height = superview ? superview->frame().size.height : 0;
   view_->setFrame(NSMakeRect(position.x, bottomUpY(height, position.y), size_.x, size_.y));
}

void ChildVideoWindow::setVisible(bool visible)
{
   if (view_)
      view_->setHidden(!visible);
}

void ChildVideoWindow::setOverlay(const ImageDescriptionEx& overlay)
{
   overlay_ = overlay;
}

int ChildVideoWindow::bottomUpY(double superviewHeight, int top) const
{
   // Kept signed: a window reaching below the content's bottom edge lies partly below it,
   // rather than wrapping to the far top.
   return static_cast<int>(superviewHeight - (double(top) + double(size_.y)));
}

void ChildVideoWindow::removeExtinctViews()
{
   std::vector<VideoWindowView*> views;
   views.swap(extinctViews_);
   for (VideoWindowView* view : views) {
      view->removeFromSuperview();
      view->release();
   }
}
