/*
 * Retains userInfo for the area's lifetime and takes the first inside state from
 * NSTrackingAssumeInside.
 */
#include "platform/AppKit/NSTrackingArea.h"

NSTrackingArea::NSTrackingArea(NSRect rect, NSTrackingAreaOptions options, NSResponder* owner, NSObject* userInfo)
   : rect_(rect), options_(options), owner_(owner), userInfo_(NSRetain(userInfo)),
     inside_((options & NSTrackingAssumeInside) != 0)
{
}

NSTrackingArea::~NSTrackingArea()
{
   NSRelease(userInfo_);
}
