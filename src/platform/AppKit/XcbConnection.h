#pragma once

#include "platform/CoreFoundation/CFRunLoop.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <xcb/xcb.h>

// Small pieces every X connection of the application kit uses.
namespace Xcb {

// The atom of a name (made when missing); none when the server does not answer.
inline xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
   xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
   const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
   std::free(reply);
   return value;
}

// Calls `readable` on the main run loop whenever the connection's descriptor has something to
// read; `rearm` after reading asks for the next time. Main thread.
class Watch
{
public:
   Watch(xcb_connection_t* c, std::function<void()> readable) : readable_(std::move(readable))
   {
      CFFileDescriptorContext context{0, this, nullptr, nullptr, nullptr};
      descriptor_ = CFFileDescriptorCreate(nullptr, xcb_get_file_descriptor(c), false,
                                           [](CFFileDescriptorRef, CFOptionFlags, void* info) {
                                              static_cast<Watch*>(info)->readable_();
                                           },
                                           &context);
      source_ = CFFileDescriptorCreateRunLoopSource(nullptr, descriptor_, 0);
      CFRunLoopAddSource(CFRunLoopGetMain(), source_, kCFRunLoopDefaultMode);
      rearm();
   }
   ~Watch()
   {
      CFFileDescriptorInvalidate(descriptor_);
      CFRelease(descriptor_);
      CFRunLoopRemoveSource(CFRunLoopGetMain(), source_, kCFRunLoopDefaultMode);
      CFRelease(source_);
   }
   Watch(const Watch&) = delete;
   Watch& operator=(const Watch&) = delete;

   void rearm() { CFFileDescriptorEnableCallBacks(descriptor_, kCFFileDescriptorReadCallBack); }
   // No more calls (the connection is gone).
   void stop() { CFFileDescriptorInvalidate(descriptor_); }

private:
   std::function<void()> readable_;
   CFFileDescriptorRef descriptor_ = nullptr;
   CFRunLoopSourceRef source_ = nullptr;
};

} // namespace Xcb
