/*
 * Records the displays that screen capture is asked for in one process-wide list and answers with
 * null. A mutex guards the list, and readers get a copy made under it.
 */
#include "platform/AVFoundation/AVCapture.h"

const char* const AVCaptureSessionPresetMedium = "AVCaptureSessionPresetMedium";

namespace {

std::mutex& requestsLock()
{
   // Never deleted, so it outlasts static destruction at exit.
   static std::mutex* const lock = new std::mutex;
   return *lock;
}

std::vector<CGDirectDisplayID>& requests()
{
   static auto* const displays = new std::vector<CGDirectDisplayID>;
   return *displays;
}

} // namespace

AVCaptureScreenInput* AVCaptureScreenInput::inputWithDisplayID(CGDirectDisplayID display)
{
   std::lock_guard<std::mutex> hold(requestsLock());
   requests().push_back(display);
   return nullptr;
}

std::vector<CGDirectDisplayID> AVCaptureScreenInput::requestedDisplays()
{
   std::lock_guard<std::mutex> hold(requestsLock());
   return requests();
}
