/*
 * Names the one display and wraps the window server's composed picture of it in an image. The
 * pixels sit in a heap vector whose ownership passes to a data provider, which deletes it through
 * the callback.
 */
#include "platform/CoreGraphics/CGDisplay.h"

#include "platform/AppKit/NSScreen.h"
#include "platform/AppKit/WindowServerState.h"

#include <vector>

namespace {

constexpr CGDirectDisplayID kMainDisplay = 1;

} // namespace

CGDirectDisplayID CGMainDisplayID()
{
   return kMainDisplay;
}

CGImageRef CGDisplayCreateImage(CGDirectDisplayID display)
{
   if (display != kMainDisplay || NSScreen::screens().empty())
      return nullptr;
   size_t width = 0, height = 0;
   auto* picture = new std::vector<uint32_t>(WindowServerState::get().composeMainDisplay(width, height));
   // No provider owns the vector yet, so this early return deletes it itself.
   if (picture->empty()) {
      delete picture;
      return nullptr;
   }
   CGDataProviderRef provider = CGDataProviderCreateWithData(
      picture, picture->data(), picture->size() * 4,
      [](void* info, const void*, size_t) { delete static_cast<std::vector<uint32_t>*>(info); });
   CGImageRef image = CGImageCreate(width, height, 8, 32, width * 4, nullptr,
                                    kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little, provider, nullptr,
                                    false, kCGRenderingIntentDefault);
   // The image holds its own reference. If creating it failed, this release frees the pixels.
   CGDataProviderRelease(provider);
   return image;
}
