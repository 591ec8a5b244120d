#pragma once

#include "platform/Foundation/NSGeometry.h"
#include "platform/Foundation/NSObject.h"

class NSResponder;

using NSTrackingAreaOptions = NSUInteger;

enum : NSTrackingAreaOptions
{
   NSTrackingMouseEnteredAndExited = 0x01,
   NSTrackingMouseMoved = 0x02,
   NSTrackingCursorUpdate = 0x04,
   NSTrackingActiveWhenFirstResponder = 0x10,
   NSTrackingActiveInKeyWindow = 0x20,
   NSTrackingActiveInActiveApp = 0x40,
   NSTrackingActiveAlways = 0x80,
   NSTrackingAssumeInside = 0x100,
   NSTrackingInVisibleRect = 0x200,
   NSTrackingEnabledDuringMouseDrag = 0x400
};

// A region of a view whose owner receives mouseEntered, mouseExited and mouseMoved. The
// rectangle is in the view's coordinates; with NSTrackingInVisibleRect it is ignored and the
// view's visible rectangle (its bounds) is used, following the view's size. The owner is not
// retained.
class NSTrackingArea : public NSObject
{
public:
   NSTrackingArea(NSRect rect, NSTrackingAreaOptions options, NSResponder* owner, NSObject* userInfo);
   ~NSTrackingArea() override;

   NSRect rect() const { return rect_; }
   NSTrackingAreaOptions options() const { return options_; }
   NSResponder* owner() const { return owner_; }
   NSObject* userInfo() const { return userInfo_; }

private:
   friend class NSWindow;

   NSRect rect_;
   NSTrackingAreaOptions options_;
   NSResponder* owner_;
   NSObject* userInfo_; // retained
   bool inside_;        // where the pointer was at the last check
};
