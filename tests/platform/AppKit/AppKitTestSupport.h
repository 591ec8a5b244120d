/*
 * Gives the tests a window server that is reset around each test, an owning pointer for
 * reference-counted objects, and a view that logs the events it receives. Fixture installs a
 * termination hook that only counts, so a test can go on after the application terminates.
 * RecordingView writes "name.message" entries into a vector owned by the test; several writers can
 * share that vector, which makes the order between them comparable in one check.
 */
#pragma once

#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/NSView.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/AppKit/WindowServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace AppKitTest {

// Gives up the creator's reference when it goes.
struct Releaser
{
   void operator()(NSObject* object) const { NSRelease(object); }
};
template <class T>
using Owned = std::unique_ptr<T, Releaser>;

template <class T, class... Args>
Owned<T> make(Args&&... args)
{
   // The new object carries the creator's reference, and Owned takes it over. An object that
   // something else has retained lives on after the Owned is gone.
   return Owned<T>(new T(std::forward<Args>(args)...));
}

// Every test starts with a fresh window server and leaves one behind.
class Fixture : public ::testing::Test
{
protected:
   void SetUp() override
   {
      // Resetting before the hook is installed makes the test start without state from an earlier
      // one.
      WindowServer::reset();
      // The hook captures this fixture, so it may run only while the test object lives.
      WindowServer::setTerminationHook([this] { ++terminations; });
   }
   void TearDown() override { WindowServer::reset(); }

   // A titled window whose content (300 × 200) sits at (100, 100) on the screen.
   Owned<NSWindow> titledWindow(NSRect content = NSMakeRect(100, 100, 300, 200))
   {
      // The rectangle describes the content, not the frame, so window point (10, 20) is screen
      // point (110, 120).
      return make<NSWindow>(content, NSWindowStyleMaskTitled | NSWindowStyleMaskClosable, NSBackingStoreBuffered,
                            false);
   }

   int terminations = 0;
};

// A view that records the event messages it gets ("name.mouseDown"), optionally passing them
// on as an unhandled message would.
class RecordingView : public NSView
{
public:
   // The log is borrowed and must outlive the view; null turns recording off.
   RecordingView(NSRect frame, std::string name, std::vector<std::string>* log, bool passOn = false)
      : NSView(frame), name_(std::move(name)), log_(log), passOn_(passOn)
   {
   }

   bool acceptsFirstResponder() override { return acceptsFirstResponder_; }
   bool acceptsFirstResponder_ = false;

   void mouseDown(NSEvent* e) override
   {
      note("mouseDown");
      // The note is written before the event goes up the responder chain, so a shared log lists
      // the inner view ahead of the responders behind it. The other handlers follow the same
      // pattern.
      if (passOn_)
         NSResponder::mouseDown(e);
   }
   void mouseUp(NSEvent* e) override
   {
      note("mouseUp");
      if (passOn_)
         NSResponder::mouseUp(e);
   }
   void mouseDragged(NSEvent* e) override
   {
      note("mouseDragged");
      if (passOn_)
         NSResponder::mouseDragged(e);
   }
   void rightMouseDown(NSEvent* e) override
   {
      note("rightMouseDown");
      if (passOn_)
         NSResponder::rightMouseDown(e);
   }
   void otherMouseDown(NSEvent* e) override
   {
      note("otherMouseDown");
      if (passOn_)
         NSResponder::otherMouseDown(e);
   }
   void mouseMoved(NSEvent* e) override
   {
      note("mouseMoved");
      if (passOn_)
         NSResponder::mouseMoved(e);
   }
   void mouseEntered(NSEvent* e) override
   {
      note("mouseEntered");
      if (passOn_)
         NSResponder::mouseEntered(e);
   }
   void mouseExited(NSEvent* e) override
   {
      note("mouseExited");
      if (passOn_)
         NSResponder::mouseExited(e);
   }
   void scrollWheel(NSEvent* e) override
   {
      note("scrollWheel");
      if (passOn_)
         NSResponder::scrollWheel(e);
   }
   void keyDown(NSEvent* e) override
   {
      note("keyDown");
      if (passOn_)
         NSResponder::keyDown(e);
   }
   void keyUp(NSEvent* e) override
   {
      note("keyUp");
      if (passOn_)
         NSResponder::keyUp(e);
   }
   void flagsChanged(NSEvent* e) override
   {
      note("flagsChanged");
      if (passOn_)
         NSResponder::flagsChanged(e);
   }

private:
   void note(const char* message)
   {
      if (log_)
         log_->push_back(name_ + "." + message);
   }

   std::string name_;
   std::vector<std::string>* log_;
   bool passOn_;
};

} // namespace AppKitTest
