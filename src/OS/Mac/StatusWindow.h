#pragma once

#include "OS/Ptr.h"
#include "OS/iFont.h"
#include "OS/iStatusWindow.h"
#include "platform/AppKit/NSView.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/Foundation/NSObject.h"

#include <vector>

class StatusWindow;

// Draws the contents' rows, 15 pixels each from the top, light grey on black.
class StatusWindowView : public NSView
{
public:
   StatusWindowView(NSRect frame, Zb::Ptr<iStatusWindow::iContents> contents, Zb::Ptr<iFont> font);
   ~StatusWindowView() override;

   // Row i's band in the view's own bottom-up coordinates.
   NSRect rowRect(int row) const;

   // NSView
   void drawRect(NSRect dirty) override;

private:
   Zb::Ptr<iFont> font_;
   Zb::Ptr<iStatusWindow::iContents> contents_;
};

// The delegate of every window one status window makes. A close of the window it shows now
// makes the status window forget it. The delegate keeps each window it served until the
// status window goes, so that a window left on screen (a close answered YES here but refused
// elsewhere, as a quit refused by the root window) never points at a delegate or owner that
// is gone.
class StatusWindowDelegate : public NSObject, public NSWindowDelegate
{
public:
   explicit StatusWindowDelegate(StatusWindow* owner) : owner_(owner) {}
   ~StatusWindowDelegate() override;

   // Takes over the caller's reference to the window and becomes its delegate.
   void serve(NSWindow* window);
   // The owner is going: no window keeps this delegate and no call reaches the owner.
   void detach();

   // NSWindowDelegate: forgets the owner's window when it is the one asked about; YES.
   bool windowShouldClose(NSWindow* window) override;

private:
   StatusWindow* owner_;
   std::vector<NSWindow*> windows_;
};

// The status window: hidden (no platform window) or shown. Main thread only.
class StatusWindow : public iStatusWindow, public iStatusWindow::iContents::iListener
{
public:
   static constexpr int kRowHeight = 15;

   // flag is kept, not read.
   StatusWindow(Zb::Ptr<iStatusWindow::iContents> contents, bool flag, bool visible);
   ~StatusWindow() override;
   StatusWindow(const StatusWindow&) = delete;
   StatusWindow& operator=(const StatusWindow&) = delete;

   // iStatusWindow
   void setEventHandler(Zb::Ptr<iStatusWindow::iEventHandler> handler) override;
   void setVisible(bool visible) override;
   bool isVisible() const override;
   bool isDocked() const override { return false; }
   void update() override;
   // iStatusWindow and iContents::iListener
   void handleModifications() override;

   // Forgets the view and the window (the user closed it).
   void handleWindowClose();

   NSWindow* getWindow() const { return window_; }
   StatusWindowView* getView() const { return view_; }

private:
   StatusWindowView* view_ = nullptr;
   NSWindow* window_ = nullptr;
   Zb::Ptr<iStatusWindow::iEventHandler> handler_;
   Zb::Ptr<iStatusWindow::iContents> contents_;
   bool flag_ = false;
   StatusWindowDelegate* delegate_ = nullptr;
};
