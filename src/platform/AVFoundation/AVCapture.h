#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

using CGDirectDisplayID = uint32_t;

// The display the simulated window server calls main.
constexpr CGDirectDisplayID kZbMainDisplayID = 1;

extern const char* const AVCaptureSessionPresetMedium;

// A capture session. Nothing is captured here; the session keeps its preset and whether
// it runs.
class AVCaptureSession
{
public:
   void setSessionPreset(const char* preset) { preset_ = preset ? preset : ""; }
   const std::string& sessionPreset() const { return preset_; }
   void startRunning() { running_ = true; }
   void stopRunning() { running_ = false; }
   bool isRunning() const { return running_; }

private:
   std::string preset_;
   bool running_ = false;
};

// Screen capture. No display can be captured here, so there is never an input: every
// request is recorded (the display asked for, oldest first) and answered with null.
class AVCaptureScreenInput
{
public:
   static AVCaptureScreenInput* inputWithDisplayID(CGDirectDisplayID display);
   static std::vector<CGDirectDisplayID> requestedDisplays();

private:
   AVCaptureScreenInput() = default;
};
